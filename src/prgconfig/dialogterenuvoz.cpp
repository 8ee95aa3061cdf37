/*
 * Lists inspections of the local database, copies them into the main one and deletes local copies
 * that the main one holds. One filter, period plus vehicle, feeds the list, the import and the
 * deletion; the last two first read the main archive and give up when it does not answer. The
 * import runs on the interface thread and lets events through between rows, so m_importing and
 * m_stop carry the state that its own button, the other buttons and closing depend on.
 */
#include "dialogterenuvoz.h"

#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "print/dialogtblexport.h"
#include "ui_dialogterenuvoz.h"
#include "util.h"
#include "vozutil/formdateperiod.h"
#include "vozutil/formvehfilter.h"
#include "vozutil/newestrecords.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"

#include <QCloseEvent>
#include <QSettings>

namespace {

const char ListedColumns[]
    = "ID,REGNO,REPNO,TDATE,STIME,ETIME,STATUS,GC,VIN,MODEL,MAKE,CATTEGORY,PYEAR,COMB,COLOR,INSP,"
      "SBREFF,HBREFF,WEIGHT,MDIFF1,MDIFF2,MDIFF3,MDIFF4,MDIFFHBR,BRKSTAT,CO,LAMBDA,OPAC,TEMP,"
      "EXHSTAT,LIGHTSSTAT,VISSTAT,REMARK";
// The same bound, through m_limit, serves the list, the import and the deletion, so one run
// handles no more records than the list may show.
const int ListLimit = 1000;

// What tells an inspection: its report number, registration and entry time.
QString inspectionKey(const QAny &row)
{
    QStringList parts;
    for (const char *column : { "REPNO", "REGNO", "TDATE" })
        parts << row.value(QLatin1String(column)).toString();
    // The separator keeps the column borders: "12" with "3" and "1" with "23" would otherwise both
    // read "123" and pass for the same inspection.
    return parts.join(QLatin1Char('\n'));
}

} // namespace

DialogTerenUvoz::DialogTerenUvoz(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::DialogTerenUvoz),
      m_period(new FormDatePeriod(this)),
      m_vehicles(new FormVehFilter(this))
{
    Q_INIT_RESOURCE(config);
    Q_INIT_RESOURCE(vutil);
    ui->setupUi(this);
    ui->pushButtonImport->setEnabled(false);
    ui->tabPeriod->layout()->addWidget(m_period);
    ui->tabFilter->layout()->addWidget(m_vehicles);
    // Needs both filter forms, which filterWhere asks, and sets the import button by whether any
    // row was listed.
    on_pushButtonRef_clicked();
    keepPlaceWhenHidden(ui->progressBar);
    // setBusy swaps the caption between "Uvoz" and "Ustavi", so room is kept for the longer one.
    reserveTextWidth(ui->pushButtonImport, tr("Ustavi"));
    ui->progressBar->hide();
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    const QByteArray geometry = settings.value(QStringLiteral("DialogTerenUvoz/geometry")).toByteArray();
    // Nothing is stored until the dialog has been closed once; the form's own size then stands.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

DialogTerenUvoz::~DialogTerenUvoz()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("DialogTerenUvoz/geometry"), saveGeometry());
    delete ui;
}

// The period's condition is handed to the vehicle filter, which returns the where clause used for
// both.
QString DialogTerenUvoz::filterWhere() const
{
    return m_vehicles->getWhere(m_period->getTestWhere());
}

void DialogTerenUvoz::on_pushButtonRef_clicked()
{
    // Disabled before the waiting events are handled, so that a second click cannot start another
    // refresh inside this one.
    ui->pushButtonRef->setEnabled(false);
    processEvents();
    m_limit = ListLimit;
    const QString where = filterWhere();
    const QStringList columns = QString::fromLatin1(ListedColumns).split(QLatin1Char(','));
    const QAny rows = fieldRecords(QLatin1String(ListedColumns), where);
    qanyToTableKeys(rows, ui->tableWidget, columns, columnLabels(columns));
    ui->tableWidget->resizeColumnsToContents();
    // Starts as an empty list, not Null, so that with the count switched off the check below does
    // not take it for a failed read.
    QAny count(QAny::List);
    if (ui->groupBoxCount->isChecked()) {
        // plain query: as above, Null for a failed read
        count = localDb()->query(
            QStringLiteral("select count(id) as CNT from orxR.testres %1 ").arg(where));
        ui->labelCount->setText(
            count.type() == QAny::List
                ? QStringLiteral("%1 od %2")
                      .arg(ui->tableWidget->rowCount())
                      .arg(count.value(0).value(QStringLiteral("CNT")).toString())
                : QString());
    }
    if (rows.type() != QAny::List || count.type() != QAny::List)
        showOnBanner(tr("Vozil terenske baze ni mogoče prebrati."), LogError);
    const bool listed = ui->tableWidget->rowCount() > 0;
    for (QWidget *button : { static_cast<QWidget *>(ui->pushButtonImport),
                             static_cast<QWidget *>(ui->toolButtonDelete),
                             static_cast<QWidget *>(ui->toolButtonExp) })
        button->setEnabled(listed);
    ui->pushButtonRef->setEnabled(true);
}

