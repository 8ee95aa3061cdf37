/*
 * Holds the helpers the rest of the program shares: file names and settings, SQL text,
 * configuration values, the section text of records, log rows, filling of tables and trees, login
 * names and the restart. Public functions are mostly thin, and the work sits in a few local ones:
 * configuration reads go through firstField, log rows through writeLogRow, and column changes
 * through forEachColumnItem. Tables filled here carry two hidden texts, the key behind a header
 * and the stored value behind a cell, which later calls read back. The installed translator and
 * the restart handler are state of the whole process, and the handler must be set before
 * restartApplication is called.
 */
#include "util.h"

#include "dates.h"
#include "globals.h"
#include "logging.h"
#include "platform/processstart.h"
#include "security/secretrules.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>
#include <cstdlib>

#include <sys/stat.h>

namespace {

const int MaxEventPassMs = 100;
const char HiddenValue[] = "<hidden>";

// The statement with its string literals emptied, so that no value is taken for a name.
QString withoutStringLiterals(const QString &sql)
{
    QString bare;
    bool inLiteral = false;
    for (const QChar c : sql) {
        // A doubled quote inside a literal switches the flag twice and so stays inside: "a='it''s'
        // and b=1" becomes "a= and b=1".
        if (c == QLatin1Char('\''))
            inLiteral = !inLiteral;
        else if (!inLiteral)
            bare += c;
    }
    return bare;
}

// The first value of the first row; the debug line hides it when it is a secret.
QString firstField(const QString &sql, bool secret)
{
    // plain query: unread reads as unset, as before; answers that decide use answeredQuery.
    const QAny rows = dbAccess()->query(sql);
    const QAny row = rows.value(0);
    QString column;
    QString value;
    // An unread answer, an empty list and a row without columns all leave the value empty. With
    // several columns the first of row.keys() is taken.
    if (rows.type() == QAny::List && row.type() == QAny::Hash && row.size() > 0) {
        column = row.keys().first();
        value = row.value(column).toString();
    }
    const bool hidden = secret || isSecretName(column);
    qCDebug(lcDb).noquote() << "GetDbField(\"" + sql + "\")"
                            << (hidden ? QString::fromLatin1(HiddenValue) : value);
    return value;
}

// The result column is called "value" whatever the key is, so its name cannot give a secret away;
// the key is judged here and the verdict handed on. The table name goes into the text as it is,
// since sqlString covers just the key.
QString configTableValue(const QString &table, const QString &key)
{
    return firstField(
        QStringLiteral("select value from %1 where key=%2").arg(table, sqlString(key)),
        isSecretName(key));
}

// A table name cannot be bound, so it is put into the text and must come from the code; key and
// value are bound and may hold quotes.
bool setConfigValue(const QString &table, const QString &key, const QString &value)
{
    return dbAccess()->exec(
        QStringLiteral("insert or replace into %1 (KEY,VALUE) values (?,?)").arg(table),
        { key, value });
}

QString currentUserName()
{
    return currentUser().userName;
}

QString vehicleRegistration(const QAny &veh)
{
    return veh.value(QStringLiteral("REGNO")).toString();
}

// Registration "KR12", user "user1" and text "50%1" give "KR12 - user1 : 50%1": one arg() call
// fills the three places, so a percent sign in the text stays.
QString vehicleLogText(const QAny &veh, const QString &text)
{
    return QStringLiteral("%1 - %2 : %3").arg(vehicleRegistration(veh), currentUserName(), text);
}

// tracedBy, when given, names the writer that shows the statement in the debug output.
void writeLogRow(const char *table, const QString &word, const QString &text,
                 const char *tracedBy = nullptr)
{
    const QString sql = logRowInsert(QLatin1String(table), word, text);
    if (tracedBy)
        qCDebug(lcDb).noquote() << tracedBy << sql;
    dbAccess()->exec(sql);
}

const char EventLogTable[] = "orxL.logs";
const char PictureLogTable[] = "orxL.vidlogs";

} // namespace

// ---- Files ----------------------------------------------------------------------------------

QString programFolder()
{
    // A variable that is set but empty counts as not set.
    const QString home = qEnvironmentVariable("ORX3_HOME");
    return home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
}

QString programFile(const QString &name)
{
    // An absolute name comes back unchanged, because QDir::filePath() puts the folder before
    // relative names only.
    return QDir(programFolder()).filePath(name);
}

