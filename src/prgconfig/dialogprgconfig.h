#pragma once

#include "configsetting.h"
#include "qany.h"
#include "settingsfile.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QVariantMap>

#include <vector>

class QCheckBox;

namespace Ui {
class DialogPrgConfig;
}

// The program options of this workstation (settings group PRGCFG), read afresh on every call;
// every option is present, with its default when the file lacks it.
QAny getPrgCfg();
// The text of one key of the group PRGCFG; empty when the key is absent.
QString getPrgCfgValue(const QString &key);

// Edits the workstation's program options and the station options MRVLIP, MRVLSRV,
// TIMVEHMINTST, MAININSPOPEN and MAININSPCLOSE of orxL.config. For administrators only.
class DialogPrgConfig : public QDialog
{
    Q_OBJECT

public:
    explicit DialogPrgConfig(QWidget *parent);
    ~DialogPrgConfig() override;

    void reject() override;

public slots:
    void on_toolButtonSave_clicked();
    void on_radioButtonMrvlSrv_clicked();
    void on_radioButtonMrvlLoc_clicked();
    void onEditCallBack();

private:
    struct FlagBox
    {
        const char *key;
        QCheckBox *box;
        bool shownWhenMissing;
    };

    QList<FlagBox> flagBoxes() const;
    void readStationOptions();
    void showStationOptionsUnread();
    ConfigSetting &stationOption(const char *key);
    QMap<QString, QString> shownStationOptions() const;
    static QString stationOptionName(const QString &key);
    // Stored as well when the options were not read, and so are left as stored.
    bool writeStationOptions();
    QVariantMap shownSettings() const;
    void readSettings();
    bool writeSettings();
    void connectEditCallBacks();
    void enableAddress();
    bool numbersAccepted();

    Ui::DialogPrgConfig *ui;
    // The station options as read; empty when one of them could not be read.
    std::vector<ConfigSetting> m_stationOptions;
    // What the fields showed of them when they were read or last stored.
    QMap<QString, QString> m_shownOptions;
    // The options of the settings file as read or last stored.
    ReadSettings m_settings;
};
