#pragma once

#include "qany.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QTableWidget;

namespace Ui {
class DialogTblExport;
}

// Exports a table to the clipboard as tab-separated text, or as an HTML table shown in the
// rich-text window, from where it is edited, printed or saved. The source is a table widget on
// screen or a List of Hash rows. Escape stops a long HTML build after its current row.
class DialogTblExport : public QDialog
{
    Q_OBJECT

public:
    // The table-widget form: the table as shown, headed by the title (plain text) and the
    // subtitle (HTML: the filter descriptions break their lines with <br>, their texts escaped).
    DialogTblExport(QWidget *parent, QTableWidget *table, const QString &title,
                    const QString &subtitle);
    // The form of a List of Hash rows; it keeps its own copy. Columns are the sorted keys of all
    // rows.
    DialogTblExport(QWidget *parent, QAny rows);
    ~DialogTblExport() override;

    // Every column, hidden ones too: header texts, then the rows, each cell followed by a tab
    // and each line by a line feed, then one more line feed.
    static QString clipboardText(QTableWidget *table);
    static void copyToClipboard(QTableWidget *table);
    // The same layout for rows: the sorted keys of all rows head the columns.
    static QString clipboardText(QAny rows);

    // The HTML page of the table's visible columns.
    QString tableToHtml(QTableWidget *table);
    // The HTML page of the rows; empty when there are none.
    QString qanyToHtml(QAny rows);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButtonExcel_clicked();
    void on_pushButtonClip_clicked();
    void on_pushButtonFull_clicked();
    void on_pushButtonPrint_clicked();

private:
    void setupForm();
    QString htmlPage(const QString &pageTitle, const QString &headings, const QStringList &headers,
                     int rowCount, const std::function<QStringList(int)> &rowCells);

    Ui::DialogTblExport *ui;
    QAny data;
    // The table-widget form's table; null in the form of rows.
    QTableWidget *table;
    bool goAbortAl;
    QString title;
    QString subtitle;
};