// Makes one file name part of free text by replacing characters one for one, so the length stays
// and two texts may give the same name. "..\a:b" becomes ".._a_b" in the loop and then "_._a_b",
// as a leading dot would make the file hidden or name a parent folder. An empty text stays empty.
QString fileNamePart(const QString &text)
{
    QString name = text;
    for (QChar &c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

QString settingsFileName()
{
    return programFile(QStringLiteral("ORX3PadDesk.ini"));
}

// Takes the rights of group and others from files created afterwards: one asked for with mode 0666
// gets 0600. The mask belongs to the whole process and leaves existing files alone, so this must
// run before the first file is written.
void keepWrittenFilesPrivate()
{
    ::umask(S_IRWXG | S_IRWXO);
}

// A file system without modes (a FAT stick) keeps its own: the copy stands.
bool copyFilePrivately(const QString &from, const QString &to)
{
    // QFile::copy() does not overwrite: an existing target gives false and stays as it was.
    if (!QFile::copy(from, to))
        return false;
    // The copy takes over the permissions of its source, which the process mask does not narrow,
    // so they are set explicitly.
    if (!QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner))
        qCWarning(lcUi) << "copyFilePrivately() the mode of the copy is its file system's" << to;
    return true;
}

QVariant programSetting(const QString &key, const QVariant &defaultValue)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

// ---- SQL text -------------------------------------------------------------------------------

QString sqlString(const QString &text)
{
    // Doubling is the SQL way to write a quote inside a literal: it's becomes 'it''s'.
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The same doubling for quoted names: a"b becomes "a""b". The result is one name, so a dotted text
// is not split into schema and table.
QString sqlIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString sqlLiteral(const QVariant &value)
{
    // A null QString counts as null here and gives NULL, while an empty one that is not null gives
    // ''.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    // Has its own case because values above 9223372036854775807 do not fit the signed conversion
    // above.
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Seventeen significant digits are enough to read the same double back. Infinity and NaN
        // have no SQL literal and become NULL.
        return std::isfinite(number) ? QString::number(number, 'g', 17) : QStringLiteral("NULL");
    }
    default:
        return sqlString(value.toString());
    }
}

// Placeholders inside string literals, quoted names and comments are text, not placeholders.
QString sqlWithLiterals(const QString &sql, const QVariantList &values)
{
    QString result;
    result.reserve(sql.size() + values.size() * 8);
    int next = 0;
    // The character that ends the quoted name, literal or line comment being copied; null outside
    // of them. So "a=? and b='?'" with the one value 5 gives "a=5 and b='?'".
    QChar closing;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            result += c;
            // A doubled quote closes here and opens again with the next character, which leaves
            // the state right without a case of its own.
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            closing = c;
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char('-') && sql.midRef(i, 2) == QLatin1String("--")) {
            closing = QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && sql.midRef(i, 2) == QLatin1String("/*")) {
            // A block comment ends with two characters, which closing cannot hold, so it is copied
            // in one piece. One without an end runs to the end of the text.
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? sql.size() : end + 2;
            result += sql.midRef(i, stop - i);
            // One less than the next position, as the loop adds one.
            i = stop - 1;
            continue;
        } else if (c == QLatin1Char('?')) {
            // Too few values give a null string, and so do too many at the end: a caller gets a
            // complete statement or none.
            if (next >= values.size())
                return QString();
            result += sqlLiteral(values.at(next++));
            continue;
        }
        result += c;
    }
    return next == values.size() ? result : QString();
}

// Gives the verb and the table, for instance "INSERT orxL.config" for "insert or replace into
// orxL.config (KEY,VALUE) values (?,?)". The first marker word there is "into", and the word after
// it is the table. Literals are dropped before the words are collected, so quoted values do not
// get into the summary.
QString sqlStatementSummary(const QString &sql)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_.]*"));
    static const QStringList tableMarkers = { QStringLiteral("INTO"), QStringLiteral("FROM"),
                                              QStringLiteral("TABLE"), QStringLiteral("UPDATE") };
    static const QStringList fillers
        = { QStringLiteral("OR"),    QStringLiteral("REPLACE"), QStringLiteral("IGNORE"),
            QStringLiteral("ABORT"), QStringLiteral("FAIL"),    QStringLiteral("ROLLBACK"),
            QStringLiteral("IF"),    QStringLiteral("NOT"),     QStringLiteral("EXISTS"),
            QStringLiteral("INTO") };
    QStringList tokens;
    auto matches = word.globalMatch(withoutStringLiterals(sql));
    while (matches.hasNext())
        tokens << matches.next().captured();
    if (tokens.isEmpty())
        return QString();

    const QString verb = tokens.first().toUpper();
    // For "update or ignore t set a=1" the marker is the verb itself; the fillers "or" and
    // "ignore" are then skipped and "t" is the table. Without a marker, as in "commit", both
    // indexes run past the end and the verb stands alone.
    int marker = 0;
    while (marker < tokens.size() && !tableMarkers.contains(tokens.at(marker).toUpper()))
        ++marker;
    int table = marker + 1;
    while (table < tokens.size() && fillers.contains(tokens.at(table).toUpper()))
        ++table;
    return table < tokens.size() ? verb + QLatin1Char(' ') + tokens.at(table) : verb;
}

