#pragma once

#include <QDialog>

namespace Ui {
class DialogOpombe;
}

// The station's ready-made remark texts (orxL.vlist, type REMARK): a click on a row picks its
// text; a typed text is added to the list.
class DialogOpombe : public QDialog
{
    Q_OBJECT

public:
    explicit DialogOpombe(QWidget *parent);
    ~DialogOpombe() override;

    // The text of the clicked row; empty when the dialog was closed without a click.
    QString getOpomba() const;
    void reject() override;

public slots:
    void on_tableWidgetRemList_cellClicked(int row, int column);
    void on_toolButtonSave_clicked();

private:
    void refTable();
    // Adds the typed text to the list; true when it is stored (or nothing was typed).
    bool saveTyped();

    Ui::DialogOpombe *ui;
    QString picked;
    bool typedUnsaved = false;
    // A write not known to be stored: its text and the copies held before it, so that a second
    // try that finds it held adds no second copy.
    QString unsettledText;
    qint64 unsettledCopiesBefore = -1;
};
