/*
 * Keeps a form and its tablet service in step: the request signal is connected before the service
 * starts, so early requests are listed, and the service is stopped before the widgets are deleted.
 */
#include "TabSer/formserservice.h"

#include "TabSer/cliservice.h"
#include "ui_formserservice.h"
#include "util.h"

namespace {
const int MaxRequestItems = 50;
}

FormSerService::FormSerService(QWidget *parent)
    : QWidget(parent), ui(new Ui::FormSerService), cliService(new CliService())
{
    ui->setupUi(this);
    connect(cliService.get(), &CliService::reqIn, this, &FormSerService::onReqIn);
    startCliService(cliService.get());
}

FormSerService::~FormSerService()
{
    stopCliService();
    delete ui;
}

void FormSerService::onReqIn(QAny q)
{
    addQAnyToTree(q, ui->treeWidget, QStringLiteral("REQ"), MaxRequestItems);
}

void FormSerService::onRefVehicles(QAny q)
{
    cliService->setVehicles(q);
}
