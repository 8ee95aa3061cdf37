#pragma once

#include "qany.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class FormShowVideo;
class QLabel;
class QTableWidget;

namespace Exh {
struct Row;
}

namespace Ui {
class FormMeritve;
}

// The measurement panel: the brake, exhaust, headlamp and picture results of the vehicle selected
// on the lane, one tab each, with hand entry of brakes and headlamps and the delete of one tab's
// results. Records come in through onShowVeh and changes go out through updateVehicle.
class FormMeritve : public QWidget
{
    Q_OBJECT

public:
    explicit FormMeritve(QWidget *parent = nullptr);
    ~FormMeritve() override;

    // Icon and enabled state of a tab: -1 no results (disabled), 2 pass, anything else fail.
    void setTabState(int tab, int state);
    void clearResults();
    void showManBrk(bool on);
    void showManLig(bool on);

    // Brakes.
    void brakeResults(QAny veh);
    void manBrkResults(QAny veh);
    void carBrakeResults(QAny veh);
    void truckBrakeResults(QAny veh);
    void motorcycleBrakeResults(QAny veh);
    void speedResults(QAny veh);
    QAny brkToPassenger(QAny veh);
    // Legal minimum efficiencies {SBR, HBR} of the vehicle's category and first registration.
    QAny brkLimits(QAny veh);
    // {SDIFFZ, HDIFFZ, SDIFF, HDIFF}: legal and largest left/right differences; Null for a
    // motorcycle.
    QAny evalDiff(QAny veh);
    void showEvalBrkLimits(QAny limits);
    void showEvalBrkDiff(QAny diff);
    // The efficiency of a braking force (N) against a mass (kg) as rounded percent text.
    static QString brakeEfficiency(float force, float mass);

    // Exhaust.
    void exhResults(QAny veh);
    void exhPetrolResults(QAny veh);
    void exhDieselResults(QAny veh);

    // Headlamps.
    void lightResults(QAny veh);
    void setLigAim(QString code);
    static QString addAim(QString old, QString code);
    static bool isAimFault(QString code);
    // The aim code of a point of an aiming picture of the given size; empty between the squares.
    static QString aimCodeAt(QSize picture, QPoint point);

    // Pictures and noise.
    void pictResults(QAny veh);
    void noiseResults(QAny veh);

    static bool tableToList(QTableWidget *table, QAny &list);
    void saveSettings();
    void loadSettings();

    // The panel's working copy of the record last shown.
    QAny vehicle() const { return veh; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Enables the save button of the hand brake entry. No widget of the name exists, so it is a
    // plain function rather than a slot bound by name.
    void on_lineEditEffMan_textChanged(QString arg1);

signals:
    void pAct();
    void updateVehicle(QAny v, int tip);

public slots:
    void onShowVeh(QAny v);
    // While the lane is not read, a stage without figures is not known to be unmeasured.
    void onLaneRead(bool read);
    void onLigPos(QPoint mp);
    void on_tabWidget_tabBarClicked(int index);
    void on_toolButtonDel_clicked();
    void on_lineEditWeiMan_textChanged(QString arg1);
    void on_toolButtonBrkSave_clicked();
    void on_lineEditEffHbrMan_textChanged(QString arg1);
    void on_lineEditEffSbrMan_textChanged(QString arg1);
    void on_toolButtonCopy_clicked();
    void on_toolButtonPaste_clicked();
    void on_tabWidget_currentChanged(int index);
    void on_toolButtonLigOk_clicked();
    void on_toolButtonSaveLig_clicked();
    void on_toolButtonReport_clicked();
    void on_tableWidgetLig_cellClicked(int row, int column);

private:
    // The words over the stages' empty tables.
    QList<QLabel *> noFiguresWords;
    void showViews(QAny shown);
    // The measured stages get the status the evaluation gives their figures, as in the state
    // dialog.
    static void judgeStoredStages(QAny &shown);
    void updateTreeVisibility();
    void addToTree(QAny value, const QString &title);
    void showHandEntryNote();
    void setManBrkValue(const char *key, const QString &text);
    bool manBrkInputValid();
    void finishBrkTotals(QAny veh, QAny rows, QAny limits);
    void exhTable(QAny veh, const Exh::Row *rows, int rowCount);
    void askInclination(int column);
    void saveLights();
    // Unsaved hand entries of the vehicle shown: taken over when the same REGNO comes back with
    // the figures they were made over unchanged, dropped when another workstation changed them.
    struct TypedEdits
    {
        QStringList brakeTexts;
        QAny lights;
        QAny lightsStatus;
        bool droppedOverChange;
    };
    TypedEdits typedEdits(const QAny &next) const;
    void restoreTypedEdits(const TypedEdits &edits);
    void setManBrkTexts(const QStringList &texts);

    Ui::FormMeritve *ui;
    QAny veh;
    QAny vehCopy;
    bool hasSpeed = false;
    FormShowVideo *pictPane = nullptr;
    int filterCalls = 0;
    // The user typed brake values that are not saved yet.
    bool brakesTyped = false;
    // The brake and headlamp figures of the record the unsaved hand entries were made over.
    QAny brakesTypedOver;
    QAny lightsEditedOver;
};
