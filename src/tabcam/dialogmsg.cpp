/*
 * Shows a short text in a dialog that hides itself again.
 */
#include "dialogmsg.h"

#include "logging.h"
#include "ui_dialogmsg.h"
#include "widgets/activewindowreturn.h"

#include <QTimer>

DialogMsg::DialogMsg(QWidget *parent) : QDialog(parent), ui(new Ui::DialogMsg)
{
    ui->setupUi(this);
    returnFocusWhenHidden(this);
    // The place is worked out once, at construction: a parent at (200, 50) gives (300, 150),
    // wherever it moves later.
    const QPoint origin = parent ? parent->pos() : QPoint();
    msgPos = origin + QPoint(100, 100);
    qCDebug(lcVideo) << "DialogMsg parent position" << origin;
}

DialogMsg::~DialogMsg()
{
    delete ui;
}

void DialogMsg::showMsg(const QString &text)
{
    ui->label->setText(text);
    show();
    move(msgPos);
    QTimer::singleShot(1500, this, &QWidget::hide);
}
