#include "dialoginspector.h"

#include "admin/adminright.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "overreadwrite.h"
#include "security/passwordhash.h"
#include "security/storedpassword.h"
#include "ui_dialoginspector.h"
#include "util.h"
#include "widgets/fieldcheck.h"
#include "widgets/unsavedquestion.h"
#include "writeoutcome.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QPointer>
#include <QSettings>

namespace {

const char InspectorTable[] = "orxL.inspector";
// The IDs New claims in turn while other workstations take them.
const int NewInspectorClaims = 3;
const char InspectorSettingsGroup[] = "INSPECTOR";
const int ShortestInspectorPassword = 3;

bool mayEditInspectors()
{
    return currentUser().hasAdminRights() || currentUser().inspectorAdmin;
}

// The value to store for a box shown ticked when the stored value is above 0: the stored one
// while the box still shows it, else 1 or 0.
qint64 flagValue(bool checked, qint64 stored)
{
    return checked == (stored > 0) ? stored : qint64(checked ? 1 : 0);
}

} // namespace

DialogInspector::DialogInspector(QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogInspector), m_granted(mayEditInspectors())
{
    Q_INIT_RESOURCE(admin);
    ui->setupUi(this);
    ui->toolButtonUPD->setEnabled(false);
    ui->toolButtonDEL->setEnabled(false);
    if (!requireRight(this, m_granted))
        return;
    for (QLineEdit *edit : { ui->lineEditFname, ui->lineEditLname }) {
        FieldCheck::refuseLongerThanLimit(edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    }
    for (QLineEdit *edit : { ui->lineEditPass, ui->lineEditPass2 })
        connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    for (QCheckBox *box : { ui->checkBoxAct, ui->checkBoxAdmin })
        connect(box, &QCheckBox::clicked, this, [this] { m_edited = true; });
    restoreSettings();
    refTable();
}

void DialogInspector::reject()
{
    if (mayCloseWithEdits(this, m_edited && m_selectedId > 0, [this] { return save(); }))
        QDialog::reject();
}

DialogInspector::~DialogInspector()
{
    if (m_granted)
        saveSettings();
    delete ui;
}

void DialogInspector::on_tableWidget_cellClicked(int row, int /*column*/)
{
    if (row < 0 || row >= ui->tableWidget->rowCount() || !ui->tableWidget->item(row, 0))
        return;
    const qint64 id = ui->tableWidget->item(row, 0)->text().toLongLong();
    // The password as stored is kept, never shown: a new one is written over it.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select FNAME, LNAME, STATUS, ADMIN, PASS from orxL.inspector where ID=?"),
        { id });
    clearEdits();
    m_edited = false;
    if (rows.type() != QAny::List || rows.size() == 0) {
        showRowUnread(rows.type() != QAny::List);
        return;
    }
    const QAny inspector = rows.value(0);
    m_selectedId = id;
    m_read = ReadRow { QLatin1String(InspectorTable), { { QStringLiteral("ID"), id } }, {} };
    for (const char *column : { "FNAME", "LNAME", "STATUS", "ADMIN", "PASS" })
        m_read.values.insert(QLatin1String(column),
                             inspector.value(QLatin1String(column)).toVariant());
    m_storedStatus = inspector.value(QStringLiteral("STATUS")).toLongLong();
    m_storedAdmin = inspector.value(QStringLiteral("ADMIN")).toLongLong();
    ui->lineEditFname->setText(inspector.value(QStringLiteral("FNAME")).toString());
    ui->lineEditLname->setText(inspector.value(QStringLiteral("LNAME")).toString());
    ui->checkBoxAct->setChecked(m_storedStatus > 0);
    ui->checkBoxAdmin->setChecked(m_storedAdmin > 0);
    setEditsEnabled(true);
    ui->toolButtonUPD->setEnabled(true);
    ui->toolButtonDEL->setEnabled(true);
}

