#pragma once

#include <QWidget>

class QAction;
class QPushButton;
class QTimer;
class QToolBar;

namespace Ui {
class FormProgAct;
}

// The auto-logout countdown: a button in a tool bar shows the seconds left; activity starts the
// period again; at zero it asks for a logout unless an administrator is logged in.
class FormProgAct : public QWidget
{
    Q_OBJECT

public:
    FormProgAct(QWidget *parent, QToolBar *toolBar);
    ~FormProgAct() override;

    void init();
    void start();
    void pause();
    void stop();
    void resume();

    int timeout() const { return m_timeout; }
    int countdown() const { return m_countdown; }
    QPushButton *button() const;

public slots:
    void onActTimer();
    void onProgramAction();
    void onProgramActionBlock(bool block);
    void on_pushButtonPrgAct_clicked();

signals:
    void logout();

private:
    void setButtonStyle();

    Ui::FormProgAct *ui;
    QTimer *m_timer;
    QAction *m_buttonAction;
    int m_timeout;
    int m_countdown;
    bool m_blocked;
    bool m_active;
};
