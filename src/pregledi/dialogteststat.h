#pragma once

#include "qany.h"
#include "record/visrecord.h"
#include "utilveh.h"

#include <QDialog>

#include <optional>

class FormEval;
class FormShowVideo;
class FormSled;
class QCloseEvent;
class QLabel;
class QTimer;

namespace Ui {
class DialogTestStat;
}

// The state dialog of one vehicle in a lane slot: reads and evaluates the slot's row, shows the
// evaluation and the inspectors, and closes, sends, prints, saves, deletes, retests or moves
// the inspection.
class DialogTestStat : public QDialog
{
    Q_OBJECT

public:
    // regno: the vehicle the caller shows in the slot, the one the dialog is opened for; without
    // it the first read takes the vehicle the slot holds.
    DialogTestStat(QWidget *parent, int id, int status, const QString &regno = QString());
    ~DialogTestStat() override;
    // The layout's least size with the height its wrapped message lines need at this width.
    QSize minimumSizeHint() const override;

    int slotId() const { return id; }
    // The dialog's evaluated record; Null when the slot could not be read.
    QAny vehicle() const { return veh; }

    static void parseVeh(QAny veh);
    // "m:s" (or "h:m:s" past an hour) and the style for the seconds since the start.
    static QPair<QString, QString> elapsedTimeLook(qint64 seconds, int minTestTime);

    bool havePict();
    bool endTest();
    bool sendMrvl();
    bool setRecType(int t);
    bool printVeh();
    bool saveVeh();
    bool saveTmpVeh(int id);
    bool clearSlot(int id);
    int getVer();

signals:
    void pAct();
    void pActBlock(bool b);
    void SysMsg(QString m, int t);

public slots:
    void onLoadPict();
    void onRefTime();
    void on_pushButtonDel_clicked();
    void on_pushButtonEnd_clicked();
    void on_pushButtonReTest_clicked();
    void on_pushButtonSave_clicked();
    void on_pushButtonPrint_clicked();
    void on_pushButtonMrvl_clicked();
    void onSledStatus(bool b, QAny v);
    void on_toolButtonLineChg_clicked();
    void on_toolButtonCam_clicked();
    void on_toolButtonXml_clicked();
    void on_pushButtonClose_clicked();
    // Escape and the window's close button: inspectors chosen and not saved are not dropped
    // unasked.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void showStatus(int failedBefore);
    void showUnread();
    void showNoVerdict(const QString &title);
    // The evaluation's verdict, stages, findings and remarks into the dialog's record.
    void takeEvaluation(const QAny &evaluated);
    bool holdsOpenedVehicle(const QAny &row) const;
    // True, and said on the banner, when the record or what judges it was not read.
    bool refusedUnread();
    void repairTestConfig();
    void showWarnings();
    void setButtons();
    void setUnavailable();
    void addStoreHint();
    // The area above the buttons that holds the lines that come and go.
    void addMessageArea();
    // A bold line across the dialog above its buttons, in the area given, hidden until it has
    // something to say.
    QLabel *addMessageLine(QWidget *area, const QString &name, const QString &style);
    // The line under the others: the register's answer, or what the banner under the dialog
    // said last.
    void showAnswer(const QString &text, const QString &style);
    // A banner message on the answer line, red for a failure.
    void showMessage(const QString &text, int type);
    // The answer line says that a write was refused ("… nič ni zapisano").
    bool refusedWriteShown() const;
    // End closed the inspection: every refusal on the answer line is answered, the line emptied.
    void clearRefusal();
    // A save that landed answers a refused write on the answer line: the line is emptied.
    void clearRefusedWrite();
    // Why End is refused, while the inspection is open.
    void showEndRefusal();
    void addPicturePanel();
    void keepPicturePlace();
    void saveSettings();
    void restoreSettings();
    void fitMinimumSize();
    void message(const QString &text, int type);
    bool closingConfirmed();
    bool deleteConfirmed();
    // readFailedText(notDone) when a read since failedBefore got no answer, else otherwise.
    QString causeOr(int failedBefore, const QString &otherwise, const QString &notDone) const;
    // A step of an action was refused: when the slot no longer holds the version read (another
    // workstation wrote, stored, deleted or reopened it) that is said and the dialog reads again;
    // after a failed read since failedBefore, readFailedText(notDone); else refused.
    void tellRefusal(int failedBefore, const QString &refused, const QString &notDone);
    bool removeCopiesFromGroup(bool secondGroup);
    // The steps after a successful send: the acceptance marked, then with the chain print and
    // save.
    void afterSendChain(bool chain);
    // The register's acceptance stored on the record it accepted as that record is now; false
    // when it was not, which is said, and tried again before the next send, print or store.
    bool markSentToRegister();
    bool storeAcceptance();
    // The accepted record left the slot: the acceptance goes on its copy, or on the same
    // inspection returned to inspection elsewhere (the slot holds its registration and report
    // number); else the user is told that the register holds it and why it is not marked.
    bool storeAcceptanceOffLane(const SlotVehicle &vehicle);
    // Marks the slot's row when it holds the accepted inspection returned to inspection;
    // nullopt when it does not hold it.
    std::optional<WriteOutcome> markReturnedInspection(const SlotVehicle &vehicle);
    // After the dialog's own write over readVer: it holds the version that write made, or
    // reads the record again when another workstation wrote as well.
    void followOwnWrite(qint64 readVer);
    // The slot's report number (claimed now when it has none) into record and the dialog's own.
    bool takeReportNumber(QAny record);
    // The evaluation's findings added to the slot's visual record, over the version read.
    bool storeEvaluationFindings();
    // True for a write that landed, which raises the version the dialog holds; a write refused
    // over a changed record or another inspection in the slot, or one whose outcome is not known,
    // makes the dialog read again.
    bool wroteOverRead(LaneWrite write);
    // Says on the banner how a lane write that did not land ended (what: its subject).
    void tellOutcome(LaneWrite write, const QString &what, const QString &notStored);
    void rereadRecord();
    // The inspectors panel found the record changed: it is read again, and a refused save says
    // so; the panel keeps what the user entered only while the inspectors stored are those it
    // was read with.
    void followPanelOverChange();
    // The inspectors panel saves through the lane over the version it read: the dialog then
    // holds the version that save made, and only that one.
    void followOwnPanelSave(qint64 saved);
    // When the record is read again after it was found changed: at once, or once a press of
    // the inspectors panel, which reading again replaces, has returned.
    enum class ReadAgain { Now, AfterPress };
    // The slot holds the vehicle in the version the dialog read (else said, and read again).
    bool rowIsAsRead(const QAny &row, ReadAgain readAgain = ReadAgain::Now);
    // The same, read now; notDone is said when the read fails.
    bool slotAsRead(const QString &notDone, ReadAgain readAgain = ReadAgain::Now);
    // The clock of an open inspection, shown and running only while the record is open.
    void showClock();
    // The slot's row as stored now, unpacked, for a paper, a send or the archive: the version
    // the dialog read, closed, and closed over the figures it holds. Null otherwise, said on the
    // dialog (notDone after a failed read, notClosed for an open inspection).
    QAny storedClosedRow(const QString &notDone, const QString &notClosed);
    void onLanePoll(QAny vehicles);
    // Asked before a record the register has accepted goes again.
    bool sendAgainConfirmed();
    void showRegisterAnswer(const QString &answer, bool accepted);
    // Empties the slot only while it holds this vehicle.
    bool clearSlotHoldingVehicle(int slot);
    // The vehicle the dialog was opened for, in its slot.
    SlotVehicle openedVehicle() const;
    // The same vehicle named in another slot (a copy, or the slot it moves to).
    SlotVehicle openedVehicleIn(int slot) const;