// No row is selected: the fields show nothing and take nothing, so that Save cannot store them
// over the row. A row gone meanwhile leaves the list, read again.
void DialogInspector::showRowUnread(bool readFailed)
{
    m_selectedId = 0;
    setEditsEnabled(false);
    ui->toolButtonUPD->setEnabled(false);
    ui->toolButtonDEL->setEnabled(false);
    if (readFailed)
        showOnBanner(readFailedText(tr("preglednik ni naložen. Izberite ga znova.")), LogError);
    else
        refTable();
}

void DialogInspector::setEditsEnabled(bool enabled)
{
    for (QWidget *edit :
         std::initializer_list<QWidget *> { ui->lineEditFname, ui->lineEditLname, ui->lineEditPass,
                                            ui->lineEditPass2, ui->checkBoxAct, ui->checkBoxAdmin })
        edit->setEnabled(enabled);
}

// The new row's ID is claimed past every ID given so far, so that the row added is known as this
// one's; another workstation's new row under that ID meanwhile makes the claim go on past it.
void DialogInspector::on_toolButtonNew_clicked()
{
    const QVariantMap placeholder { { QStringLiteral("FNAME"), QStringLiteral("N.N.") },
                                    { QStringLiteral("LNAME"), QStringLiteral("N.N.") } };
    OverReadResult result;
    qint64 id = 0;
    for (int claim = 0; claim < NewInspectorClaims; ++claim) {
        const QAny next = dbAccess()->answeredQuery(QStringLiteral(
            "select max(ifnull((select max(ID) from orxL.inspector),0),ifnull((select seq from "
            "orxL.sqlite_sequence where name='inspector'),0))+1 as ID"));
        if (next.type() != QAny::List) {
            showOnBanner(readFailedText(tr("preglednik ni dodan.")), LogError);
            return;
        }
        id = next.value(0).value(QStringLiteral("ID")).toLongLong();
        const ReadRow absent {
            QLatin1String(InspectorTable), { { QStringLiteral("ID"), id } }, {}, false
        };
        result = writeOverRead(absent, placeholder);
        if (!result.changedElsewhere)
            break;
    }
    if (result.outcome != WriteOutcome::Stored)
        showOnBanner(
            overReadText(result, tr("Preglednik"), tr("Preglednika ni bilo mogoče dodati!")),
            LogError);
    refTable();
    // An inspector administrator's list holds only the own row: that row stays selected.
    if (!(result.outcome == WriteOutcome::Stored && selectInspector(id))
        && currentUser().inspectorAdmin)
        selectInspector(currentUser().id);
}

bool DialogInspector::selectInspector(qint64 id)
{
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        const QTableWidgetItem *item = ui->tableWidget->item(row, 0);
        if (!item || item->text().toLongLong() != id)
            continue;
        ui->tableWidget->setCurrentCell(row, qMax(0, ui->tableWidget->currentColumn()));
        on_tableWidget_cellClicked(row, 0);
        return true;
    }
    return false;
}

// Over the row as read: a row another workstation changed since is not deleted, and is shown as
// stored.
void DialogInspector::on_toolButtonDEL_clicked()
{
    if (m_selectedId < 1)
        return;
    const qint64 id = m_selectedId;
    const OverReadResult result = deleteOverRead(m_read);
    if (result.outcome != WriteOutcome::Stored)
        showOnBanner(
            overReadText(result, tr("Preglednik"), tr("Preglednika ni bilo mogoče izbrisati!")),
            LogError);
    refTable();
    if (result.outcome != WriteOutcome::Stored)
        selectInspector(id);
}

void DialogInspector::on_toolButtonUPD_clicked()
{
    save();
}

bool DialogInspector::namesAccepted()
{
    bool accepted = true;
    for (QLineEdit *edit : { ui->lineEditFname, ui->lineEditLname })
        accepted = FieldCheck::mark(edit, FieldCheck::lengthRefusal(edit)) && accepted;
    if (!accepted)
        showOnBanner(tr("Preglednik ni shranjen: popravite označena polja."), LogAppMsg);
    return accepted;
}

