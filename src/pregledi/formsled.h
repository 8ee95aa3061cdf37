#pragma once

#include "qany.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace Ui {
class FormSled;
}

// The inspectors of one inspection: who inspected each item group, the main inspector and the
// second inspector. Works on its own copy of the record; saves hand it back with code 9, are
// written only over the version of the copy and count as saved only once the slot's row holds
// them.
class FormSled : public QWidget
{
    Q_OBJECT

public:
    FormSled(QWidget *parent, QAny veh);
    ~FormSled() override;

    // Makes the closing user (INSP of the stored record) the main inspector of the copy.
    void setInsp(QAny veh);
    QAny getVeh();
    // Why the assignment does not allow closing (the groups and fields still missing, named);
    // empty when it does. Shown on the panel at every check.
    QString missingText() const;
    // The window holding the panel shows missingText in a place of its own; the panel then
    // does not.
    void leaveMissingTextToHost();
    // The panel holds entries its save has not stored (its save button is on).
    bool hasUnsavedEntries() const;
    // The save button's save; true when the slot's row holds the entries.
    bool saveEntries();
    // The unsaved entries of the panel shown before this one, over this panel's record: the
    // inspectors of the groups both have and the two inspector fields, left to save.
    void takeUnsavedEntries(const FormSled &previous);
    // The retest box of the panel shown before this one, as the user left it: the box is no
    // part of the record, so that a record read again asks for no second save.
    void takeRetestBox(const FormSled &previous);
    // Asked before a press changes the inspectors: true while the record is as the host read
    // it. A false answer is the host's to say and follow; the press then does nothing.
    void setRecordCheck(std::function<bool()> check);
    // The inspectors a record names, as the panel saves them: the closing user (INSP), the main
    // and the second inspector with their name parts, and the panel's group pairs. Equal for two
    // records that name the same inspectors.
    static QStringList inspectorsOf(const QAny &record);

signals:
    void updateVehicle(QAny qa, int tip);
    // The row holds the panel's save, at this version.
    void saveStored(qint64 version);
    // The save found the record changed since the copy was read: nothing of it is written.
    void recordChangedElsewhere();
    void sledStatus(bool ok, QAny qa);
    // The panel's answer to a press: on the banner, and where the window holding the panel
    // shows it.
    void SysMsg(QString m, int t);

public slots:
    void testSled();
    void onCellClicked(int r, int c);
    void on_toolButtonSetInsp2_clicked();
    void on_toolButtonSave_clicked();
    void on_toolButtonSetInsp_clicked();
    void on_toolButtonAll_clicked();
    void on_checkBoxRetest_toggled(bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    // The inspector fields are filled by their buttons: typing into them says so.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool diagnosticsWanted();
    // A press that changes the inspectors does nothing while an administrator is logged in (the
    // panel says so) or the host finds the record no longer as read (the host says so).
    bool editRefused();
    bool recordAsRead() const;
    void fillGroupTable();
    void layOutGroupTable();
    void keepGroupTableWidth();
    void keepNamesWhole();
    void colourInspectors();
    void proposeSecondInspector(const QString &name);
    void setSecondInspectorShown(bool shown);
    QString groupText(int row) const;
    QString inspectorText(int row) const;
    QStringList groupsWithoutInspector() const;
    static QString missingInspector(const QLineEdit *field, const QString &title);
    // A name of another inspector who holds a group; empty when there is none.
    QString otherGroupInspector(const QString &name) const;
    // The second inspector beside main without a login: the one named, the user or another
    // group's; empty when a login has to name him.
    QString secondInspectorBeside(const QString &main, const QString &user) const;
    // The second login of the groups button: the new inspector's name; empty, said on the
    // banner, when the login names nobody, the main inspector or no inspector.
    QString secondLoginName(const QString &mainName);
    void setInspectorField(QLineEdit *field, const QString &name);
    void writeTableIntoCopy();
    // The slot's row as stored, sub-records unpacked: an empty Hash when the slot no longer
    // holds the vehicle, Null when it could not be read.
    QAny storedRow() const;
    // The row holds the inspectors and the first nine group pairs of the copy.
    bool rowHoldsSave(const QAny &row) const;
    void followStoredVersion(const QAny &row, bool held);

    Ui::FormSled *ui;
    QAny veh;
    bool diagnosticsShown = false;
    // In inspection: the panel edits and its check says what is missing.
    bool editable = false;
    bool missingShownHere = true;
    std::function<bool()> recordCheck;
};
