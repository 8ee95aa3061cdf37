/*
 * Shows the document fields of the selected vehicle and sends them back as an update. onShowVeh
 * stores a private copy and fills the grid at once or, for a hidden page, at the next showEvent. A
 * save signalled by DaxDocu reads the lane's record afresh, merges the form's fields into it and
 * emits updateVehicle.
 */
#include "formdocu.h"
#include "ui_formdocu.h"

#include "daxdocu.h"
#include "docfielddef.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"

#include <QScrollArea>

namespace {

constexpr int docuPageTreeEntries = 20;

} // namespace

FormDocu::FormDocu(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::FormDocu),
      docu(std::make_unique<DaxDocu>()),
      vehShown(QAny::Null),
      fillPending(false)
{
    // Qt needs this explicit registration when the resources are linked in from a static library.
    Q_INIT_RESOURCE(docu);
    ui->setupUi(this);
    ui->treeWidget->setVisible(currentUser().admin);
    connect(docu.get(), &DaxDocu::docSave, this, &FormDocu::onDocSave);
    connect(docu.get(), &DaxDocu::pAct, this, &FormDocu::pAct);
    docu->setDocGrid(ui->gridLayoutDoc);
}

FormDocu::~FormDocu()
{
    delete ui;
}

void FormDocu::onShowVeh(QAny veh)
{
    // The page works on its own copy, and keeps the latest one while it is hidden.
    vehShown = veh.clone();
    fillPending = !isVisible();
    if (!fillPending)
        docGridData(vehShown);
}

void FormDocu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!fillPending)
        return;
    fillPending = false;
    docGridData(vehShown);
}

void FormDocu::docGridData(QAny veh)
{
    const bool hasDoc = veh.contains(DocRecord::Column);
    const qint64 status = veh.value(QStringLiteral("STATUS")).toLongLong();
    qCDebug(lcUi) << "veh.contains(DOC) " << hasDoc << "veh[STATUS] " << status;
    ui->scrollArea->setEnabled(hasDoc && status < StatusNoDefects);
    docu->setDocGridData(this, veh);
}

void FormDocu::onDocSave()
{
    emit pAct();
    QAny current = currentLaneRecord();
    if (current.type() != QAny::Hash) {
        // Null stands for a failed read and is logged as an error; any other type means that the
        // slot no longer holds this vehicle.
        const bool unread = current.type() == QAny::Null;
        const QString text = unread
            ? tr("Zapis vozila %1 ni uspel!").arg(slotVehicle(vehShown).regno)
            : vehicleNotThereText();
        if (sysMsgStrip())
            sysMsgStrip()->onNewMsg(text, unread ? LogError : LogAppMsg);
        return;
    }
    QAny fields(QAny::Hash);
    docu->getFormDetails(this, fields);
    // Only the fields of this page change; the rest of DOC stays as the lane has it now.
    QAny shownDoc = DocFieldDef::fieldValues(vehShown);
    QAny currentDoc = DocFieldDef::fieldValues(current);
    for (const QString &key : fields.keys()) {
        // Both records take the value: current is what goes to the lane, and vehShown keeps the
        // page's copy in step with it.
        shownDoc[key] = fields.value(key);
        currentDoc[key] = fields.value(key);
    }
    addQAnyToTree(current.value(DocRecord::Column), ui->treeWidget, QStringLiteral("NEWDOCINI"),
                  docuPageTreeEntries);
    emit updateVehicle(current.clone(), UpdateDoc);
}

QAny FormDocu::currentLaneRecord() const
{
    const SlotVehicle vehicle = slotVehicle(vehShown);
    // Without a positive ID there is no vehicle to look for, so the query is skipped.
    if (vehicle.id <= 0)
        return QAny(QAny::Invalid);
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select * from orxR.vintest where ID=?"), { vehicle.id });
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    const QAny current = unpackVehicleRows(rows).value(0);
    // The slot may have been given to another vehicle since the page was filled, so finding a row
    // is not enough.
    if (current.type() != QAny::Hash || !rowIsVehicle(current, vehicle))
        return QAny(QAny::Invalid);
    return current;
}

void FormDocu::on_toolButtonRem_clicked()
{
    emit showOpombe();
}
