#include "formeditdata.h"

#include "pregledi/formremark.h"
#include "ui_formeditdata.h"
#include "vozutil/formdocuedit.h"

FormEditData::FormEditData(QWidget *parent)
    : QWidget(parent), ui(new Ui::FormEditData), remarks(nullptr), entry(nullptr)
{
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
    delete ui;
}

void FormEditData::showEdit()
{
    ui->groupBoxDoc->show();
    ui->groupBoxOpo->hide();
    show();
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
    const bool documentShown = ui->groupBoxDoc->isVisible();
    ui->groupBoxDoc->setVisible(!documentShown);
    ui->groupBoxOpo->setVisible(documentShown);
}