    Ui::DialogTestStat *ui;
    int id;
    int evalStatus;
    int testStatus;
    int minTestTime = 10;
    QAny veh;
    bool isAdmin = false;
    bool pictPanelOn = false;
    bool pictNeeded = false;
    // The record, or what the evaluation reads, could not be read: no verdict, no action.
    bool evalIncomplete = false;
    QString unjudgedStage;
    // The registration the dialog follows: the one it was opened for, or that of the first read
    // that found a vehicle.
    QString openedRegno;
    // Why the slot shows no vehicle: free at opening, or the vehicle gone since.
    QString vacancy;
    // Closed, but its figures give another verdict now: to be closed again.
    bool figuresChanged = false;
    // The findings an evaluation derived that the record held as read.
    QList<VisFinding> storedEvaluation;
    // The inspectors the record names as stored (FormSled::inspectorsOf), as read or as the
    // dialog's own writes left them: the unsaved entries of the panel go only over these.
    QStringList storedInspectors;
    // Reading again: what the read says goes to the banner, not over the dialog's line.
    bool rereading = false;
    FormSled *formSled = nullptr;
    FormEval *formEval = nullptr;
    QTimer *clock = nullptr;
    QWidget *messageArea = nullptr;
    // The slot in the message area that the refusal of End and the hint after it share.
    QWidget *stateLines = nullptr;
    // One of the dialog's actions runs: what the banner says meanwhile is its answer.
    bool acting = false;
    // The answer line holds a failure or a refused write.
    bool refusalShown = false;
    QLabel *storeHint = nullptr;
    QLabel *endRefusal = nullptr;
    FormShowVideo *formPict = nullptr;
    // The time of the register's acceptance while its mark is not stored, and the record it
    // accepted: its vehicle in the slot and its report number.
    QString unstoredAcceptance;
    SlotVehicle acceptedVehicle;
    QString acceptedReport;
};