// For plain names of ASCII letters, digits and underscores that do not start with a digit. A name
// with a schema, such as "orxL.config", does not pass.
bool isSqlIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

// ---- Configuration and query helpers --------------------------------------------------------

QString getLocalConfig(const QString &key)
{
    // A missing key and a failed read both give an empty text; readLocalConfig tells them apart.
    return configTableValue(QStringLiteral("orxL.config"), key);
}

std::optional<QString> readLocalConfig(const QString &key)
{
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select VALUE from orxL.config where KEY=?"), { key });
    // No list means that the database gave no answer. A missing key is an answer too: the list is
    // then empty and the result is a set optional with an empty text.
    if (rows.type() != QAny::List)
        return std::nullopt;
    return rows.value(0).value(QStringLiteral("VALUE")).toString();
}

bool setLocalConfig(const QString &key, const QString &value)
{
    return setConfigValue(QStringLiteral("orxL.config"), key, value);
}

QString getGlobalConfig(const QString &key)
{
    return configTableValue(QStringLiteral("orxG.config"), key);
}

bool setGlobalConfig(const QString &key, const QString &value)
{
    return setConfigValue(QStringLiteral("orxG.config"), key, value);
}

QString GetDbField(QString sql)
{
    // Nothing is known about the statement here, so the debug line hides the value just when the
    // column name marks it as secret.
    return firstField(sql, false);
}

// Each pass runs the event loop until the next event or at most MaxEventPassMs, without spinning.
void waitMs(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 remaining = ms - elapsed.elapsed();
    while (remaining > 0) {
        QEventLoop loop;
        // A wait of 250 ms takes passes of about 100, 100 and 50 ms, each measured anew against
        // the clock, so time spent in event handlers is not added on top. Zero or a negative time
        // runs no events.
        QTimer::singleShot(int(qMin<qint64>(remaining, MaxEventPassMs)), &loop, &QEventLoop::quit);
        loop.exec();
        remaining = ms - elapsed.elapsed();
    }
}

// False also when the version is stored as an empty text or the table could not be read.
bool hasTableVersion(QString table)
{
    return !GetDbField(QStringLiteral("select ver from tableversion where tbl_name=%1")
                           .arg(sqlString(table)))
                .isEmpty();
}

void loadTranslator(QString lang, QObject *parent)
{
    // The translator belongs to parent and may be deleted with it; QPointer then turns null and
    // the removal is skipped.
    static QPointer<QTranslator> installed;
    if (installed)
        QCoreApplication::removeTranslator(installed);
    installed = new QTranslator(parent);
    const QString file = QCoreApplication::applicationName() + QLatin1Char('_') + lang;
    // With lang "sl" the file is the application name plus "_sl" in the folder "lang"; with an
    // empty lang the name ends in "_" and is looked up in the program folder itself.
    installed->load(file, lang.isEmpty() ? programFolder() : programFile(QStringLiteral("lang")));
    QCoreApplication::installTranslator(installed);
}

void storeWidgetGeometry(QWidget *w, QString group)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("WIDTH"), w->width());
    settings.setValue(QStringLiteral("HEIGHT"), w->height());
    settings.setValue(QStringLiteral("X"), w->x());
    settings.setValue(QStringLiteral("Y"), w->y());
}

// Reads the group that storeWidgetGeometry wrote. A value that is missing falls back to the
// widget's present one, so a partly filled group is accepted.
void restoreWidgetGeometry(QWidget *w, QString group)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(group);
    const int width = settings.value(QStringLiteral("WIDTH"), w->width()).toInt();
    const int height = settings.value(QStringLiteral("HEIGHT"), w->height()).toInt();
    const int x = settings.value(QStringLiteral("X"), w->x()).toInt();
    const int y = settings.value(QStringLiteral("Y"), w->y()).toInt();
    w->setGeometry(x, y, width, height);
}

bool imageToBase64(const QImage &img, QString &out)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPG is lossy and has no transparency, so imageFromBase64 does not give back exactly the same
    // pixels.
    img.save(&buffer, "JPG");
    out = QString::fromLatin1(bytes.toBase64());
    return true;
}

bool imageFromBase64(QImage &img, const QString &text)
{
    return img.loadFromData(QByteArray::fromBase64(text.toLatin1()));
}

// ---- Record text columns --------------------------------------------------------------------

