#pragma once

#include <QDialog>
#include <QString>
#include <QVariantList>

class FormDatePeriod;

namespace Ui {
class DialogLogs;
}

// The viewer of the event logs: the 200 newest rows of orxL.logs by text, type and period, and,
// for a user with configuration rights after the picture password, the picture-access log
// orxL.vidlogs. Every switch of the log and every password attempt is written to the picture
// log. The table shown can be exported.
class DialogLogs : public QDialog
{
    Q_OBJECT

public:
    explicit DialogLogs(QWidget *parent);
    ~DialogLogs() override;

    bool showsVidLogs() const { return showVidLogs; }

public slots:
    void refTable();

private slots:
    void on_toolButtonRef_clicked();
    void on_toolButtonDEL_clicked();
    void on_toolButtonExp_clicked();
    void on_toolButtonVid_clicked();

private:
    // Conditions on the text and the type; the typed texts are bound values.
    struct Filter
    {
        QString where;
        QVariantList values;
    };

    void fillTypeCombo();
    Filter logsFilter() const;
    void showLog(bool vidLogs, const QDateTime &earliest);
    void saveSettings();
    void restoreSettings();

    Ui::DialogLogs *ui;
    FormDatePeriod *period;
    bool showVidLogs;
};
