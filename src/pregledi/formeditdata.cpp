/*
 * Joins the document entry form and the remarks panel in one widget and relays between them and
 * the owner. A record given to onShowVeh() goes to both panes, hidden or not, so switching panes
 * needs no reload. Changes come back from the panes as signals and are passed on unaltered.
 */
#include "formeditdata.h"

#include "pregledi/formremark.h"
#include "ui_formeditdata.h"
#include "vozutil/formdocuedit.h"

#include <QCloseEvent>

FormEditData::FormEditData(QWidget *parent)
    : QWidget(parent), ui(new Ui::FormEditData), remarks(nullptr), entry(nullptr)
{
    // The resource is registered before setupUi(), which may load from it.
    Q_INIT_RESOURCE(visual);
    ui->setupUi(this);
    remarks = new FormRemark(this);
    connect(remarks, &FormRemark::updateVehicle, this, &FormEditData::onUpdateVehicle);
    connect(remarks, &FormRemark::pAct, this, &FormEditData::onPAct);
    ui->horizontalLayoutOpo->addWidget(remarks);
    entry = new FormDocuEdit(this, false);
    connect(entry, &FormDocuEdit::updateVehicle, this, &FormEditData::onUpdateVehicle);
    ui->horizontalLayoutDoc->addWidget(entry);
    ui->groupBoxOpo->hide();
}

FormEditData::~FormEditData()
{
    // The panes are children of this widget and go with it; ui has no parent.
    delete ui;
}

void FormEditData::showEdit()
{
    ui->groupBoxDoc->show();
    ui->groupBoxOpo->hide();
    show();
}

bool FormEditData::mayLeave()
{
    return entry->mayLeaveEdits();
}

// A work-form switch closes the panel: unsaved edits are asked about first.
void FormEditData::closeEvent(QCloseEvent *event)
{
    if (!mayLeave()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void FormEditData::onUpdateVehicle(QAny v, int t)
{
    emit updateVehicle(v, t);
}

void FormEditData::onPAct()
{
    emit pAct();
}

void FormEditData::onShowVeh(QAny veh)
{
    entry->showVeh(veh);
    remarks->showVeh(veh);
}

void FormEditData::on_toolButtonOpo_clicked()
{
    // Read before either box changes, since both new states follow from the old one.
    const bool documentShown = ui->groupBoxDoc->isVisible();
    ui->groupBoxDoc->setVisible(!documentShown);
    ui->groupBoxOpo->setVisible(documentShown);
}