namespace {

const QChar IniQuote = QLatin1Char('"');
const QChar IniEscape = QLatin1Char('\\');

// Every section name the reader gives: the text between the brackets of one line.
bool isIniSectionName(const QString &name)
{
    return !name.contains(QLatin1Char('\n'));
}

// Every key name the reader gives: the start of a trimmed line up to its first "=".
bool isIniKeyName(const QString &name)
{
    // The reader cuts at the first "=": a key "a=b" with value "c" would come back as key "a" with
    // value "b=c". It also trims the line, which would take a leading space from the key.
    return !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char('\n'))
        && (name.isEmpty() || !name.front().isSpace());
}

// A key line that starts with "[" and ends with "]" would read as a section header.
bool needsIniQuotes(const QString &key, const QString &value)
{
    // Key "[a" with value "b]" would give the line "[a=b]", a section named "a=b". In quotes the
    // line ends with a quote and stays a key line.
    if (key.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']')))
        return true;
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    const QChar last = value.back();
    // The reader trims the line and strips a quote from either end of a value, and a line break
    // would split the entry. A backslash alone needs no quotes, since escapes are undone in quoted
    // values only: "C:\new" is written and read as it is.
    return first.isSpace() || last.isSpace() || first == IniQuote || last == IniQuote
        || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
}

QString quotedIniValue(const QString &value)
{
    QString text = IniQuote;
    for (const QChar c : value) {
        // The backslash has to be escaped too; a backslash followed by "n" in the value would
        // otherwise be read back as a line break.
        if (c == IniEscape)
            text += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            text += QLatin1String("\\r");
        else
            text += c;
    }
    return text + IniQuote;
}

// Undoes the escapes of quotedIniValue; any other backslash stays as it is.
QString unescapedIniValue(const QString &value)
{
    QString text;
    for (int i = 0; i < value.size(); ++i) {
        // Null after the last character, so a backslash at the end is kept as text.
        const QChar next = i + 1 < value.size() ? value.at(i + 1) : QChar();
        if (value.at(i) == IniEscape
            && (next == IniEscape || next == QLatin1Char('n') || next == QLatin1Char('r'))) {
            text += next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                : next == QLatin1Char('r')   ? QChar(QLatin1Char('\r'))
                                             : IniEscape;
            // Skips the second character of the pair, so that it does not start an escape itself:
            // two backslashes and an "n" give one backslash and an "n", not a line break.
            ++i;
        } else {
            text += value.at(i);
        }
    }
    return text;
}

} // namespace

// Writes a Hash of Hashes as "[section]" lines followed by "key=value" lines, the form
// iniTextToQAny reads. Names that would not survive the reading are left out with a warning;
// values are quoted when they need it.
QString qanyToIniText(QAny data)
{
    QString text;
    const QStringList sections = data.keys();
    for (const QString &section : sections) {
        if (!isIniSectionName(section)) {
            qWarning() << "qanyToIniText() leaves out the section" << section;
            continue;
        }
        text += QStringLiteral("[%1]\n").arg(section);
        const QAny entries = data.value(section);
        const QStringList keys = entries.keys();
        for (const QString &key : keys) {
            if (!isIniKeyName(key)) {
                qWarning() << "qanyToIniText() leaves out the key" << key << "of" << section;
                continue;
            }
            const QString value = entries.value(key).toString();
            text += key + QLatin1Char('=')
                + (needsIniQuotes(key, value) ? quotedIniValue(value) : value) + QLatin1Char('\n');
        }
    }
    return text;
}

namespace {

// The Hash of a section, made when it is not there yet (an empty section is kept as one).
QAny iniSection(QAny &record, const QString &name)
{
    // The record starts as Null and turns into a Hash with its first section, so a text without
    // sections or entries stays Null.
    if (record.type() != QAny::Hash)
        record = QAny(QAny::Hash);
    return hashEntry(record, name);
}

} // namespace

// The lines are read in place: only the names and values are copied out of the text.
QAny iniTextToQAny(QString text)
{
    QAny result(QAny::Null);
    QString sectionName;
    QAny section(QAny::Invalid); // shares the Hash of sectionName in result, once it is there
    // The bound includes the size, so a last line without a line end is read. After a final line
    // end this gives one more, empty line, which has no "=" and is passed over.
    for (int start = 0; start <= text.size();) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringRef entry = text.midRef(start, end - start).trimmed();
        start = end + 1;
        if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']'))) {
            sectionName = entry.mid(1, entry.size() - 2).toString();
            section = iniSection(result, sectionName);
            continue;
        }
        const int equals = entry.indexOf(QLatin1Char('='));
        // Empty lines and other lines without "=" are skipped without a message.
        if (equals < 0)
            continue;
        QStringRef value = entry.mid(equals + 1);
        // Decided before the quotes are stripped. The length check keeps a value of one single
        // quote from counting as its own opening and closing quote.
        const bool quoted
            = value.size() >= 2 && value.startsWith(IniQuote) && value.endsWith(IniQuote);
        if (value.startsWith(IniQuote))
            value = value.mid(1);
        if (value.endsWith(IniQuote))
            value.chop(1);
        // Entries above the first header go to the section with the empty name. It is made here
        // and not at the start, so that it exists only when such an entry does.
        if (section.type() != QAny::Hash)
            section = iniSection(result, sectionName);
        section.insert(entry.left(equals).toString(),
                       QAny(quoted ? unescapedIniValue(value.toString()) : value.toString()));
    }
    return result;
}

