/*
 * Shows one lane slot as a tile and turns a click anywhere on it into a selection of that slot.
 * setVnum comes before setVehicle, as the number goes into the plate text; select and deselect
 * then recolour the plate button over what setVehicle painted. A click on the frame is passed to
 * the plate button, whose slot emits vehSelected. m_look and m_lookShown, shared by these methods,
 * decide whether a reload has to paint again.
 */
#include "formveh.h"

#include "pregledi/dialogteststat.h"
#include "prgconfig/dialogprgconfig.h"
#include "record/vehrecord.h"
#include "ui_formveh.h"
#include "widgets/buttonkey.h"
#include "widgets/elidedlabel.h"
#include "widgets/prompt.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

const char *const OccupiedStyle = "background-color: rgb(188, 188, 188)";
const char *const SelectedStyle = "color: yellow;background-color: blue";
// The make the tiles keep room for.
const char *const UsualMake = "VOLKSWAGEN";
const char *const DeselectedStyle = "color: black ;background-color: rgb(188, 188, 188)";

} // namespace

FormVeh::FormVeh(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::FormVeh),
      m_regKey(nullptr),
      m_vnum(0),
      m_evalOn(getPrgCfg().value(QStringLiteral("PREGEVAL")).toBool()),
      m_lookShown(false)
{
    ui->setupUi(this);
    m_regKey = new ButtonKey(QKeySequence(), ui->pushButtonReg);
    // The make and the model take the width of a usual make, whatever their length, so that a
    // long one never widens the lane column; a longer one is cut with its whole text in the tip.
    for (QLabel *label : { ui->labelMake, ui->labelModel }) {
        QSizePolicy policy = label->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        label->setSizePolicy(policy);
        // A style sheet's font reaches the label only on polishing; measured earlier, the width
        // could be that of another font.
        label->ensurePolished();
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1String(UsualMake))
                               + 2 * (label->margin() + label->frameWidth()));
    }
}

FormVeh::~FormVeh()
{
    delete ui;
}

void FormVeh::setVnum(int vnum)
{
    m_vnum = vnum;
    // Slots count from 0 and keys from 1: slot 0 gets Ctrl+1, the number its plate text shows.
    m_regKey->setKey(QKeySequence(QStringLiteral("CTRL+%1").arg(m_vnum + 1)));
    // The plate text carries the number, so the next setVehicle has to write it again even for the
    // same vehicle.
    m_lookShown = false;
}

QString FormVeh::statusStyle(int status)
{
    switch (status) {
    case StatusInInspection:
        return QStringLiteral("background-color: blue");
    case StatusNoDefects:
        return QStringLiteral("background-color: green");
    case StatusDeficiencies:
        return QStringLiteral("background-color: rgb(255, 85, 0)");
    case StatusRejected:
    case StatusCriticalDefects:
        return QStringLiteral("background-color: rgb(255, 0, 0)");
    case StatusStationProgram:
        return QStringLiteral("background-color: yellow");
    default:
        return QString();
    }
}

// The lane sets every tile at each reload: a tile that already shows the same is left alone.
void FormVeh::setVehicle(QAny veh)
{
    const Look look { vehStatus(veh), veh.value(QStringLiteral("MAKE")).toString(),
                      veh.value(QStringLiteral("MODEL")).toString(),
                      veh.value(QStringLiteral("REGNO")).toString() };
    // After select() or deselect() even an equal look is painted again, which takes the selection
    // colours off the plate button; a selection that is to last has to be made again afterwards.
    if (m_lookShown && look == m_look)
        return;
    m_look = look;
    m_lookShown = true;
    ui->widget->setStyleSheet(statusStyle(look.status));
    showElided(ui->labelMake, look.make);
    showElided(ui->labelModel, look.model);
    ui->pushButtonReg->setText(QStringLiteral("%1: %2").arg(m_vnum + 1).arg(look.regno));
    const bool occupied = !look.regno.isEmpty();
    // click() does nothing on a disabled button, so a tile without a plate number emits no
    // vehSelected.
    ui->pushButtonReg->setEnabled(occupied);
    ui->labelMake->setEnabled(occupied);
    ui->labelModel->setEnabled(occupied);
    ui->pushButtonReg->setStyleSheet(occupied ? QLatin1String(OccupiedStyle) : QString());
}

void FormVeh::select()
{
    m_lookShown = false;
    ui->pushButtonReg->setStyleSheet(QLatin1String(SelectedStyle));
}

void FormVeh::deselect()
{
    m_lookShown = false;
    ui->pushButtonReg->setStyleSheet(QLatin1String(DeselectedStyle));
}

void FormVeh::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that its release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void FormVeh::mouseReleaseEvent(QMouseEvent *event)
{
    // A press let go outside the tile selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        ui->pushButtonReg->click();
}

void FormVeh::on_pushButtonReg_clicked()
{
    emit vehSelected(m_vnum);
    // Alt has to be the only modifier: with Ctrl+Alt the slot is selected but no dialog opens.
    if (!m_evalOn || QApplication::keyboardModifiers() != Qt::AltModifier)
        return;
    DialogTestStat dialog(this, m_vnum + 1, m_look.status, m_look.regno);
    Prompt::run(dialog);
}
