/*
 * Carries one camera's settings between an entry and the panel's widgets. setCamSett fills the
 * widgets from the entry, and getCamSett later writes them back into the entry its caller passes.
 * The panel keeps no entry of its own, so the caller must pair each write with the right camera.
 * IND and CAMNAME serve the title alone and are not written back.
 */
#include "formcamcfg.h"

#include "widgets/prompt.h"
#include "ui_formcamcfg.h"
#include "video/camsettings.h"

#include <QColor>

FormCamCfg::FormCamCfg(QWidget *parent) : QWidget(parent), ui(new Ui::FormCamCfg)
{
    Q_INIT_RESOURCE(video);
    ui->setupUi(this);
}

FormCamCfg::~FormCamCfg()
{
    delete ui;
}

void FormCamCfg::setCamSett(QAny entry)
{
    const int index = int(entry.value(QStringLiteral("IND")).toLongLong());
    ui->groupBoxKamera1->setTitle(entry.value(QStringLiteral("CAMNAME")).toString()
                                  + QStringLiteral(" - ") + camPositionName(index));
    // Emptied for each entry: a password typed for the camera shown before would otherwise be
    // written into this one.
    ui->lineEditPass1->clear();
    ui->lineEditUser1->setText(entry.value(QStringLiteral("USER")).toString());
    ui->lineEditUrl1->setText(entry.value(QStringLiteral("CAMADR")).toString());
    ui->groupBoxKamera1->setChecked(entry.value(QStringLiteral("ON")).toBool());
    // Limited as a 64-bit number before it is narrowed to int: 4294967304 ends at the box's
    // maximum, where narrowing first would turn it into 8.
    ui->spinBoxText1->setValue(int(qBound<qint64>(ui->spinBoxText1->minimum(),
                                                  entry.value(QStringLiteral("TSIZE")).toLongLong(),
                                                  ui->spinBoxText1->maximum())));
    ui->lineEditColor1->setText(entry.value(QStringLiteral("LCOLOR")).toString());
}

void FormCamCfg::getCamSett(QAny entry)
{
    entry.insert(QStringLiteral("ON"), QAny(ui->groupBoxKamera1->isChecked()));
    // An entry that has no PASSWORD yet gets an empty one, so that the key exists after this call.
    if (!ui->lineEditPass1->text().isEmpty())
        entry.insert(QStringLiteral("PASSWORD"), ui->lineEditPass1->text());
    else if (!entry.contains(QStringLiteral("PASSWORD")))
        entry.insert(QStringLiteral("PASSWORD"), QString(""));
    entry.insert(QStringLiteral("USER"), ui->lineEditUser1->text());
    entry.insert(QStringLiteral("CAMADR"), ui->lineEditUrl1->text());
    entry.insert(QStringLiteral("TSIZE"), QAny(ui->spinBoxText1->value()));
    entry.insert(QStringLiteral("LCOLOR"), ui->lineEditColor1->text());
}

void FormCamCfg::on_toolButtonCol1_clicked()
{
    // An invalid colour coming back leaves the typed text as it was; a valid one is written as
    // #rrggbb.
    const QColor chosen = Prompt::getColor(QColor(ui->lineEditColor1->text()), this);
    if (chosen.isValid())
        ui->lineEditColor1->setText(chosen.name());
}
