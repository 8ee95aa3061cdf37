#pragma once

#include <QDialog>
#include <QPoint>

namespace Ui {
class DialogMsg;
}

// A short message shown for 1.5 s near the parent's corner.
class DialogMsg : public QDialog
{
    Q_OBJECT

public:
    explicit DialogMsg(QWidget *parent);
    ~DialogMsg() override;

    void showMsg(const QString &text);

private:
    Ui::DialogMsg *ui;
    QPoint msgPos;
};