// Takes parent by value and still changes the caller's record, because copies of a QAny share
// their Hash; iniTextToQAny depends on this. An entry of another type is replaced by an empty Hash
// and its value is lost.
QAny hashEntry(QAny parent, const QString &key)
{
    QAny &entry = parent[key];
    if (entry.type() != QAny::Hash)
        entry = QAny(QAny::Hash);
    return entry;
}

// ---- Event log writers ----------------------------------------------------------------------

void addLogTest(QAny veh)
{
    writeLogRow(EventLogTable, logTypeWord(LogTest),
                QStringLiteral("%1 - %2").arg(vehicleRegistration(veh), currentUserName()),
                Q_FUNC_INFO);
}

// The row carries the LogTest word, as those of addLogTest do; the text after the colon tells them
// apart.
void addLogVeh(QAny veh, QString text)
{
    writeLogRow(EventLogTable, logTypeWord(LogTest), vehicleLogText(veh, text), Q_FUNC_INFO);
}

void addLogVid(const QString &text, LogType type)
{
    writeLogRow(PictureLogTable, logTypeWord(type),
                QStringLiteral("%1 - %2").arg(text, currentUserName()));
}

// Stores the text as it is, while the writers for vehicles and pictures add the current user's
// name.
void addLog(LogType type, const QString &text)
{
    writeLogRow(EventLogTable, logTypeWord(type), text);
}

void addLogVidMsg(const QString &text)
{
    writeLogRow(PictureLogTable, logTypeWord(LogAppMsg),
                QStringLiteral("%1 - %2").arg(text, currentUserName()));
}

void addLogVehVid(QAny veh, QString text)
{
    writeLogRow(PictureLogTable, logTypeWord(LogAppMsg), vehicleLogText(veh, text), Q_FUNC_INFO);
}

// ---- Table, tree and combo helpers ----------------------------------------------------------

namespace {

bool isColumnOf(QTableWidget *t, int col)
{
    return col >= 0 && col < t->columnCount();
}

// Calls change for every item of the column; cells without an item are skipped.
template<class Change> void forEachColumnItem(QTableWidget *t, int col, Change change)
{
    for (int row = 0; row < t->rowCount(); ++row) {
        if (QTableWidgetItem *item = t->item(row, col))
            change(item);
    }
}

void addTreeChild(QTreeWidgetItem *item, const QString &text)
{
    // The parent passed to the constructor owns the new item, so no pointer is kept.
    new QTreeWidgetItem(item, QStringList(text));
}

} // namespace

void clearTable(QTableWidget *t)
{
    t->clear();
    // clear() drops the items and headers but keeps the size of the table, so both counts are set
    // to zero here.
    t->setColumnCount(0);
    t->setRowCount(0);
}

// The column comes before the row, the reverse of QTableWidget's own order. The cell gets a new
// item, so colour, font and stored text of the old one are gone.
void setCellText(QTableWidget *t, QString text, int col, int row)
{
    t->setItem(row, col, new QTableWidgetItem(text));
}

void setCellColor(QTableWidget *t, QColor color, int col, int row)
{
    if (QTableWidgetItem *item = t->item(row, col))
        item->setData(Qt::BackgroundRole, color);
}