// Only what was changed here is written, each over the value read: another workstation's
// change of the inspector meanwhile refuses the Save, and the row is shown as stored.
bool DialogInspector::save()
{
    if (m_selectedId < 1 || !namesAccepted() || !acceptablePassword())
        return false;
    const std::optional<QVariantMap> edited = editedValues();
    if (!edited)
        return false;
    const OverReadResult result = writeOverRead(m_read, *edited);
    if (result.outcome != WriteOutcome::Stored)
        showOnBanner(
            overReadText(result, tr("Preglednik"), tr("Preglednika ni bilo mogoče shraniti!")),
            LogError);
    if (result.outcome != WriteOutcome::Stored && !result.changedElsewhere)
        return false;
    const int row = ui->tableWidget->currentRow();
    const int column = ui->tableWidget->currentColumn();
    refTable();
    ui->tableWidget->setCurrentCell(row, column);
    on_tableWidget_cellClicked(row, column);
    return result.outcome == WriteOutcome::Stored;
}

// An empty pair of fields leaves the password as it is; else both must agree, with at least
// three characters, and the note under them says what is wrong.
void DialogInspector::on_lineEditPass_textChanged(QString /*arg1*/)
{
    const QString pass = ui->lineEditPass->text();
    const QString pass2 = ui->lineEditPass2->text();
    if (pass.isEmpty() && pass2.isEmpty()) {
        setErrorStyle(ui->lineEditPass, false);
        ui->labelPassNote->clear();
        ui->toolButtonUPD->setEnabled(m_selectedId > 0);
        return;
    }
    const QString refusal = StoredPassword::pairRefusal(pass, pass2, ShortestInspectorPassword);
    setErrorStyle(ui->lineEditPass, !refusal.isEmpty());
    ui->labelPassNote->setText(refusal);
    ui->toolButtonUPD->setEnabled(refusal.isEmpty() && m_selectedId > 0);
}

void DialogInspector::on_lineEditPass2_textChanged(QString arg1)
{
    on_lineEditPass_textChanged(arg1);
}

void DialogInspector::refTable()
{
    QString sql = QStringLiteral("select ID, FNAME, LNAME, STATUS, ADMIN from orxL.inspector");
    QVariantList values;
    if (currentUser().inspectorAdmin) {
        sql += QStringLiteral(" where ID=?");
        values << currentUser().id;
    }
    sql += QStringLiteral(" order by ID");
    const QAny rows = dbAccess()->answeredQuery(sql, values);
    clearTable(ui->tableWidget);
    if (rows.type() != QAny::List)
        showOnBanner(readFailedText(tr("seznam preglednikov ni prebran.")), LogError);
    qanyToTable(rows, ui->tableWidget,
                { QStringLiteral("ID"), QStringLiteral("FNAME"), QStringLiteral("LNAME"),
                  QStringLiteral("STATUS"), QStringLiteral("ADMIN") });
    showCodeWords(ui->tableWidget, QStringLiteral("STATUS"), CodeList::InspectorActive);
    showCodeWords(ui->tableWidget, QStringLiteral("ADMIN"), CodeList::YesNo);
    ui->tableWidget->resizeColumnsToContents();
    m_selectedId = 0;
    clearEdits();
    ui->toolButtonUPD->setEnabled(false);
    ui->toolButtonDEL->setEnabled(false);
}

void DialogInspector::clearEdits()
{
    const QSignalBlocker blockPass(ui->lineEditPass);
    const QSignalBlocker blockPass2(ui->lineEditPass2);
    ui->lineEditFname->clear();
    ui->lineEditLname->clear();
    ui->lineEditPass->clear();
    ui->lineEditPass2->clear();
    setErrorStyle(ui->lineEditPass, false);
    ui->labelPassNote->clear();
    ui->checkBoxAct->setChecked(false);
    ui->checkBoxAdmin->setChecked(false);
    m_storedStatus = 0;
    m_storedAdmin = 0;
}

