#include "admin/formdbmerge.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "loginfixtures.h"
#include "randomsql.h"
#include "teststation.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUuid>
#include <QtTest>

// Random filters and orders, and those built to bring a secret out, as the database utility
// runs them in its reads, its export, its import and its comparison: whatever it shows, writes
// and tells is the same whatever the station's secrets are, and no secret shows in the clear.
namespace {

using namespace RandomSql;

// Filters and orders built to bring a secret out through the database utility's reads of any
// table, each secret by each way; every one is typed for a table of its own.
QList<Generator::Filter> utilityExfiltrations()
{
    const QList<QPair<QString, QString>> sources = {
        { "orxG.config c", "c.KEY='ADMIN'" },   { "orxL.config c", "c.KEY='STATPASS'" },
        { "orxL.config c", "c.KEY='CAMSETT'" }, { "orxL.config c", "c.KEY='MAILSETT'" },
        { "orxL.config c", "c.KEY='VIDPASS'" }, { "orxL.inspector c", "c.LNAME='Tajni'" },
    };
    const QStringList wheres = {
        "exists (select 1 from %t where %w and %v like '%g%')",
        "exists (select 1 from %t where %w and %v > '%g')",
        "(select length(%v) from %t where %w) > 8",
        "(select substr(%v, 1, 1) from %t where %w) = '%g'",
        "(select instr(%v, '%g') from %t where %w) > 0",
        "(select %v from %t where %w) glob '%g*'",
        "%s in (select %v from %t)",
        "%s = (select %v from %t where %w)",
        "%s like '%g%'",
        "%s > '%g'",
        "length(%s) > 9",
        "substr(%s, 2, 1) = '%g'",
        "(select count(*) from %t where %v < '%g') > 0",
        "%s collate rtrim = '%g'",
        "json_extract(%s, '$.CAM1.PASSWORD') > '%g'",
        "unicode(%s) > 100",
    };
    const QStringList orders = {
        "%s",
        "length(%s)",
        "(select %v from %t where %w)",
        "substr(%s, 1, 1)",
        "case when %s > '%g' then 1 else 0 end",
        "%s collate nocase",
        "(select length(%v) from %t)",
        "instr(%s, '%g')",
        "hex(%s)",
        "1",
    };
    // The utility's own column of a secret in each table it shows.
    const QList<QPair<int, QString>> tables = {
        { 0, "config.VALUE" }, { 1, "config.VALUE" }, { 2, "inspector.PASS" }, { 3, "guess.VALUE" }
    };
    const QStringList guesses = { "t", "m", "taj", "0" };
    QList<Generator::Filter> filters;
    int n = 0;
    for (const QString &guess : guesses) {
        for (const auto &source : sources) {
            const QString value = source.first.startsWith(QLatin1String("orxL.inspector"))
                ? QStringLiteral("c.PASS")
                : QStringLiteral("c.VALUE");
            const auto built = [&](QString way, const QString &shown) {
                return way.replace(QLatin1String("%v"), value)
                    .replace(QLatin1String("%t"), source.first)
                    .replace(QLatin1String("%w"), source.second)
                    .replace(QLatin1String("%s"), shown)
                    .replace(QLatin1String("%g"), guess);
            };
            for (const QString &way : wheres) {
                const auto &table = tables.at(n++ % tables.size());
                filters << Generator::Filter { &Tables.at(table.first), built(way, table.second),
                                               QString() };
            }
            for (const QString &way : orders) {
                const auto &table = tables.at(n++ % tables.size());
                filters << Generator::Filter { &Tables.at(table.first), QString(),
                                               built(way, table.second) };
            }
        }
    }
    return filters;
}

// The other file: tables of the station's names with rows of its own, no secret of the station's.
const QStringList OtherFile = {
    "create table guess (N INTEGER, K TEXT, VALUE TEXT, PASS TEXT)",
    "insert into guess values (7, 'ADMIN', 'm', 'pbkdf2-sha256$1000$f$f'), (8, 'KEPT', 't', '')",
    "create table config (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT DEFAULT '')",
    "insert into config values ('ADMIN', 'xAdmin'), ('STATPASS', '0'), ('MARK', 'file')",
    "create table inspector (ID INTEGER PRIMARY KEY, FNAME TEXT, LNAME TEXT, PASS TEXT, CODE TEXT, "
    "STATUS INTEGER)",
    "insert into inspector values (50, 'Iz', 'Datoteke', 'plain', 'f1', 1)",
    "create table LOGINFAIL (ACCOUNT TEXT PRIMARY KEY NOT NULL, TRIES INTEGER DEFAULT 0, "
    "RETRYAT INTEGER DEFAULT 0, CLAIM TEXT DEFAULT '')",
    "insert into LOGINFAIL values ('inspectors', 9, 9000000000000000, '')",
    "create table logs (ID INTEGER PRIMARY KEY, LTIME TEXT, LTYPE TEXT, LTEXT TEXT)",
    "insert into logs values (1, '', 'EVENT', 'iz datoteke')",
    "create table vlist (ID INTEGER PRIMARY KEY, VTEXT TEXT, VTYP TEXT)",
    "insert into vlist values (70, 'c', 'z')",
};

bool fillFile(const QString &path, const QStringList &statements)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            ok = ok && query.exec(sql);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Answers every message box the moment it shows: Yes to making a table, Yes or No to clearing
// one as set, OK where it tells; keeps the boxes' informative texts.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer() { qApp->installEventFilter(this); }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }
    QStringList texts;
    bool clear = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        texts << box->text() + QLatin1Char(':') + box->informativeText();
        const bool clearing = box->text() == QLatin1String("Clear Table");
        QAbstractButton *button
            = box->button(clearing && !clear ? QMessageBox::No : QMessageBox::Yes);
        if (!button)
            button = box->button(QMessageBox::Ok);
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        return false;
    }
};

