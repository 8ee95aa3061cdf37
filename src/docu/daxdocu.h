#pragma once

#include "qany.h"

#include <QObject>
#include <QString>

class QGridLayout;
class QPushButton;

// Builds the form of the station's own document fields from the active "DOC" rows of
// orxG.PARAMS (the first 30 by IND) into a grid, fills it from the DOC section of a vehicle's
// DOC, writes it back there, marks empty mandatory fields and drives the form's Save button.
class DaxDocu : public QObject
{
    Q_OBJECT

public:
    DaxDocu();

    // Adds a complete set of fields and a Save button to the grid.
    void setDocGrid(QGridLayout *gl);
    void setName(const QString &nams, const QString &labs);
    // One field at (*row, *col); moves row and column on as the field needs.
    void setField(QGridLayout *gl, int *row, int *col, const QString &definition);
    void setCombo(QGridLayout *gl, int row, int col);
    void setGroupBox(QGridLayout *gl, int row, int col);
    void setEmptyField(QGridLayout *gl, int row, int col);
    void setLabel(QGridLayout *gl, int row, int col);

    // The field widgets among the form's children from the values (read from a copy).
    void setFormDetails(QObject *form, QAny values);
    // Every field's value into values, which the caller shares.
    void getFormDetails(QObject *form, QAny values);
    // Mandatory fields left empty turn red; true when there is none.
    bool testFormDetails(QObject *form);

    void setDocGridData(QObject *form, QAny veh);
    bool getDocGridData(QObject *form, QAny veh);

    QPushButton *saveButton() const { return buttonSave; }

signals:
    void docSave();
    void pAct();

public slots:
    void onFieldChange();
    void onSaveClicked();
    void onEnableSave(bool en);

private:
    void setTextEdit(QGridLayout *gl, int *row, int *col);

    QAny def;
    QString name;
    QString label;
    QPushButton *buttonSave;
    QObject *formObject;
};
