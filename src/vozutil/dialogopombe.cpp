/*
 * Shows the stored remark texts in a table, hands the clicked one back and adds a typed one to the
 * list. A click on a row and a plain close both end in reject(), which asks about a typed text
 * before the dialog goes, so a caller has to judge by getOpomba() and not by the dialog's result.
 * The save button and that question share saveTyped(), which counts the copies around its insert
 * and remembers an unsettled one for the next try.
 */
#include "dialogopombe.h"

#include "db.h"
#include "widgets/fieldcheck.h"
#include "formsysmsg.h"
#include "globals.h"
#include "ui_dialogopombe.h"
#include "widgets/unsavedquestion.h"
#include "util.h"
#include "writeoutcome.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

DialogOpombe::DialogOpombe(QWidget *parent) : QDialog(parent), ui(new Ui::DialogOpombe)
{
    Q_INIT_RESOURCE(vutil);
    ui->setupUi(this);
    FieldCheck::limitLength(ui->lineEdit, FieldCheck::TypedText::Remark);
    // textEdited comes from the user's typing but not from setText(), so a text set by code raises
    // no question on closing.
    connect(ui->lineEdit, &QLineEdit::textEdited, this, [this] { typedUnsaved = true; });
    refTable();
    setMinimumSize(800, 600);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, minimumSize(),
                                    QGuiApplication::primaryScreen()->availableGeometry()));
}

DialogOpombe::~DialogOpombe()
{
    delete ui;
}

QString DialogOpombe::getOpomba() const
{
    return picked;
}

void DialogOpombe::on_tableWidgetRemList_cellClicked(int row, int /*column*/)
{
    const QTableWidgetItem *item = ui->tableWidgetRemList->item(row, 0);
    picked = item ? item->text() : QString();
    reject();
}

// A typed remark not yet added to the list is asked about before the dialog closes.
void DialogOpombe::reject()
{
    const bool edited = typedUnsaved && !ui->lineEdit->text().isEmpty();
    if (mayCloseWithEdits(this, edited, [this] { return saveTyped(); })) {
        QDialog::reject();
        return;
    }
    // The dialog stays open, so the row picked before the refused close is dropped; a later close
    // without a click then returns an empty text.
    picked.clear();
}

void DialogOpombe::on_toolButtonSave_clicked()
{
    saveTyped();
}

bool DialogOpombe::saveTyped()
{
    const QString typed = ui->lineEdit->text();
    if (typed.isEmpty())
        return true;
    // The copies held before and after the write tell a lost reply from a refused write.
    const auto copies = [&typed]() -> std::optional<qint64> {
        const QAny rows = dbAccess()->answeredQuery(
            QStringLiteral("select count(*) as N from orxL.vlist where vtyp='REMARK' and vtext=?"),
            { typed });
        if (rows.type() != QAny::List)
            return std::nullopt;
        return rows.value(0).value(QStringLiteral("N")).toLongLong();
    };
    // Without this count a lost reply could not be settled, so nothing is inserted when it cannot
    // be read.
    const std::optional<qint64> held = copies();
    if (!held) {
        showOnBanner(readFailedText(tr("opomba ni shranjena.")), LogAppMsg);
        return false;
    }
    WriteOutcome outcome = WriteOutcome::Stored;
    const bool retry = typed == unsettledText;
    // With 2 copies before an unsettled try, a count of 3 now means that try did arrive and the
    // insert is skipped; a count of 2 inserts again and still compares with 2.
    if (!retry || *held <= unsettledCopiesBefore) {
        const qint64 before = retry ? unsettledCopiesBefore : *held;
        const bool answered = dbAccess()->exec(
            QStringLiteral("insert into orxL.vlist (vtext,vtyp) values (?,'REMARK')"), { typed });
        outcome = settleUnconditionalWrite(answered, [&] {
            const std::optional<qint64> after = copies();
            if (!after)
                return HeldAnswer::Unread;
            return *after > before ? HeldAnswer::Held : HeldAnswer::NotHeld;
        });
        unsettledText = outcome == WriteOutcome::NotKnown ? typed : QString();
        unsettledCopiesBefore = before;
    } else {
        unsettledText.clear();
    }
    const bool stored = outcome == WriteOutcome::Stored;
    if (!stored)
        showOnBanner(writeOutcomeText(outcome, tr("Opomba"), tr("Opombe ni bilo mogoče shraniti!")),
                     LogAppMsg);
    typedUnsaved = typedUnsaved && !stored;
    refTable();
    return stored;
}

void DialogOpombe::refTable()
{
    const QAny rows = dbAccess()
                          ->answeredQuery(QStringLiteral(
                              "select id,vtext from orxL.vlist where vtyp='REMARK' order by id"))
                          .clone();
    // After a failed read the rows shown before stay in the table.
    if (rows.type() != QAny::List) {
        showOnBanner(readFailedText(tr("seznam opomb ni osvežen.")), LogError);
        return;
    }
    // NUM is the place in id order, not the id: the third row shows 003 even when its id is 17.
    for (int i = 0; i < rows.size(); ++i)
        rows.value(i).insert(QStringLiteral("NUM"), QAny(QString::asprintf("%03d", i + 1)));
    QTableWidget *table = ui->tableWidgetRemList;
    qanyToTable(rows, table, { QStringLiteral("VTEXT"), QStringLiteral("NUM") });
    setColumnBold(table, 0);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Spisek Opomb")));
    table->resizeColumnToContents(0);
    table->resizeRowsToContents();
}
