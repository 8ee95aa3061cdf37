#pragma once

#include "qany.h"

#include <QWidget>

#include <memory>

class CliService;

namespace Ui {
class FormSerService;
}

// Runs the tablet service while it exists and lists the GetPodatkiCli requests it reports.
class FormSerService : public QWidget
{
    Q_OBJECT

public:
    explicit FormSerService(QWidget *parent = nullptr);
    ~FormSerService() override;

public slots:
    void onReqIn(QAny q);
    void onRefVehicles(QAny q);

private:
    Ui::FormSerService *ui;
    std::unique_ptr<CliService> cliService;
};
