#include "formallveh.h"

#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "pregledi/formveh.h"
#include "record/pictrecord.h"
#include "record/vehrecord.h"
#include "ui_formallveh.h"
#include "utilveh.h"
#include "writeoutcome.h"

#include <QTimer>
#include <QToolBar>

namespace {

// Message type of the writer's refusals on the banner (APPMSG).
const int RefusalMsgType = 7;

void bannerMessage(const QString &text, int type)
{
    if (FormSysMsg *strip = sysMsgStrip())
        strip->onNewMsg(text, type);
    else
        qCWarning(lcLane) << "FormAllVeh:" << text;
}

// The columns of a slot the lane keeps: all but PICT. Its pictures are read where they are
// shown (Pictures::read), so a reload does not carry them.
QString slotColumns()
{
    QStringList names = vehRecordColumns();
    names.removeAll(QLatin1String(Pict::Column));
    return names.join(QLatin1Char(','));
}

const QString &oneSlotQuery()
{
    static const QString sql
        = QStringLiteral("select %1 from orxR.vintest where ID=?").arg(slotColumns());
    return sql;
}

const QString &allSlotsQuery()
{
    static const QString sql
        = QStringLiteral("select %1 from orxR.vintest order by ID").arg(slotColumns());
    return sql;
}

} // namespace

FormAllVeh::FormAllVeh(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::FormAllVeh),
      m_tiles {},
      m_vehicles(QAny::Null),
      m_selected(-1),
      m_timer(nullptr),
      m_lastAnswer(QAny::Null)
{
    ui->setupUi(this);
    for (int i = 0; i < LaneSlotCount; ++i) {
        auto *tile = new FormVeh();
        tile->setVnum(i);
        connect(tile, &FormVeh::vehSelected, this, &FormAllVeh::onVehSelected);
        ui->verticalLayout->addWidget(tile);
        m_tiles[i] = tile;
    }
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &FormAllVeh::onTimer);
    m_timer->start(PollIntervalMs);
}

FormAllVeh::~FormAllVeh()
{
    delete ui;
}

void FormAllVeh::addTilesToToolBar(QToolBar *toolBar)
{
    for (FormVeh *tile : m_tiles)
        toolBar->addWidget(tile);
}

void FormAllVeh::stopTimer()
{
    m_timer->stop();
}

void FormAllVeh::startTimer()
{
    m_timer->start(PollIntervalMs);
}

bool FormAllVeh::isPolling() const
{
    return m_timer->isActive();
}

void FormAllVeh::showSelectedVeh()
{
    if (m_selected >= 0)
        emit showVeh(m_vehicles.value(m_selected));
}

QAny FormAllVeh::selectedVeh() const
{
    return m_selected >= 0 ? m_vehicles.value(m_selected) : QAny(QAny::Null);
}

// The answer is kept only after the reload succeeded, so a failed reload is tried again at the
// next poll.
void FormAllVeh::onTimer()
{
    const QString poll = QStringLiteral("select ID,REGNO,VER from orxR.vintest order by ID");
    // An unread poll changes no tile; it is said (setLaneRead) and tried again at the next tick.
    const QAny answer = laneRowsBySlot(dbAccess()->answeredQuery(poll));
    if (answer.type() != QAny::List) {
        setLaneRead(false);
        return;
    }
    if (answer == m_lastAnswer) {
        setLaneRead(true);
        return;
    }
    const bool read = reload(answer);
    if (read)
        m_lastAnswer = answer;
    setLaneRead(read);
}

void FormAllVeh::setLaneRead(bool read)
{
    if (read == m_laneRead)
        return;
    m_laneRead = read;
    if (read) {
        withdrawFromBanner(m_unreadSaid);
    } else {
        m_unreadSaid = readFailedText(tr("vozila na stezi niso osvežena."));
        showOnBanner(m_unreadSaid, LogError);
    }
    emit laneReadChanged(read);
}

// Only the slots whose registration or version changed since the answer of the last reload
// are read and unpacked again; the first reload reads all of them.
bool FormAllVeh::reload(const QAny &answer)
{
    if (m_lastAnswer.type() != QAny::List)
        return reloadAll();
    QAny vehicles(QAny::List);
    for (int i = 0; i < LaneSlotCount; ++i) {
        if (answer.value(i) == m_lastAnswer.value(i)) {
            vehicles.append(m_vehicles.value(i));
            continue;
        }
        // A slot whose row is gone holds no vehicle.
        if (answer.value(i).type() == QAny::Null) {
            vehicles.append(QAny(QAny::Null));
            continue;
        }
        // A failed reload keeps the tiles as they were, is said and tried again.
        const QAny rows = dbAccess()->answeredQuery(oneSlotQuery(), { i + 1 });
        if (rows.type() != QAny::List || rows.size() != 1) {
            qCDebug(lcLane) << "FormAllVeh: slot" << i + 1 << "could not be reloaded";
            return false;
        }
        vehicles.append(unpackVehicleRows(rows).value(0));
    }
    setReloaded(vehicles);
    return true;
}

