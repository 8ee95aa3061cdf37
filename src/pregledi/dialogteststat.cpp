#include "dialogteststat.h"

#include "db.h"
#include "globals.h"
#include "pregledi/formeval.h"
#include "pregledi/vehrecord.h"
#include "ui_dialogteststat.h"
#include "utilveh.h"

namespace {

QString statusText(int status)
{
    switch (status) {
    case StatusInInspection:
        return QStringLiteral("V pregledu");
    case StatusNoDefects:
        return QStringLiteral("Brezhibno");
    case StatusDeficiencies:
        return QStringLiteral("Pomanjkljivosti");
    case StatusRejected:
        return QStringLiteral("Zavrnjeno");
    case StatusCriticalDefects:
        return QStringLiteral("Kritične napake");
    default:
        return QString();
    }
}

} // namespace

DialogTestStat::DialogTestStat(QWidget *parent, int id, int status)
    : QDialog(parent),
      ui(new Ui::DialogTestStat),
      m_id(id),
      m_status(status),
      m_veh(QAny::Null),
      m_eval(nullptr)
{
    ui->setupUi(this);
    setModal(true);
    readSlot();
    evaluate();
    showVehicle();
}

DialogTestStat::~DialogTestStat()
{
    delete ui;
}

void DialogTestStat::readSlot()
{
    const QAny rows = unpackVehicleRows(
        dbAccess()->query(QStringLiteral("select * from orxR.vintest where ID=?"), { m_id }));
    if (rows.value(0).type() == QAny::Hash)
        m_veh = rows.value(0);
}

// The evaluation works on a copy: the slot row changes only when the inspection is closed.
void DialogTestStat::evaluate()
{
    if (m_veh.type() != QAny::Hash)
        return;
    m_eval = new FormEval(this, m_veh.clone());
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->labelStatus) + 1, m_eval, 1);
}

int DialogTestStat::evaluatedStatus() const
{
    return m_eval ? m_eval->getStatus() : 0;
}

void DialogTestStat::showVehicle()
{
    ui->labelRegno->setText(
        QStringLiteral("%1: %2").arg(m_id).arg(m_veh.value(QStringLiteral("REGNO")).toString()));
    ui->labelVehicle->setText(m_veh.value(QStringLiteral("MAKE")).toString() + QLatin1Char(' ')
                              + m_veh.value(QStringLiteral("MODEL")).toString());
    const int status = m_eval ? m_eval->getStatus() : m_status;
    ui->labelStatus->setText(statusText(status));
}