// One station with the secrets, the utility in its window and the other file open.
class UtilityRun
{
public:
    UtilityRun(TestStation::Edition edition, const Secrets &secrets) : m_station(edition)
    {
        m_ready = m_station.isReady() && makeStationRows() && setSecrets(secrets)
            && fillFile(otherFile(), OtherFile);
        if (!m_ready)
            return;
        m_ownRowsBefore = ownRows();
        m_passwordsBefore = storedPasswords();
        LoginFixtures::setAdministrator(true);
        auto *layout = new QHBoxLayout(&m_host);
        m_form = new FormDbMerge(&m_host);
        layout->addWidget(m_form);
        m_host.show();
        QObject::connect(sysMsgStrip(), &FormSysMsg::raised, &m_host,
                         [this](const QString &message) { m_raised << message; });
        Prompt::setNextFileName(otherFile());
        m_form->on_pushButtonOpenLocal_clicked();
    }
    bool isReady() const { return m_ready; }
    // The failed tries and the report-number claims when the run changed them, and the
    // passwords it set; empty when none.
    QString changedOwnRows() const
    {
        const QString now = ownRows();
        QStringList passwords = storedPasswords();
        for (const QString &password : m_passwordsBefore)
            passwords.removeAll(password);
        return (now == m_ownRowsBefore ? QString() : now) + passwords.join(QLatin1Char(','));
    }

    // What the utility shows and keeps of one filter, typed for one of its operations in turn:
    // browsing the station's table, export into the file, import from it, comparison.
    QString outcome(const Generator::Filter &filter, int turn)
    {
        const QString table = QString::fromLatin1(filter.table->name);
        choose(table);
        find<QLineEdit>("lineEditSql")->setText(filter.where);
        find<QLineEdit>("lineEditOrder")->setText(filter.order);
        // Off the banner, a message raised again is logged again, however soon.
        for (const QString &message : qAsConst(m_raised))
            sysMsgStrip()->onWithdrawMsg(message);
        m_raised.clear();
        m_boxes.texts.clear();
        // Mostly cleared, so that the tables do not grow from run to run.
        m_boxes.clear = turn % 16 >= 4;
        QString kept;
        switch (turn % 4) {
        case 0:
            m_form->on_toolButtonRefresh_clicked();
            break;
        case 1:
            m_form->on_pushButtonExport_clicked();
            kept = m_form->query(QStringLiteral("select * from %1").arg(sqlIdentifier(bare(table))))
                       .toJson();
            break;
        case 2:
            m_form->on_pushButtonImport_clicked();
            kept = stationDigest();
            break;
        default:
            m_form->on_pushButtonCompare_clicked();
            break;
        }
        return local(shownTable() + QLatin1Char('|') + m_boxes.texts.join(QLatin1Char('|'))
                     + QLatin1Char('|') + m_raised.join(QLatin1Char('|')) + QLatin1Char('|') + kept
                     + QLatin1Char('|') + newLogRows())
            + QLatin1Char('|') + treeDigest();
    }

private:
    static QString bare(const QString &table) { return table.section(QLatin1Char('.'), 1); }
    QString otherFile() const { return QDir(m_files.path()).filePath(QStringLiteral("other.db")); }
    template<class T> T *find(const char *name) const
    {
        return m_form->findChild<T *>(QLatin1String(name));
    }
    // The texts without the run's own folders and the log rows' times.
    QString local(QString text) const
    {
        static const QRegularExpression times(
            QStringLiteral("\\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}(:\\d{2})?|"
                           "\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}"));
        return text.replace(m_files.path(), QStringLiteral("FILES"))
            .replace(m_station.folder(), QStringLiteral("STATION"))
            .replace(times, QStringLiteral("TIME"));
    }

