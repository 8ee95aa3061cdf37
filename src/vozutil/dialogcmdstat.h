#pragma once

#include "configsetting.h"
#include "qany.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <optional>

namespace Ui {
class DialogCmdStat;
}

// The period statistics of finished inspections: one line per inspector of every inspection
// between two dates, shown and written as a semicolon-separated file (Windows-1250, CR LF) into
// the station's statistics folder (STATDIR; the program folder when it is empty). It starts by
// itself 200 ms after construction; for users who are not administrators it closes one second
// after the run.
class DialogCmdStat : public QDialog
{
    Q_OBJECT

public:
    DialogCmdStat(QWidget *parent, const QDate &from, const QDate &to);
    // The whole calendar month monthOffset months from today.
    DialogCmdStat(QWidget *parent, int monthOffset);
    ~DialogCmdStat() override;

    // Sets the title and gives the two whole-day conditions of the period.
    QString getPeriodWhere();
    // Writes the lines under the keys; the path written, empty (with a note on the banner) when
    // the file could not be written. No lines: nothing is written, and the path is empty.
    QString writeCsv(QAny lines, const QStringList &keys);
    // The file's path, named by the station's code, for the folder now in STATDIR; no value
    // when the setting could not be read.
    std::optional<QString> csvPath(int stationCode) const;

    static const QStringList &lineKeys();

public slots:
    void onDetiStat();
    void onDone();
    void on_toolButtonDir_clicked();

private:
    void setUp();
    void showFolder();
    void detiStat();
    QAny inspectorRows(const QAny &rows);

    Ui::DialogCmdStat *ui;
    QDate from;
    QDate to;
    // STATDIR as read, for administrators: written only over what was read.
    std::optional<ConfigSetting> m_folder;
};
