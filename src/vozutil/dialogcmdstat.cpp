/*
 * Collects the inspections of a period and turns them into one line per inspector, for the table
 * on screen and for a CSV file. Both constructors fix the first and last day and then call setUp,
 * whose timer starts the run in detiStat. There the rows go through inspectorRows, are mapped to
 * the columns of lineKeys and are passed to writeCsv, which needs the station code and the folder
 * setting before it opens a file. The folder box works on m_folder, which is filled for
 * administrators alone, while the file's path reads the setting again.
 */
#include "dialogcmdstat.h"
#include "ui_dialogcmdstat.h"

#include "configsetting.h"
#include "dates.h"
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "record/visrecord.h"
#include "util.h"
#include "utilveh.h"
#include "widgets/prompt.h"

#include "logging.h"
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QSaveFile>
#include <QTextCodec>
#include <QTimer>

namespace {

const char cmdStatDirKey[] = "STATDIR";

// A CSV field: the text in double quotes, a double quote inside doubled.
QString csvField(QString text)
{
    // The parameter is a copy, so the replacement leaves the caller's string as it was. The text
    // 5" x becomes "5"" x".
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    // Quoting each field lets a semicolon or line break inside one pass as text; A and B give
    // "A";"B" and CR LF.
    return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

} // namespace

DialogCmdStat::DialogCmdStat(QWidget *parent, const QDate &from, const QDate &to)
    : QDialog(parent), ui(new Ui::DialogCmdStat), from(from), to(to)
{
    setUp();
}

DialogCmdStat::DialogCmdStat(QWidget *parent, int monthOffset)
    : QDialog(parent), ui(new Ui::DialogCmdStat)
{
    const QDate month = QDate::currentDate().addMonths(monthOffset);
    // The last day is found by going one month on from the first and one day back, so month
    // lengths and leap years need no table. With offset -1 on 15 March 2024 the period is 1 to 29
    // February.
    from = QDate(month.year(), month.month(), 1);
    to = from.addMonths(1).addDays(-1);
    setUp();
}

DialogCmdStat::~DialogCmdStat()
{
    delete ui;
}

void DialogCmdStat::setUp()
{
    ui->setupUi(this);
    if (loginDialog() && loginDialog()->hasAdminRights()) {
        // Filled for administrators alone: showFolder dereferences m_folder, so it may be called
        // only after this.
        m_folder.emplace(ConfigSetting::local(QLatin1String(cmdStatDirKey)));
        showFolder();
    } else {
        ui->groupBoxDir->hide();
    }
    // The run starts from the event loop, after the constructor has returned; with this as context
    // the timer does nothing once the dialog is gone.
    QTimer::singleShot(200, this, &DialogCmdStat::onDetiStat);
    ui->progressBar->hide();
}

// One list serves as CSV heading, table columns and keys of each line, and its order is matched by
// sourceKeys in detiStat, so both must change together.
const QStringList &DialogCmdStat::lineKeys()
{
    static const QStringList keys { QStringLiteral("Preglednik"), QStringLiteral("Zapisnik"),
                                    QStringLiteral("Reg.Tab."),   QStringLiteral("Kategorija"),
                                    QStringLiteral("Datum"),      QString::fromUtf8("Količina"),
                                    QStringLiteral("Status") };
    return keys;
}

QString DialogCmdStat::getPeriodWhere()
{
    ui->label->setText(QStringLiteral("Statistika za %1 %2")
                           .arg(QLocale().toString(from, QStringLiteral("MMMM")),
                                from.toString(QStringLiteral("yyyy"))));
    // Both ends count: the first day from 00:00:00, the last up to 23:59:59. The result starts
    // with where, so it can follow a statement that has no condition yet.
    return QStringLiteral(" %1 tdate>='%2 00:00:00' ")
               .arg(QStringLiteral("where"), from.toString(StoredDateFormat))
        + QStringLiteral(" %1 tdate<='%2 23:59:59' ")
              .arg(QStringLiteral("and"), to.toString(StoredDateFormat));
}

void DialogCmdStat::onDetiStat()
{
    detiStat();
}

void DialogCmdStat::onDone()
{
    // Ends the modal run; the opener deletes the dialog.
    accept();
}

// The folder as stored; without one of its own the file goes to the program's folder, and the box
// says so. A folder that could not be read shows none.
void DialogCmdStat::showFolder()
{
    const QString folder = m_folder->value();
    ui->lineEditDir->setText(!m_folder->isRead()    ? QString()
                                 : folder.isEmpty() ? programFolder()
                                                    : folder);
}

// The folder chosen is written over the one read, and what became of it is said and shown.
void DialogCmdStat::on_toolButtonDir_clicked()
{
    if (!m_folder)
        return;
    QFileDialog dialog(nullptr, tr("Izberi Direktorij"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    const QString folder = Prompt::exec(dialog) ? dialog.selectedFiles().value(0) : QString();
    // A cancelled dialog gives an empty path, and the stored folder stays.
    if (folder.isEmpty())
        return;
    const QString said
        = overReadText(m_folder->write(folder), tr("Mapa statistike"),
                       QString::fromUtf8("Direktorija statistike ni bilo mogoče shraniti!"));
    if (!said.isEmpty())
        showOnBanner(said, LogAppMsg);
    showFolder();
}

// Gives each inspection one row, or two when DOC names two different inspectors; the name replaces
// the INSP value of the query. With first A and second B the result holds a row for each, with A
// in both places only one.
QAny DialogCmdStat::inspectorRows(const QAny &rows)
{
    QAny result(QAny::List);
    for (int i = 0; i < rows.size(); ++i) {
        ui->progressBar->setValue(i);
        QAny row = rows.value(i).clone();
        const QDateTime tdate
            = QDateTime::fromString(row.value("TDATE").toString(), StoredDateTimeFormat);
        // A TDATE that does not parse leaves the date blank but keeps the inspection in the
        // statistics.
        row.insert(QStringLiteral("DATUM"),
                   QAny(tdate.isValid() ? tdate.toString(DisplayDateFormat) : QString()));
        const QAny doc = iniTextToQAny(row.value("DOC").toString());
        const QAny inspectors = doc.value(QLatin1String(DocgRecord::Section));
        const QString first = inspectors.value(QLatin1String(DocgRecord::MainInspector)).toString();
        const QString second
            = inspectors.value(QLatin1String(DocgRecord::SecondInspector)).toString();
        row.remove(QStringLiteral("DOC"));
        row.insert(QStringLiteral("INSP"), QAny(first));
        result.append(row);
        if (second != first) {
            QAny secondRow = row.clone();
            secondRow.insert(QStringLiteral("INSP"), QAny(second));
            result.append(secondRow);
        }
    }
    return result;
}

void DialogCmdStat::detiStat()
{
    show();
    clearTable(ui->tableWidget);
    // The lines need only the inspectors of DOC; the visual findings are not read.
    const QString sql
        = QStringLiteral("select repno,regno,status,tdate,cattegory,insp,doc from orxR.testres ")
        + getPeriodWhere();
    const QAny rows = dbAccess()->answeredQuery(sql);
    if (rows.type() != QAny::List)
        showOnBanner(tr("Zapisov ni bilo mogoče prebrati!"), LogError);
    else if (rows.size() > 0) {
        ui->progressBar->show();
        // The bar runs from 0 to the row count: with 3 rows inspectorRows sets 0, 1 and 2, and the
        // step to 3 follows once the table is filled.
        ui->progressBar->setMaximum(rows.size());
        qCDebug(lcUi) << sql;
        const QAny inspectorLines = inspectorRows(rows);
        const QStringList &keys = lineKeys();
        // Matched to lineKeys by position, so it needs as many entries as there are keys. The
        // nullptr stands at the quantity, which is 1 on each line, so that adding the column up
        // counts lines.
        const char *const sourceKeys[]
            = { "INSP", "REPNO", "REGNO", "CATTEGORY", "DATUM", nullptr, "STATUS" };
        QAny lines(QAny::List);
        for (int i = 0; i < inspectorLines.size(); ++i) {
            const QAny row = inspectorLines.value(i);
            QAny line(QAny::Hash);
            for (int k = 0; k < keys.size(); ++k)
                line.insert(keys[k],
                            sourceKeys[k] ? QAny(row.value(sourceKeys[k]).toString())
                                          : QAny(QStringLiteral("1")));
            lines.append(line);
        }
        qanyToTable(lines, ui->tableWidget, keys);
        ui->tableWidget->resizeColumnsToContents();
        ui->progressBar->setValue(ui->progressBar->maximum());
        const QString written = writeCsv(lines, keys);
        if (!written.isEmpty())
            showOnBanner(QString::fromUtf8("Statistika je zapisana v datoteko %1")
                             .arg(QDir::toNativeSeparators(written)),
                         LogAppMsg);
    } else {
        showOnBanner(rows.type() == QAny::List
                         ? QString::fromUtf8("V obdobju ni pregledov; datoteka statistike ni "
                                             "zapisana.")
                         : QString::fromUtf8("Branje pregledov ni uspelo; datoteka statistike ni "
                                             "zapisana."),
                     LogAppMsg);
    }
    if (!loginDialog() || !loginDialog()->isAdmin())
        QTimer::singleShot(1000, this, &DialogCmdStat::onDone);
}

std::optional<QString> DialogCmdStat::csvPath(int stationCode) const
{
    // Read afresh rather than taken from m_folder, which is empty for users without administrator
    // rights.
    const std::optional<QString> stored = readLocalConfig(QLatin1String(cmdStatDirKey));
    if (!stored)
        return std::nullopt;
    const QString folder = stored->isEmpty() ? programFolder() : *stored;
    // For 1 to 31 March 2024 and station 7 the name is izvoz01-03_31-03-2024_7.csv. The first arg
    // call fills %1 and %2 together, the second %3.
    return QDir(folder).filePath(
        QStringLiteral("izvoz%1_%2_%3.csv")
            .arg(from.toString(QStringLiteral("dd-MM")), to.toString(QStringLiteral("dd-MM-yyyy")))
            .arg(stationCode));
}

QString DialogCmdStat::writeCsv(QAny lines, const QStringList &keys)
{
    if (lines.type() != QAny::List || lines.size() == 0)
        return QString();
    QString text = csvLine(keys);
    for (int i = 0; i < lines.size(); ++i) {
        QStringList fields;
        for (const QString &key : keys)
            fields << lines.value(i).value(key).toString();
        text += csvLine(fields);
    }
    // The file is named by the station's code: without it, it would pass for another's.
    const std::optional<int> code = readStationCode();
    if (!code) {
        showOnBanner(QString::fromUtf8("Šifra postaje (STATION/CODE) ni prebrana; datoteka "
                                       "statistike ni zapisana."),
                     LogError);
        return QString();
    }
    const std::optional<QString> path = csvPath(*code);
    if (!path) {
        showOnBanner(tr("Mape statistike ni mogoče prebrati; datoteka ni zapisana."), LogError);
        return QString();
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, which runs only
    // after opening and writing have succeeded; a failure before that leaves an earlier file of
    // that name untouched.
    QSaveFile file(*path);
    QTextCodec *codec = QTextCodec::codecForName("Windows-1250");
    const bool written = file.open(QIODevice::WriteOnly)
        && file.write(codec->fromUnicode(text)) >= 0 && file.commit();
    if (!written)
        showOnBanner(QString::fromUtf8("Datoteke statistike ni bilo mogoče zapisati: %1").arg(*path),
                     LogAppMsg);
    return written ? *path : QString();
}