// Case counts in the comparison; the result is -1 when no entry equals the text.
int findComboText(QComboBox *c, QString text)
{
    return c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void colorCellsMatching(QTableWidget *t, int col, QString text, QColor color)
{
    forEachColumnItem(t, col, [&](QTableWidgetItem *item) {
        if (item->text() == text)
            item->setData(Qt::BackgroundRole, color);
    });
}

void colorColumnIf(QTableWidget *t, int col, QColor filled, QColor empty)
{
    // A cell that has no item gets neither colour; an item with an empty text gets the second.
    forEachColumnItem(t, col, [&](QTableWidgetItem *item) {
        item->setData(Qt::BackgroundRole, item->text().isEmpty() ? empty : filled);
    });
}

void setColumnAlignment(QTableWidget *t, int col, int alignment)
{
    if (!isColumnOf(t, col))
        return;
    forEachColumnItem(t, col,
                      [alignment](QTableWidgetItem *item) { item->setTextAlignment(alignment); });
}

void setColumnColor(QTableWidget *t, int col, QColor color)
{
    forEachColumnItem(
        t, col, [&color](QTableWidgetItem *item) { item->setData(Qt::BackgroundRole, color); });
}

void setColumnBold(QTableWidget *t, int col)
{
    if (!isColumnOf(t, col))
        return;
    forEachColumnItem(t, col, [t](QTableWidgetItem *item) {
        // Starts from the item's own font, if it has one, so that just the weight changes; other
        // items take the table's font as their base.
        const QVariant data = item->data(Qt::FontRole);
        QFont font = data.canConvert<QFont>() ? data.value<QFont>() : t->font();
        font.setWeight(QFont::Bold);
        item->setData(Qt::FontRole, font);
    });
}

// A header matches by its visible text or by its key, so callers may use the column name even
// where a label is shown. The first match from the left counts, and -1 means none.
int findColumnByHeader(QTableWidget *t, QString header)
{
    for (int col = 0; col < t->columnCount(); ++col) {
        const QTableWidgetItem *item = t->horizontalHeaderItem(col);
        if (item && (item->text() == header || headerKey(t, col) == header))
            return col;
    }
    return -1;
}

void colorRowsByHeader(QTableWidget *t, QString header, QString value, QString newText,
                       QColor color)
{
    const int col = findColumnByHeader(t, header);
    if (col < 0)
        return;
    forEachColumnItem(t, col, [&](QTableWidgetItem *item) {
        if (item->text() != value)
            return;
        item->setData(Qt::BackgroundRole, color);
        item->setText(newText);
    });
}

void setColumnIcon(QTableWidget *t, int col, QString value, QIcon icon)
{
    forEachColumnItem(t, col, [&](QTableWidgetItem *item) {
        if (item->text() != value)
            return;
        item->setIcon(icon);
        // The icon takes the place of the text, so a second call with the same value no longer
        // finds the cell.
        item->setText(QString());
    });
}

bool setErrorStyle(QWidget *w, bool error)
{
    w->setStyleSheet(error
                         ? QStringLiteral("background-color: rgb(255, 0, 0);font: 11pt \"MS Shell "
                                          "Dlg 2\";")
                         : QStringLiteral("font: 11pt \"MS Shell Dlg 2\";"));
    // The result is true for valid input, so that a check can set the style and return in one
    // step.
    return !error;
}

bool upperCaseText(QLineEdit *edit)
{
    const QString upper = edit->text().toUpper();
    // Without a change setText() is not called, so a slot that runs on text changes does not call
    // itself without end.
    if (upper == edit->text())
        return false;
    // setText() moves the cursor to the end, which would disturb typing in the middle of the text,
    // so the position is put back.
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
    return true;
}

// ---- Tables filled from rows ---------------------------------------------------------------

namespace {

// Holds the value as read from the database where the cell shows something else. Qt::UserRole
// itself is used for the keys of headers.
const int StoredTextRole = Qt::UserRole + 1;

// A cell showing the value, a stored date in the display format; the value as read is kept.
void setValueCell(QTableWidget *t, const QString &value, int col, int row)
{
    const QString shown = displayStoredDate(value);
    setCellText(t, shown, col, row);
    if (shown != value)
        t->item(row, col)->setData(StoredTextRole, value);
}

// Headers from the labels, each keeping its key.
void setKeyedHeaders(QTableWidget *t, const QStringList &keys, const QStringList &headers)
{
    for (int col = 0; col < keys.size(); ++col) {
        // A list with fewer labels than keys gives empty headers for the rest.
        auto *item = new QTableWidgetItem(headers.value(col));
        item->setData(Qt::UserRole, keys.at(col));
        t->setHorizontalHeaderItem(col, item);
    }
}

} // namespace

// Reads back what setValueCell, showInPlaceOfStored or showCodeWords put behind a cell. Cells
// without a stored value show it as it is, so their text is the answer; a missing item gives an
// empty string.
QString storedCellText(const QTableWidgetItem *item)
{
    if (!item)
        return QString();
    const QVariant stored = item->data(StoredTextRole);
    return stored.isValid() ? stored.toString() : item->text();
}

void showInPlaceOfStored(QTableWidgetItem *item, const QString &text)
{
    if (text == item->text())
        return;
    // Must come before setText(), because without a stored value the present text is the one to
    // keep. A second call keeps the first value: "1" shown as "one" and then as "uno" still has
    // "1" stored.
    item->setData(StoredTextRole, storedCellText(item));
    item->setText(text);
}

void showCodeWords(QTableWidget *t, const QString &key, CodeList list)
{
    for (int col = 0; col < t->columnCount(); ++col) {
        if (headerKey(t, col) != key)
            continue;
        forEachColumnItem(t, col, [list](QTableWidgetItem *item) {
            // The lookup starts from the stored code and not from the text shown, so the call can
            // be repeated on the same table.
            const QString stored = storedCellText(item);
            const QString word = codeWord(list, stored);
            if (word == stored)
                return;
            item->setData(StoredTextRole, stored);
            item->setText(word);
        });
    }
}

// The key put there by setKeyedHeaders, or the visible text for a header made elsewhere. A column
// without a header item gives an empty string.
QString headerKey(QTableWidget *t, int col)
{
    const QTableWidgetItem *item = t->horizontalHeaderItem(col);
    if (!item)
        return QString();
    const QVariant key = item->data(Qt::UserRole);
    return key.isValid() ? key.toString() : item->text();
}

void qanyToTable(QAny rows, QTableWidget *t, QStringList keys)
{
    // An answer that is no list leaves the table as it was, unlike qanyToTableKeys, which clears
    // it first.
    if (rows.type() != QAny::List)
        return;
    t->setRowCount(rows.size());
    t->setColumnCount(keys.size());
    setKeyedHeaders(t, keys, columnLabels(keys));
    for (int row = 0; row < rows.size(); ++row) {
        const QAny record = rows.value(row);
        if (record.type() != QAny::Hash)
            continue;
        for (int col = 0; col < keys.size(); ++col)
            setValueCell(t, record.value(keys.at(col)).toString(), col, row);
    }
}

void qanyToTableKeys(QAny rows, QTableWidget *t, QStringList keys, QStringList headers)
{
    clearTable(t);
    if (rows.type() != QAny::List || rows.size() == 0)
        return;
    t->setRowCount(rows.size());
    t->setColumnCount(keys.size());
    setKeyedHeaders(t, keys, headers);
    // The first row settles how the column names are spelled, and the other rows are read with the
    // same spelling.
    const QStringList matched = keysMatching(keys, rows.value(0).keys());
    for (int row = 0; row < rows.size(); ++row) {
        const QAny record = rows.value(row);
        if (record.type() != QAny::Hash)
            continue;
        for (int col = 0; col < matched.size(); ++col)
            setValueCell(t, record.value(matched.at(col)).toString(), col, row);
    }
}

// Compares without regard to case and returns the spelling of keys in the order of wanted: "name",
// "cid" against "CID", "NAME" gives "NAME", "CID". Names without a match are left out.
QStringList keysMatching(QStringList wanted, QStringList keys)
{
    QStringList matched;
    for (const QString &entry : wanted) {
        for (const QString &key : keys) {
            if (entry.toUpper() == key.toUpper())
                matched << key;
        }
    }
    return matched;
}

void addQAnyToTree(QAny value, QTreeWidget *tree, QString title, int maxItems)
{
    // Values that arrive while the tree is hidden are dropped, not added later.
    if (tree->isVisible())
        insertQAnyToTree(value, tree, title, maxItems);
}

void insertQAnyToTree(QAny value, QTreeWidget *tree, const QString &title, int maxItems)
{
    auto *item = new QTreeWidgetItem(QStringList(title));
    tree->insertTopLevelItem(0, item);
    fillTreeItem(value, item);
    // The newest entry is on top, so the one at index maxItems is the oldest. With maxItems 3 the
    // third insertion finds nothing at index 3 and deletes a null pointer, which does nothing; the
    // fourth removes the first entry.
    if (tree->topLevelItemCount() >= maxItems)
        delete tree->takeTopLevelItem(maxItems);
}

// Calls itself for the members of lists and hashes, so the tree follows the nesting of the value.
// Column 1 names the type; a simple value becomes a child of its item, while members are labelled
// with their index or key.
void fillTreeItem(QAny value, QTreeWidgetItem *item)
{
    switch (value.type()) {
    case QAny::Invalid:
        addTreeChild(item, QStringLiteral("<INVALID>"));
        item->setText(1, QStringLiteral("INVALID"));
        break;
    case QAny::Null:
        addTreeChild(item, QStringLiteral("<NULL>"));
        item->setText(1, QStringLiteral("NULL"));
        break;
    case QAny::Bool:
    case QAny::Integer:
    case QAny::Double:
    case QAny::String:
        addTreeChild(item, value.toString());
        item->setText(1, QLatin1String(value.typeName()));
        break;
    case QAny::List:
        item->setText(1, QStringLiteral("List"));
        for (int i = 0; i < value.size(); ++i)
            fillTreeItem(value.value(i),
                         new QTreeWidgetItem(item, QStringList(QString::number(i))));
        break;
    case QAny::Hash: {
        item->setText(1, QStringLiteral("Hash"));
        const QStringList keys = value.keys();
        for (const QString &key : keys)
            fillTreeItem(value.value(key), new QTreeWidgetItem(item, QStringList(key)));
        break;
    }
    default:
        addTreeChild(item, QStringLiteral("<UNKNOWN>"));
    }
}

// Gives the names in the order of CID, counted from 0, whatever the order of the rows. With CIDs
// 1, 0, 2 the first pass takes 0 and the second takes 1 and 2.
QStringList namesByCid(QAny rows)
{
    QStringList names;
    if (rows.type() != QAny::List)
        return names;
    qint64 next = 0;
    while (next < rows.size()) {
        const qint64 before = next;
        for (int i = 0; i < rows.size(); ++i) {
            const QAny row = rows.value(i);
            if (row.type() == QAny::Hash && row.value(QStringLiteral("CID")).toLongLong() == next) {
                names << row.value(QStringLiteral("NAME")).toString();
                ++next;
            }
        }
        // A pass that finds nothing means a gap in the numbers: CIDs 0 and 2 give just the first
        // name, and the loop would not end without this check.
        if (next == before)
            break;
    }
    return names;
}

// Adds to the entries already in the combo box; a caller that wants a fresh list clears it first.
void fillComboFromSql(QComboBox *c, QString sql)
{
    QStringList texts;
    sqlToStringList(texts, sql);
    for (const QString &text : qAsConst(texts))
        c->addItem(text, 0);
}

void sqlToStringList(QStringList &list, QString sql)
{
    sqlToStringList(list, sql, {});
}

void sqlToStringList(QStringList &list, const QString &sql, const QVariantList &values)
{
    // plain query: fills pickers only; an unread list offers nothing to pick, and stores nothing.
    const QAny rows = dbAccess()->query(sql, values);
    if (rows.type() != QAny::List)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        // Takes the first column of each row and appends it, so texts already in the list stay.
        if (row.type() == QAny::Hash && row.size() > 0)
            list << row.value(row.keys().first()).toString();
    }
}