bool FormAllVeh::reloadAll()
{
    // A failed reload keeps the tiles as they were, is said and tried again.
    const QAny rows = laneRowsBySlot(dbAccess()->answeredQuery(allSlotsQuery()));
    if (rows.type() != QAny::List) {
        qCDebug(lcLane) << "FormAllVeh: the lane could not be reloaded";
        return false;
    }
    setReloaded(unpackVehicleRows(rows));
    return true;
}

// The records are the lane's own: read now, or kept from the last reload.
void FormAllVeh::setReloaded(const QAny &vehicles)
{
    m_vehicles = vehicles;
    showVehicles();
    emit allVehData(vehicles);
}

void FormAllVeh::onSetVehicles(QAny v)
{
    m_vehicles = v.clone();
    showVehicles();
}

void FormAllVeh::showVehicles()
{
    for (int i = 0; i < LaneSlotCount; ++i)
        m_tiles[i]->setVehicle(m_vehicles.value(i));
    if (selectPutVehicleRead() || m_selected < 0)
        return;
    if (!isFreeSlot(m_vehicles.value(m_selected))) {
        onVehSelected(m_selected);
        return;
    }
    emit showVeh(QAny(QAny::Null));
    m_tiles[m_selected]->deselect();
    m_selected = -1;
}

void FormAllVeh::onVehSelected(int vnum)
{
    if (vnum < 0 || vnum >= LaneSlotCount)
        return;
    // A choice made here comes before a vehicle put on the lane that was not read yet.
    m_put = {};
    for (int i = 0; i < LaneSlotCount; ++i) {
        if (i == vnum)
            m_tiles[i]->select();
        else
            m_tiles[i]->deselect();
    }
    m_selected = vnum;
    emit showVeh(m_vehicles.value(vnum));
    emit pAct();
    qCDebug(lcLane) << "FormAllVeh::emit pAct();";
}

void FormAllVeh::selectPutVehicle(int slot, const QString &regno)
{
    if (!isLaneSlotId(slot))
        return;
    m_put = { slot - 1, regno };
    onTimer();
    // The poll may have read the slot already.
    selectPutVehicleRead();
}

bool FormAllVeh::selectPutVehicleRead()
{
    if (m_put.index < 0
        || m_vehicles.value(m_put.index).value(QStringLiteral("REGNO")).toString() != m_put.regno)
        return false;
    const int index = m_put.index;
    m_put = {};
    onVehSelected(index);
    return true;
}

void FormAllVeh::onDeselectVehicle()
{
    if (m_selected >= 0)
        m_tiles[m_selected]->deselect();
    m_selected = -1;
}

void FormAllVeh::onUpdateVehicle(QAny veh, int tip)
{
    bool ok = false;
    const qint64 id = veh.value(QStringLiteral("ID")).toString().toLongLong(&ok, 10);
    if (!ok || !isLaneSlotId(id)) {
        bannerMessage(tr("Napačen ID vozila!"), RefusalMsgType);
        return;
    }
    if ((tip < UpdateVis || tip > UpdateRegno) && tip != UpdateBrkSpeed)
        return;
    if (tip == UpdateRegno && veh.value(QStringLiteral("REGNO")).toString().isEmpty()) {
        bannerMessage(tr("Napačna registerska oznaka vozila!"), RefusalMsgType);
        return;
    }
    const QString regno = veh.value(QStringLiteral("REGNO")).toString();
    // A refusal because the slot holds another vehicle or another version is on the banner
    // already.
    OwnWrite &own = m_ownWrites[size_t(id - 1)];
    const qint64 readVer = vehVer(veh);
    const bool ownCopy = own.panel == sender() && own.tip == tip && own.senderVer == readVer;
    const qint64 overVer = ownCopy ? own.madeVer : readVer;
    qint64 madeVer = -1;
    const LaneWrite written = writeVehiclePart(veh, tip, true, overVer, &madeVer);
    // Only a version nobody else wrote into is taken for the sender's.
    own = written == LaneWrite::Written && madeVer == overVer + 1
        ? OwnWrite { sender(), tip, readVer, madeVer }
        : OwnWrite {};
    if (written == LaneWrite::Failed || written == LaneWrite::NotKnown)
        bannerMessage(writeOutcomeText(laneWriteOutcome(written), tr("Zapis vozila %1").arg(regno),
                                       tr("Zapis vozila %1 ni uspel!").arg(regno)),
                      LogError);
    else if (written == LaneWrite::Written && (tip == UpdateVis || tip == UpdateInspDocVis))
        bannerMessage(tr("Ugotovitve vizualnega pregleda vozila %1 so shranjene.").arg(regno),
                      LogAppMsg);
    showStored(written);
}

// The panels go on from the record as stored now: the version the write made, or the one that
// refused it, which the lane may have read already. Sent once the panel's save is over, so
// that the panel takes it as a saved one.
void FormAllVeh::showStored(LaneWrite written)
{
    const bool refused = written == LaneWrite::Changed || written == LaneWrite::NotThere
        || written == LaneWrite::Failed;
    QTimer::singleShot(0, this, [this, refused] {
        const QAny polled = m_lastAnswer;
        onTimer();
        if (refused && m_lastAnswer == polled)
            showSelectedVeh();
    });
}
