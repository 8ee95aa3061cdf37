#pragma once

#include "qany.h"

#include <QWidget>

class ButtonKey;
class QMouseEvent;

namespace Ui {
class FormVeh;
}

// The tile of one lane slot: make, model and "n: REGNO" on a frame coloured by the slot's
// status. A click anywhere on it (or Ctrl+n) selects the slot; Alt+click also opens its state
// dialog.
class FormVeh : public QWidget
{
    Q_OBJECT

public:
    explicit FormVeh(QWidget *parent = nullptr);
    ~FormVeh() override;

    void setVnum(int vnum);
    int vnum() const { return m_vnum; }
    int status() const { return m_look.status; }
    void setVehicle(QAny veh);
    void select();
    void deselect();

    // The frame style of a STATUS.
    static QString statusStyle(int status);

signals:
    void vehSelected(int vnum);

public slots:
    void on_pushButtonReg_clicked();

protected:
    // The make, the model and the frame take no clicks of their own: a click on them is one on
    // the plate strip.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What setVehicle shows of a vehicle.
    struct Look
    {
        int status = 0;
        QString make;
        QString model;
        QString regno;
        bool operator==(const Look &other) const
        {
            return status == other.status && make == other.make && model == other.model
                && regno == other.regno;
        }
    };

    Ui::FormVeh *ui;
    ButtonKey *m_regKey;
    int m_vnum;
    bool m_evalOn;
    Look m_look;
    // The tile shows m_look as setVehicle left it: no select() or deselect() since.
    bool m_lookShown;
};
