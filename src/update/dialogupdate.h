#pragma once

#include "configsetting.h"
#include "qany.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

namespace Ui {
class DialogUpdate;
}

// The once-a-day update check of the start-up: looks on the update site for the updater,
// downloads it, and when it is there and its signature verifies, starts it and quits. Returns
// whether an updater was downloaded.
bool checkUpdate();

// FLAGS/LASTSTART of the settings file: the date-time of the latest start as text; `now` as text
// when it is not set.
QString readLastStart(const QDateTime &now = QDateTime::currentDateTime());
// Stores `now` as text in FLAGS/LASTSTART.
void writeLastStart(const QDateTime &now = QDateTime::currentDateTime());
// Whether the date of LASTSTART differs from the date of `now` (also when LASTSTART is no date);
// stores `now` in LASTSTART whatever the result. False on the very first start.
bool isFirstStartOfDay(const QDateTime &now = QDateTime::currentDateTime());

// The program update: the check on the update site, the download of the updater and its start.
// The automatic check uses it without showing it; the configuration page opens it.
class DialogUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit DialogUpdate(QWidget *parent = nullptr);
    ~DialogUpdate() override;

    // The check, then the start of a downloaded updater; whether an updater is there to start.
    bool runUpdate();
    // Fetches the site's listing and, when it names the updater, the updater and its signature.
    void checkBck();
    // Whether "update/dir.txt" names the updater.
    bool haveUpdate(QString name);

private slots:
    void on_pushButtonDoBck_clicked();
    void onMsg(QString msg);
    void onEnableSave();
    void on_pushButtonUpdate_clicked();
    void on_toolButtonSave_clicked();
    void on_toolButtonLoc_clicked();

private:
    void readUpdateSettings();
    QString storedPassword(const QAny &info);
    OverReadResult storeUpdateSettings();
    static QString unreadText();
    bool download(const QString &url, bool listingMode);
    bool checkUpdaterName(const QString &name);
    void refuseUpdater(const QString &updater, const QString &reason);

    Ui::DialogUpdate *ui;
    // UPDINFO as read: saved over only when read, and only over what was read.
    ConfigSetting m_info;
    QString m_url;
    QString m_userName;
    QString m_password;
    // The password as the field showed it when the settings were read or stored, and the site it
    // was stored for.
    QString m_shownPassword;
    QString m_storedUrl;
    bool m_updaterDownloaded;
};
