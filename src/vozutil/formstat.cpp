/*
 * Builds a statistics table with one count query per number and fills the table only when every
 * answer has come. A count takes the filter's condition, finds the categories under it and makes
 * one row for each plus a total. Each row runs the same fixed list of conditions, matched to the
 * column headers by position. A failed query anywhere makes the whole result Null, which leaves
 * the table empty and its export disabled. Showing the page again recounts when the base class
 * reports a changed table.
 */
#include "formstat.h"
#include "ui_formstat.h"

#include "dialogcmdstat.h"
#include "dialoglogin.h"
#include "formdateperiod.h"
#include "formvehfilter.h"
#include "globals.h"
#include "print/dialogtblexport.h"
#include "util.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "writeoutcome.h"

#include <QSettings>
#include <QTimer>

namespace {

// One flag for the whole process, not per page object; it is never reset.
bool statShownBefore = false;

const int StatTreeItems = 20;

// The condition of each count column behind "repno<>''", in column order after "Vozila".
const char *const CountConditions[] = {
    "",
    " and status='2'",
    " and status='3'",
    " and status='4'",
    " and status='5'",
    " and status>'2' and brkstat<>'2'",
    " and status>'2' and exhstat<>'2'",
    " and status>'2' and lightsstat<>'2'",
    " and status>'2' and visstat<>'2'",
};

} // namespace

FormStat::FormStat(QWidget *parent) : RecordPage(parent), ui(new Ui::FormStat)
{
    // Resources linked in from a static library are not registered by themselves; this call makes
    // sure they are.
    Q_INIT_RESOURCE(records);
    ui->setupUi(this);
    setUpFrame(ui->tableWidget, ui->tabWidget, ui->verticalLayoutPeriod, ui->verticalLayoutFilter);
    ui->treeWidget->setHeaderLabel(tr("Potek dogodkov"));

    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMSTAT"));
    restoreGeometry(
        settings.value(QStringLiteral("geometry"), ui->tabWidget->saveGeometry()).toByteArray());
    // With nothing stored yet the state is an empty array, which restoreState refuses, so the
    // splitter keeps its designed sizes.
    ui->splitter->restoreState(settings.value(QStringLiteral("splitterSizes")).toByteArray());

    ui->tabWidget->setTabIcon(ui->tabWidget->indexOf(ui->tab),
                              QIcon(QStringLiteral(":/vutil/res/Table.ico")));
    ui->tabWidget->setCurrentWidget(ui->tabPeriod);
    // Without a login dialog the tab goes too. removeTab does not delete the page, so the widgets
    // on it stay valid for later calls.
    if (!loginDialog() || !loginDialog()->isSuperAdmin())
        ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->tab));
    keepPlaceWhenHidden(ui->progressBar);
    ui->progressBar->hide();
    ui->splitter->setCollapsible(0, false);
    ui->splitter->setCollapsible(1, false);
    periodFilter->setThisMonth();
    onFiltChg();
}

FormStat::~FormStat()
{
    // The state is read through ui, so it must be stored before ui is deleted.
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMSTAT"));
    settings.setValue(QStringLiteral("splitterSizes"), ui->splitter->saveState());
    settings.setValue(QStringLiteral("geometry"), ui->tabWidget->saveGeometry());
    delete ui;
}

const QStringList &FormStat::columnHeaders()
{
    // These texts are also the keys countRow inserts under, and entry i belongs to
    // CountConditions[i - 1]; a column added, removed or moved must change both lists.
    static const QStringList headers {
        QStringLiteral("Vozila"),    QStringLiteral("Vsa"),
        QStringLiteral("Brezhibna"), QStringLiteral("Pomanjkljiva"),
        QStringLiteral("Zavrnjena"), QString::fromUtf8("Kritična"),
        QStringLiteral("Zavore"),    QStringLiteral("Plini"),
        QString::fromUtf8("Luči"),   QString::fromUtf8("Optični pregled")
    };
    return headers;
}

QString FormStat::categoryPattern(QString name)
{
    // The second letter is tried only when the first is absent, and all occurrences of the letter
    // found are replaced: "ČŠ" becomes "%Š", while "Češ" becomes "%e%" because each case is
    // handled by its own call.
    const auto replaceFirstFound = [&name](const QString &first, const QString &second) {
        if (name.contains(first))
            name.replace(first, QStringLiteral("%"));
        else if (name.contains(second))
            name.replace(second, QStringLiteral("%"));
    };
    replaceFirstFound(QString::fromUtf8("Č"), QString::fromUtf8("Š"));
    replaceFirstFound(QString::fromUtf8("č"), QString::fromUtf8("š"));
    return name;
}

void FormStat::showForm()
{
    const bool expStat
        = loginDialog() && (loginDialog()->hasAdminRights() || loginDialog()->isInspectorAdmin());
    ui->toolButtonExpStat->setVisible(expStat);
    if (!statShownBefore) {
        // The lists are filled from the event loop, so this call returns and the page can appear
        // first.
        QTimer::singleShot(30, this, &FormStat::onShowStat);
        statShownBefore = true;
        periodFilter->followHostWidth(width());
        onFiltChg();
    }
    // Inspections stored while the page was away are counted at once.
    if (shownTableChanged())
        on_pushButtonStat_clicked();
    show();
}