bool readTerenOn()
{
    return programSetting(QStringLiteral("TEREN/ON"), false).toBool();
}

QString readServerName()
{
    // Without the setting the server is taken to be on this machine.
    return programSetting(QStringLiteral("SERVER/NAME"), QStringLiteral("127.0.0.1")).toString();
}

namespace {

bool namesAdministrator(const QString &name)
{
    // Matches a part of the name in either case, so "LocalAdministrator2" counts as well.
    return name.contains(QLatin1String("Administrator"), Qt::CaseInsensitive);
}

} // namespace

bool adminLoggedIn()
{
    return namesAdministrator(currentUser().userName);
}

bool isInspectorName(const QString &name)
{
    // A blank name means that nobody is logged in, so it is refused along with administrators.
    return !name.trimmed().isEmpty() && !namesAdministrator(name);
}

// Empty both for an administrator and when nobody is logged in.
QString loggedInInspectorName()
{
    const QString name = currentUser().userName;
    return isInspectorName(name) ? name : QString();
}

QString adminLoggedInText()
{
    return QStringLiteral("Administrator je prijavljen!");
}

// True lets the caller go on; otherwise the user has already been told on the banner.
bool checkNotAdmin()
{
    if (!adminLoggedIn())
        return true;
    showOnBanner(adminLoggedInText(), LogAppMsg);
    return false;
}

void processEvents()
{
    // Runs user input too, so slots of the calling window may run before this returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
std::function<void()> theRestartHandler;
}

void setRestartHandler(std::function<void()> handler)
{
    theRestartHandler = std::move(handler);
}

void restartApplication()
{
    // Calling an empty std::function would throw, hence the check; the program then simply keeps
    // running.
    if (!theRestartHandler) {
        qWarning() << "restartApplication() without a restart handler: the run goes on";
        return;
    }
    theRestartHandler();
}

void quitAndStartAgain()
{
    // The first argument is the program's own name, which startDetached gets separately.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!Platform::startDetached(QCoreApplication::applicationFilePath(), arguments))
        qWarning() << "quitAndStartAgain() could not start"
                   << QCoreApplication::applicationFilePath();
    // Before the main loop runs a quit would be lost: the old process ends here.
    if (!mainLoopRunning())
        std::exit(0);
    // Just asks the main loop to end, so this returns and the caller's remaining code still runs.
    QCoreApplication::quit();
}