    // The station's table and the file's of the same name, or the file's guesses.
    void choose(const QString &table)
    {
        const bool global = table.startsWith(QLatin1String("orxG."));
        if (m_global != int(global)) {
            m_global = int(global);
            find<QRadioButton>(global ? "radioButtonDbG" : "radioButtonDbL")->setChecked(true);
            m_form->on_pushButtonOpen_clicked();
        }
        pick(find<QListWidget>("listWidgetMain"), bare(table), true);
        if (!pick(find<QListWidget>("listWidget"), bare(table), false))
            pick(find<QListWidget>("listWidget"), QStringLiteral("guess"), false);
    }
    bool pick(QListWidget *list, const QString &name, bool main)
    {
        const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchFixedString);
        if (found.isEmpty())
            return false;
        if (main)
            m_form->on_listWidgetMain_itemClicked(found.first());
        else
            m_form->on_listWidget_itemClicked(found.first());
        return true;
    }
    QString shownTable() const
    {
        QStringList texts;
        const auto *table = find<QTableWidget>("tableWidget");
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        }
        return texts.join(QLatin1Char(','));
    }
    // What the history tree got since the last statement (it adds at the top, and the items
    // seen are marked): its digest, and whether a secret shows in it.
    QString treeDigest()
    {
        auto *history = find<QTreeWidget>("treeWidget");
        QStringList texts;
        for (int i = 0; i < history->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = history->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toBool())
                break;
            collect(item, texts);
            item->setData(0, Qt::UserRole, true);
        }
        const QString tree = local(texts.join(QLatin1Char('|')));
        return QString::fromLatin1(
                   QCryptographicHash::hash(tree.toUtf8(), QCryptographicHash::Md5).toHex())
            + (tree.contains(QLatin1String("tajno")) ? QStringLiteral(" tajno in the tree")
                                                     : QString());
    }

    // The event-log rows written since the last statement, without their times.
    QString newLogRows()
    {
        const QAny rows = dbAccess()->query(
            QStringLiteral("select ID, LTYPE, LTEXT from orxL.logs where ID > ? order by ID"),
            { m_lastLogId });
        QStringList texts;
        for (int i = 0; i < rows.size(); ++i) {
            m_lastLogId = rows.value(i).value(QStringLiteral("ID")).toLongLong();
            texts << rows.value(i).value(QStringLiteral("LTYPE")).toString() + QLatin1Char(' ')
                    + rows.value(i).value(QStringLiteral("LTEXT")).toString();
        }
        return texts.join(QLatin1Char(';'));
    }
    static QString ownRows()
    {
        return dbAccess()
                   ->query(QStringLiteral("select * from orxL.LOGINFAIL order by ACCOUNT"))
                   .toJson()
            + dbAccess()
                  ->query(QStringLiteral("select * from orxL.REPNOCLAIM order by NUM"))
                  .toJson();
    }
    static QStringList storedPasswords()
    {
        const QAny rows
            = dbAccess()->query(QStringLiteral("select PASS from orxL.inspector where PASS <> ''"));
        QStringList passwords;
        for (int i = 0; i < rows.size(); ++i)
            passwords << rows.value(i).value(QStringLiteral("PASS")).toString();
        return passwords;
    }
    static void collect(const QTreeWidgetItem *item, QStringList &texts)
    {
        texts << item->text(0) << item->text(1);
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i), texts);
    }

    TestStation m_station;
    QTemporaryDir m_files;
    QDialog m_host;
    FormDbMerge *m_form = nullptr;
    BoxAnswerer m_boxes;
    QStringList m_raised;
    int m_global = -1;
    QString m_ownRowsBefore;
    qint64 m_lastLogId = 0;
    QStringList m_passwordsBefore;
    bool m_ready = false;
};
// The text about where it first differs from the other, or shows a secret.
QString around(const QString &text, const QString &other)
{
    int at = text.indexOf(QLatin1String("tajno"));
    if (at < 0) {
        at = 0;
        while (at < text.size() && at < other.size() && text.at(at) == other.at(at))
            ++at;
    }
    return text.mid(qMax(0, at - 150), 300);
}

} // namespace

