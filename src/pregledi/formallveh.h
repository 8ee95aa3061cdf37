#pragma once

#include "qany.h"

#include <QString>
#include <QWidget>

#include <array>

enum class LaneWrite;
class FormVeh;
class QTimer;
class QToolBar;

namespace Ui {
class FormAllVeh;
}

// The eight lane slots of orxR.vintest as tiles, kept current by a 200 ms poll of REGNO and
// VER that reloads the slots whose answer changed. Hands the selected slot's record (every
// column but the pictures of PICT) to the workstation's panels and stores the panels' partial
// updates.
class FormAllVeh : public QWidget
{
    Q_OBJECT

public:
    explicit FormAllVeh(QWidget *parent = nullptr);
    ~FormAllVeh() override;

    void addTilesToToolBar(QToolBar *toolBar);
    void stopTimer();
    void startTimer();
    bool isPolling() const;
    void showSelectedVeh();
    // The selected slot's record (shared), Null when no slot is selected.
    QAny selectedVeh() const;
    int selectedIndex() const { return m_selected; }
    // False while the lane could not be read: the tiles hold the rows of the last read.
    bool isLaneRead() const { return m_laneRead; }
    FormVeh *tile(int vnum) const { return m_tiles.at(vnum); }

    static const int PollIntervalMs = 200;

signals:
    void showVeh(QAny veh);
    void allVehData(QAny qa);
    void pAct();
    // The lane could not be read (false), or it is read again (true).
    void laneReadChanged(bool read);

public slots:
    void onDeselectVehicle();
    // A panel's part written only over the version of the record it carries (VER): a record
    // another workstation changed meanwhile is not written, the banner says so, and the
    // selected record is sent again as stored.
    void onUpdateVehicle(QAny veh, int tip);
    void onSetVehicles(QAny v);
    void onVehSelected(int vnum);
    void onTimer();
    // A vehicle this workstation has just put into slot `slot` (1 to 8) is the one selected, as
    // soon as the lane reads it there.
    void selectPutVehicle(int slot, const QString &regno);

private:
    void showStored(LaneWrite written);
    // Says on the banner that the lane is not read, and takes it back once it is.
    void setLaneRead(bool read);
    bool reload(const QAny &answer);
    bool reloadAll();
    void setReloaded(const QAny &vehicles);
    // The tiles and the selection after m_vehicles changed.
    void showVehicles();
    // Selects the vehicle put on the lane once the lane holds it; false while it does not.
    bool selectPutVehicleRead();

    Ui::FormAllVeh *ui;
    std::array<FormVeh *, 8> m_tiles;
    QAny m_vehicles;
    int m_selected;
    QTimer *m_timer;
    bool m_laneRead = true;
    // The banner's words for the lane not read, as said.
    QString m_unreadSaid;
    // The poll answer of the last successful reload: the ID, REGNO and VER of each slot.
    QAny m_lastAnswer;
    // A slot's last write from here: a panel whose copy is still the version it wrote over
    // (the reload after the write failed) writes its next save of the same part over the
    // version that write made, not as over another workstation's change.
    struct OwnWrite
    {
        const QObject *panel = nullptr;
        int tip = -1;
        qint64 senderVer = -1;
        qint64 madeVer = -1;
    };
    std::array<OwnWrite, 8> m_ownWrites;
    // The vehicle put on the lane here that is selected once a reload shows it.
    struct PutVehicle
    {
        int index = -1;
        QString regno;
    };
    PutVehicle m_put;
};
