#pragma once

#include "qany.h"
#include "writeoutcome.h"

#include <QList>
#include <QPoint>
#include <QWidget>

#include <utility>

class DialogCodeList;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace Ui {
class FormDocuEdit;
}

// A widget's cell in a grid layout.
struct FormGridPlace
{
    QWidget *widget;
    int row;
    int column;
    int rowSpan;
    int columnSpan;
};

// The document data of one vehicle: code-list values, first registration, odometer, tread,
// noise, brake linings, emission control, test configuration and lane. On the register page
// (mrvlMode) it puts the vehicle into a free lane slot; on the workstation it stores the
// changed document data and the registration through updateVehicle.
class FormDocuEdit : public QWidget
{
    Q_OBJECT

public:
    FormDocuEdit(QWidget *parent, bool mrvlMode);
    ~FormDocuEdit() override;

    // Fills the form from a record; the form works on its own deep copy.
    void showVeh(QAny rec);
    // The form's fields into its own record.
    void formToDoc();
    // On the register page: the form laid out for the page's width, or for a column beside the
    // query panel.
    void setWide(bool wide);
    bool isWide() const { return wideForm; }

    // The register's data in DOC/XMLPOD into record columns and document data, and the values
    // of a new inspection; the record is changed in place.
    static void mrvlToVeh(QAny veh);
    // The same for a vehicle typed in, from the form's code-list fields; the logged-in user is
    // its main inspector when withMainInspector.
    void docToVeh(QAny veh, bool withMainInspector);

    // On the register page: the vehicle into a free lane slot, then the page is cleared. False
    // when it could not go (the banner says why) or the form's data are not complete.
    bool takeIntoInspection();

    // On the workstation: document data changed since the record was shown and not saved.
    bool hasUnsavedEdits() const;
    // Asks about unsaved edits before they are left: Shrani stores them, Zavrzi shows the record
    // as stored again. False keeps them (Prekliči, or a save that did not store them).
    bool mayLeaveEdits();

    // Odometer text grouped by "." in thousands.
    static QString formatKm(QString text);
    // The tread as stored: a typed "4,5" or "4.5" as "4.5"; a text that is no tread stays.
    static QString formatProfil(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void updateVehicle(QAny veh, int tip);
    void closeMrvl();
    void initMrvl();

public slots:
    void onChangeMrvlData();
    void onChangeEuroTest();
    void onChange();
    void on_toolButtonKat_clicked();
    void on_toolButtonNad_clicked();
    void on_toolButtonDodNad_clicked();
    void on_toolButtonBarva_clicked();
    void on_toolButtonGor_clicked();
    void on_toolButtonSave_clicked();
    void on_toolButtonPreg_clicked();
    void on_checkBoxBrk_toggled(bool checked);
    void on_toolButtonKonfNone_clicked();
    void on_toolButtonKonfAll_clicked();
    void on_toolButtonDrz_clicked();
    void on_lineEditReg_textChanged(const QString &arg1);
    void on_toolButtonReg_clicked();
    void on_checkBoxLig_toggled(bool checked);
    void on_lineEditKm_textEdited(const QString &arg1);
    void on_checkBoxMrvlPlini_toggled(bool checked);

private:
    // The places the form's design gives the code lists and the inputs.
    void rememberFormPlaces();
    void arrangeInputWithoutLane();
    // The code-list texts keep their width, and so their place, from one register answer to
    // the next.
    void keepPlacesAcrossAnswers();
    // The data below the buttons scroll up and down in a panel of their own; the buttons stay.
    void scrollBelowButtons();
    // That panel is as wide as its data need, with room for its scroll bar.
    void fitScrolledWidth();
    void fitScrollBar();
    void connectInputs();
    void clearEdit();
    // Saves the form's data through updateVehicle and says on the banner what was stored.
    WriteOutcome saveEdits();
    // What the slot holds of the document data sent; the lane writes them before the signal
    // returns.
    static WriteOutcome storedOutcome(const QAny &sent);
    bool checkNumberEdit(QLineEdit *edit);
    // The choices "F3 V pregled" waits for, by their labels.
    QStringList missingChoices() const;
    // The code lists whose register id has no text in the station's list: field and id.
    QStringList unknownRegisterIds() const;
    void enableButtons(bool on);
    void enableByStatus(QAny rec);
    static QPoint screenCenterPos(int width, int height);
    // Runs a picker; when it is accepted, its choice goes into the two labels.
    bool pickCode(DialogCodeList *picker, QLabel *idLabel, QLabel *textLabel);

    bool takeTypedIdentity(const QAny &rec);
    void mrvlIdsToDoc(QAny rec);
    void showEmissionControl(const QAny &doc);
    void showFirstRegistration(const QAny &rec);
    void writeFirstRegistration();
    void writeCodeLists();
    void writeTstCfg();
    // The station's distinct item groups as rows of SLED; Null when they could not be read.
    static QAny stationGroups();
    static void setSledList(QAny rec, const QAny &groups);
    // False when the typed registration is refused (empty or too long); the field says why.
    bool changeRegistration();
    bool isSameVehicle(const QAny &rec) const;
    QString refusedRegistration(const QAny &rec);
    void showTypedRegistration(const QString &typed, bool refused);
    bool firstRegistrationValid();
    // The banner says why the typed date is refused; only the newest such message stays.
    void sayFirstRegistrationRefused(const QString &why);

    // Test configuration and emission options.
    void on_toolButtonKonfDEF_clicked();
    void setTests(bool brk, bool brkMan, bool ligMan, bool exh, bool lig);
    void tstCfgToForm(QAny rec);
    void setLaneFromCategory(QAny rec);
    void updateExhSeparator();
    bool isDieselChoice() const;

    // Into the lane: the record for a slot and its write; false after a refusal or failure,
    // which the banner explains.
    bool putIntoLane(const QString &user);
    QAny slotRecord(int slot, const QString &user, const QAny &groups, bool withMainInspector,
                    int code);

    Ui::FormDocuEdit *ui;
    QScrollArea *scrolled = nullptr;
    QList<std::pair<QGridLayout *, FormGridPlace>> formPlaces;
    bool arranged = false;
    bool scrollBarFitDue = false;
    bool wideForm = false;
    QAny veh;
    // The Euro 6 rules read when the record was shown: the Euro 6 box follows the edits without
    // a read at every key.
    QAny euro6Rules;
    bool mrvlMode;
    bool hasRecord = false;
    bool inputValid = false;
    bool hideMrvlOnExit = false;
    QString dateRefusalOnBanner;
    // The banner's line that the form's data are saved, while it stands.
    QString savedOnBanner;
    bool showingRecord = false;
    // A registration change sent and not yet seen in a stored record.
    QString sentRegno;
};