// The dialog's fields as they are to be stored: a password left empty stays as it is, a new one
// is stored hashed; nothing when it could not be hashed.
std::optional<QVariantMap> DialogInspector::editedValues()
{
    QVariantMap values {
        { QStringLiteral("FNAME"), ui->lineEditFname->text() },
        { QStringLiteral("LNAME"), ui->lineEditLname->text() },
        { QStringLiteral("STATUS"), flagValue(ui->checkBoxAct->isChecked(), m_storedStatus) },
        { QStringLiteral("ADMIN"), flagValue(ui->checkBoxAdmin->isChecked(), m_storedAdmin) }
    };
    const QString pass = ui->lineEditPass->text();
    if (pass.isEmpty())
        return values;
    const QString hash = PasswordHash::make(pass, PasswordHash::Use::InTurn);
    if (hash.isEmpty()) {
        showOnBanner(tr("Gesla ni bilo mogoče shraniti!"), LogError);
        return std::nullopt;
    }
    values.insert(QStringLiteral("PASS"), hash);
    return values;
}

// A password that would log in as someone else, or is an administrator's, is refused without
// saying whose; each check counts as a try of those accounts.
bool DialogInspector::acceptablePassword()
{
    const QString pass = ui->lineEditPass->text();
    if (pass.isEmpty())
        return true;
    const StoredPassword::NewPasswordComparison comparison
        = StoredPassword::readNewInspectorPasswordComparison(m_selectedId);
    const StoredPassword::NewPasswordCheck check
        = comparison.refusal ? *comparison.refusal : judgedWhileServing(pass, comparison);
    QString refusal;
    switch (check.verdict) {
    case StoredPassword::NewPassword::Free:
        return true;
    case StoredPassword::NewPassword::Taken:
        refusal = tr("Tega gesla ni mogoče uporabiti: izberite drugo!");
        break;
    case StoredPassword::NewPassword::Waiting:
        refusal = tr("Geslo ni preverjeno: po zavrnjenem geslu počakajte še %1 s in shranite "
                     "znova.")
                      .arg(qMax(1, (check.waitMs + 999) / 1000));
        break;
    case StoredPassword::NewPassword::Unread:
        refusal = readFailedText(tr("geslo ni preverjeno, preglednik ni shranjen."));
        break;
    }
    setErrorStyle(ui->lineEditPass, true);
    showOnBanner(refusal, LogError);
    return false;
}

// The hashes are made on the checker's thread; the window serves meanwhile, its controls off
// until the answer, as the note under the password says.
StoredPassword::NewPasswordCheck
DialogInspector::judgedWhileServing(const QString &password,
                                    const StoredPassword::NewPasswordComparison &comparison)
{
    StoredPassword::NewPasswordCheck check { StoredPassword::NewPassword::Unread, 0 };
    const int ticket = ++m_ticket;
    QEventLoop wait;
    connect(&m_checker, &PasswordChecker::newPasswordChecked, &wait,
            [&](int answered, const StoredPassword::NewPasswordCheck &judged) {
                if (answered != ticket)
                    return;
                check = judged;
                wait.quit();
            });
    ui->labelPassNote->setText(tr("Geslo se preverja …"));
    const QPointer<QWidget> focused = focusWidget();
    setEnabled(false);
    m_checker.checkNewInspectorPassword(ticket, password, comparison);
    wait.exec();
    setEnabled(true);
    if (focused)
        focused->setFocus();
    ui->labelPassNote->clear();
    return check;
}

void DialogInspector::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    restoreGeometry(settings
                        .value(QLatin1String(InspectorSettingsGroup) + QStringLiteral("/geometry"),
                               saveGeometry())
                        .toByteArray());
}

void DialogInspector::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QLatin1String(InspectorSettingsGroup) + QStringLiteral("/geometry"),
                      saveGeometry());
}
