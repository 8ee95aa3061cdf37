#pragma once

#include "qany.h"

#include <QDialog>

class QPushButton;
class QTextEdit;
class QTreeWidget;

// The import of the register's country code list (A16) from its XML file into orxG.A16DRZAVE,
// and the readers of the defect catalogue's code-list files "a14.xml" and "a15.xml".
class DialogSifrantImp : public QDialog
{
    Q_OBJECT

public:
    explicit DialogSifrantImp(QWidget *parent);

    // The country rows of a parsed code-list document, Null without entries. A number that does
    // not read as a decimal integer puts a message into *error (the row gets 0).
    QAny readA16(QAny document, QString *error = nullptr);
    bool createA16();
    // Stores the rows inside the caller's transaction; returns how many were stored.
    int storeA16(QAny rows);

    QAny readA14();
    QAny readA15();
    void createA14A15();

public slots:
    void on_pushButtonOpenXml_clicked();

private:
    // The parsed document of a code-list file; false, with the document Null, when the file
    // cannot be opened.
    bool readCodeListFile(const QString &path, QAny &document, bool &parsed);
    QAny readCatalogueFile(const QString &name, const QString &title,
                           const QString &openFailure, void (*fillRow)(QAny &row, QAny &entry));
    enum class TableState { Missing, Present, Unread };
    TableState tableA16State();
    // Creates and fills the table in one transaction and tells what the server holds after it.
    void importA16(const QAny &rows);
    // After an end whose outcome is not known: what the database holds now.
    void tellStoredCountries();
    void tell(const QString &text);

    QTextEdit *textEdit;
    QTreeWidget *treeWidget;
    QPushButton *pushButtonOpenXml;
    QPushButton *pushButtonSif2Db;
};