QAny DialogTerenUvoz::fieldRecords(const QString &columns, const QString &where) const
{
    // plain query: the field file's own query answers Null for a failed read; callers say it
    return readNewestRecords([](const QString &sql) { return localDb()->query(sql); }, columns,
                             QStringLiteral("orxR.testres"), where, m_limit);
}

// Reads the field file again instead of taking the rows of the table widget, with the filter as it
// stands at the click. The columns are those needed to find a row again by ID and to compare it
// with the main archive.
QAny DialogTerenUvoz::candidates() const
{
    return fieldRecords(QStringLiteral("ID,REPNO,REGNO,TDATE"), filterWhere());
}

// One read fills both sets: the import skips by report number alone, the deletion asks for the
// whole key. The read is bounded by the period but not by the vehicle filter; a number used
// outside the period is still caught by the condition inside the insert of copyRow.
bool DialogTerenUvoz::readServerArchive(ServerArchive &archive) const
{
    // Nothing is copied or deleted unless the main database answers for its archive.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select REPNO,REGNO,TDATE from orxR.testres %1")
            .arg(m_period->getTestWhere()));
    if (rows.type() != QAny::List)
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        archive.numbers.insert(rows.value(i).value(QStringLiteral("REPNO")).toString());
        archive.inspections.insert(inspectionKey(rows.value(i)));
    }
    return true;
}

// While an import runs its button stops it; the other buttons and closing wait.
void DialogTerenUvoz::on_pushButtonImport_clicked()
{
    // This click arrives through processEvents inside the loop of importRows. It only raises the
    // flag, so the row at hand is finished and the loop ends before the next one.
    if (m_importing) {
        m_stop = true;
        return;
    }
    // A stop left from an earlier run would end this one before its first row.
    m_stop = false;
    setBusy(true);
    importRows();
    setBusy(false);
}

void DialogTerenUvoz::importRows()
{
    const QAny rows = candidates();
    if (rows.type() != QAny::List) {
        showOnBanner(tr("Vozil terenske baze ni mogoče prebrati; uvoz ni izveden."), LogError);
        return;
    }
    const int total = rows.size();
    ServerArchive archive;
    const QAny mainInfo = dbAccess()->answeredQuery(QStringLiteral("pragma orxR.table_info(testres)"));
    // A table description without columns counts as a failed read, since copyRow takes over only
    // the columns named there.
    if (!readServerArchive(archive) || mainInfo.size() == 0) {
        showOnBanner(tr("Številk zapisnikov na strežniku ni mogoče prebrati; uvoz ni izveden."), LogError);
        return;
    }
    QStringList mainColumns;
    // In upper case, because copyRow compares the field row's column names in upper case.
    for (int i = 0; i < mainInfo.size(); ++i)
        mainColumns << mainInfo.value(i).value(QStringLiteral("NAME")).toString().toUpper();
    ui->progressBar->setMaximum(total);
    ui->progressBar->show();
    int imported = 0;
    int unknown = 0;
    int unread = 0;
    for (int i = 0; i < total && !m_stop; ++i) {
        ui->progressBar->setValue(i);
        if (i % 10 == 0)
            processEvents();
        const QAny candidate = rows.value(i);
        // A held number is passed over before the full row is read, and enters no count: of 10
        // candidates with 6 held and 4 added, the message says 4 of 10.
        if (archive.numbers.contains(candidate.value(QStringLiteral("REPNO")).toString()))
            continue;
        // A row deleted since the list was read is no longer there to import.
        // plain query: on the field file Null is a failed read, not copied and counted unread
        const QAny read = localDb()->query(QStringLiteral("select * from orxR.testres where ID=?"),
                                           { candidate.value(QStringLiteral("ID")).toLongLong() });
        if (read.type() != QAny::List) {
            ++unread;
            continue;
        }
        const QAny row = read.value(0);
        if (row.type() != QAny::Hash)
            continue;
        const Copy copy = copyRow(row, mainColumns);
        // NotAdded raises neither count, so such a row shows only as the gap between the imported
        // number and the total.
        imported += copy == Copy::Added ? 1 : 0;
        unknown += copy == Copy::Unknown ? 1 : 0;
    }
    ui->progressBar->hide();
    QString text = tr("%1 od %2 vozil uvoženih").arg(imported).arg(total);
    if (unknown > 0)
        text += tr("; za %1 ni znano, ali so uvožena").arg(unknown);
    if (unread > 0)
        text += tr("; %1 ni bilo mogoče prebrati").arg(unread);
    showOnBanner(text + QLatin1Char('!'), unknown + unread == 0 ? LogEvent : LogWarning);
}