void FormStat::onShowStat()
{
    vehFilter->fillLists();
}

void FormStat::on_pushButtonRef_clicked()
{
    emit pAct();
    on_pushButtonStat_clicked();
}

void FormStat::on_tableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(row)
    Q_UNUSED(column)
    emit pAct();
}

QAny FormStat::countRow(const QString &name, const QString &where)
{
    const QStringList &headers = columnHeaders();
    QAny row(QAny::Hash);
    row.insert(headers[0], QAny(name));
    const QString base = where.isEmpty()
        ? QStringLiteral("select count(id) as CNT from orxR.testres where repno<>''")
        : QStringLiteral("select count(id) as CNT from orxR.testres %1 and repno<>''").arg(where);
    // Declared outside the loop because the answer to the last condition is still needed for the
    // tree.
    QAny last;
    for (int i = 1; i < headers.size(); ++i) {
        last = dbAccess()->answeredQuery(base + QLatin1String(CountConditions[i - 1]));
        // A count always answers with exactly one row, so anything else is a failed read and the
        // partly filled row is dropped.
        if (last.type() != QAny::List || last.size() != 1)
            return QAny();
        row.insert(headers[i], last.value(0).value(QStringLiteral("CNT")));
        ui->progressBar->setValue(ui->progressBar->value() + 1);
        processEvents();
    }
    addQAnyToTree(last, ui->treeWidget, QStringLiteral("--"), StatTreeItems);
    return row;
}

QAny FormStat::readCounts(const QString &where)
{
    QString sql = QStringLiteral("select distinct cattegory from orxR.testres ") + where;
    if (ui->checkBoxOrder->isChecked())
        sql += QStringLiteral(" order by cattegory");
    const QAny categories = dbAccess()->answeredQuery(sql);
    if (categories.type() != QAny::List)
        return QAny();
    // One row per category, each with its own condition, and the total.
    const QString prefix = where.isEmpty() ? QStringLiteral("where") : QStringLiteral("and");
    QStringList names;
    QStringList conditions;
    for (int i = 0; i < categories.size(); ++i) {
        names << categories.value(i).value(QStringLiteral("CATTEGORY")).toString();
        // The prefix keeps the SQL valid: an empty filter gives "where CATTEGORY LIKE ...", a
        // filled one "... and CATTEGORY LIKE ...", and countRow can then add its own "and". Both
        // arguments go in with one arg call, so a "%" in the pattern is not taken for a
        // placeholder.
        conditions << where
                + QStringLiteral(" %1 CATTEGORY LIKE %2")
                      .arg(prefix, sqlString(categoryPattern(names.last())));
    }
    // Set before the total is added, so the 10 covers its nine queries: three categories give a
    // maximum of 37 for 36 steps.
    ui->progressBar->setMaximum(10 + 9 * names.size());
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    names << QStringLiteral("SKUPAJ");
    // The total is counted by its own queries under the filter alone, not summed from the rows;
    // with no categories it is the only row.
    conditions << where;

    QAny counts(QAny::List);
    for (int i = 0; i < names.size(); ++i) {
        const QAny row = countRow(names[i], conditions[i]);
        if (row.type() != QAny::Hash)
            return QAny();
        counts.append(row);
    }
    return counts;
}

void FormStat::on_pushButtonStat_clicked()
{
    // Refused dates leave the table already shown untouched.
    if (!periodFilter->datesAccepted())
        return;
    clearTable(ui->tableWidget);
    ui->tableWidget->setColumnCount(columnHeaders().size());
    ui->tableWidget->setHorizontalHeaderLabels(columnHeaders());
    // Taken once, so all rows and columns are counted under the same filter.
    const QString where = filterWhere();
    noteShownTable(QStringLiteral("orxR.testres"));
    const QAny counts = readCounts(where);
    // Hidden here because readCounts can return early with the bar still showing.
    ui->progressBar->hide();
    // Counts that were not all read are not shown, and so not exported either.
    ui->toolButtonExp->setEnabled(counts.type() == QAny::List);
    if (counts.type() != QAny::List) {
        showOnBanner(readFailedText(tr("statistika ni prikazana.")), LogError);
        return;
    }
    qanyToTable(counts, ui->tableWidget, columnHeaders());
    ui->tableWidget->resizeColumnsToContents();
}

void FormStat::on_toolButtonExp_clicked()
{
    DialogTblExport dialog(this, ui->tableWidget, QStringLiteral("Statistika pregledanih vozil"),
                           filterDescription());
    // The two signals must stay paired around the run.
    emit pActBlock(true);
    Prompt::run(dialog);
    emit pActBlock(false);
}

void FormStat::on_toolButtonExpStat_clicked()
{
    // The dialog ends its run itself; it is deleted here, after its run.
    DialogCmdStat dialog(this, periodFilter->dateFrom(), periodFilter->dateTo());
    dialog.setModal(true);
    Prompt::run(dialog);
}