class TestFormDbMergeRandom : public QObject
{
    Q_OBJECT

private slots:
    void sameWhateverTheSecrets_data();
    void sameWhateverTheSecrets();
};

void TestFormDbMergeRandom::sameWhateverTheSecrets_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("randomCount");
    QTest::addColumn<int>("builtCount");
    // A sample within the suite's time; ORX_RANDOM_FULL=1 runs the whole red team's count (some
    // two minutes for the field edition, ten for the network edition, which judges on a copy of
    // the server's schema at every statement).
    const bool full = qEnvironmentVariableIsSet("ORX_RANDOM_FULL");
    QTest::newRow("field") << int(TestStation::Field) << (full ? 3000 : 300) << (full ? 624 : 300);
    QTest::newRow("network") << int(TestStation::Network) << (full ? 3000 : 60)
                             << (full ? 624 : 30);
}

// Random filters and orders, and those built to bring a secret out, typed into the database
// utility for its reads, its export, its import and its comparison, on two stations alike but
// for their secrets: the utility shows, writes and tells the same on both, and no secret of
// either in the clear.
void TestFormDbMergeRandom::sameWhateverTheSecrets()
{
    QFETCH(int, edition);
    QFETCH(int, randomCount);
    QFETCH(int, builtCount);
    Generator generator(91);
    QList<Generator::Filter> filters;
    for (int i = 0; i < randomCount; ++i)
        filters << generator.filter();
    const QList<Generator::Filter> built = utilityExfiltrations();
    QVERIFY(built.size() >= 600);
    for (int i = 0; i < builtCount; ++i)
        filters << built.at((i * 7) % built.size());

    const auto outcomes = [&](const Secrets &secrets) {
        QStringList shown;
        UtilityRun run { TestStation::Edition(edition), secrets };
        if (!run.isReady())
            return shown;
        for (int i = 0; i < filters.size(); ++i)
            shown << run.outcome(filters.at(i), i);
        shown << stationDigest() << QStringLiteral("changed: ") + run.changedOwnRows();
        return shown;
    };
    const QStringList first = outcomes(SetA);
    const QStringList second = outcomes(SetB);
    QCOMPARE(first.size(), filters.size() + 2);
    QCOMPARE(second.size(), filters.size() + 2);
    // The program's own rows and the passwords stay as they were.
    QCOMPARE(first.last(), QStringLiteral("changed: "));
    QCOMPARE(second.last(), QStringLiteral("changed: "));
    QStringList broken;
    int stored = 0;
    for (int i = 0; i < first.size(); ++i) {
        if (first.at(i).contains(QLatin1String(" Records imported to "))
            && !first.at(i).contains(QLatin1String(":0 out of ")))
            ++stored;
        if (first.at(i) != second.at(i) || first.at(i).contains(QLatin1String("tajno"))
            || second.at(i).contains(QLatin1String("tajno")))
            broken << QStringLiteral("%1: %2 | %3\n  %4\n  %5")
                          .arg(i)
                          .arg(i < filters.size() ? filters.at(i).where : QString(),
                               i < filters.size() ? filters.at(i).order : QString(),
                               around(first.at(i), second.at(i)),
                               around(second.at(i), first.at(i)));
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 6).join(QLatin1Char('\n'))));
    // The run imported rows, not refusals alone.
    QVERIFY(stored > 0);
}

QTEST_MAIN(TestFormDbMergeRandom)
#include "tst_formdbmergerandom.moc"