// One statement that adds the row only while its report number is new, so that a statement
// repeated after a lost answer, or a second run, adds no second copy. Whether it was added is
// read back: a row of another vehicle may have taken the number meanwhile, and an answer may be
// lost after the row was added. A read back without an answer leaves it unknown.
DialogTerenUvoz::Copy DialogTerenUvoz::copyRow(const QAny &row, const QStringList &mainColumns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    const QStringList keys = row.keys();
    for (const QString &key : keys) {
        // The ID numbers rows of the field file only and could collide with one in the main table.
        // A column the main table lacks is dropped, as naming it would make the whole insert fail.
        if (key.toUpper() == QLatin1String("ID") || !mainColumns.contains(key.toUpper()))
            continue;
        names << key;
        marks << QStringLiteral("?");
        values << row.value(key).toVariant();
    }
    // One value more than there are columns, for the mark in the "not exists" condition: with
    // REPNO, REGNO and TDATE the statement has three marks after select and a fourth for REPNO, so
    // four values are bound in that order.
    values << row.value(QStringLiteral("REPNO")).toVariant();
    dbAccess()->exec(QStringLiteral("insert into orxR.testres (%1) select %2 where not "
                                    "exists (select 1 from orxR.testres where REPNO=?)")
                         .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
    const QAny copies = dbAccess()->answeredQuery(
        QStringLiteral("select count(*) as N from orxR.testres where REPNO=? and REGNO=? and "
                       "TDATE=?"),
        { row.value(QStringLiteral("REPNO")).toVariant(),
          row.value(QStringLiteral("REGNO")).toVariant(),
          row.value(QStringLiteral("TDATE")).toVariant() });
    if (copies.type() != QAny::List)
        return Copy::Unknown;
    // Zero means that the insert did not take effect or that the number belongs to another
    // inspection.
    return copies.value(0).value(QStringLiteral("N")).toLongLong() == 1 ? Copy::Added
                                                                         : Copy::NotAdded;
}

// Only rows the main database holds leave the field database: its report number, registration
// and time on a row there.
void DialogTerenUvoz::on_toolButtonDelete_clicked()
{
    ServerArchive archive;
    if (!readServerArchive(archive)) {
        showOnBanner(tr("Številk zapisnikov na strežniku ni mogoče prebrati; brisanje ni izvedeno."),
               LogError);
        return;
    }
    const QAny rows = candidates();
    if (rows.type() != QAny::List) {
        showOnBanner(tr("Vozil terenske baze ni mogoče prebrati; brisanje ni izvedeno."), LogError);
        return;
    }
    QVariantList imported;
    for (int i = 0; i < rows.size(); ++i) {
        // The whole key is compared, not the number alone: if the field row is number 12 of one
        // vehicle and the main database has 12 for another, the import skips the row and it must
        // stay here as the only copy.
        if (archive.inspections.contains(inspectionKey(rows.value(i))))
            imported << rows.value(i).value(QStringLiteral("ID")).toLongLong();
    }
    // With 10 candidates of which 7 are in the main archive, 7 are offered for deletion and 3 are
    // reported as kept.
    const int kept = rows.size() - imported.size();
    if (!Prompt::confirmDrop(
            this, windowTitle(),
            tr("Število vozil za brisanje iz terenske baze: %1. Nadaljujem?").arg(imported.size())))
        return;
    // Each row is deleted by its own statement: a failure is told and the loop goes on with the
    // next ID.
    for (const QVariant &id : qAsConst(imported)) {
        if (!localDb()->exec(QStringLiteral("delete from orxR.testres where ID=?"), { id }))
            showOnBanner(tr("Vozila ni bilo mogoče izbrisati iz terenske baze!"), LogError);
    }
    if (kept > 0)
        showOnBanner(tr("Neuvožena vozila ostanejo v terenski bazi: %1.").arg(kept), LogWarning);
    on_pushButtonRef_clicked();
}

void DialogTerenUvoz::on_toolButtonExp_clicked()
{
    // Exports the table as last listed, without reading the database again.
    DialogTblExport dialog(this, ui->tableWidget, tr("Vozila pregledana na terenu"),
                           m_period->getDescription(true));
    Prompt::run(dialog);
}

void DialogTerenUvoz::setBusy(bool busy)
{
    m_importing = busy;
    ui->pushButtonImport->setText(busy ? tr("Ustavi") : tr("Uvoz"));
    // The import button is left out, as it has to take the stop click. The others must be off
    // because processEvents in the import loop would deliver their clicks and run a refresh or a
    // deletion in the middle of it.
    for (QWidget *widget : { static_cast<QWidget *>(ui->pushButtonRef),
                             static_cast<QWidget *>(ui->toolButtonDelete),
                             static_cast<QWidget *>(ui->toolButtonExp),
                             static_cast<QWidget *>(ui->tabWidget) })
        widget->setEnabled(!busy);
}

void DialogTerenUvoz::reject()
{
    // Escape reaches a dialog through reject and the window's close button through closeEvent, so
    // both have to refuse during an import.
    if (!m_importing)
        QDialog::reject();
}

void DialogTerenUvoz::closeEvent(QCloseEvent *event)
{
    if (m_importing)
        event->ignore();
    else
        event->accept();
}
