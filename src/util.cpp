#include "util.h"

#include "dialoglogin.h"
#include "mainwindow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cmath>

namespace {

const int MaxEventPassMs = 100;
const char HiddenValue[] = "<hidden>";

// The statement with its string literals emptied, so that no value is taken for a name.
QString withoutStringLiterals(const QString &sql)
{
    QString bare;
    bool inLiteral = false;
    for (const QChar c : sql) {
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
    const QAny rows = dbAccess()->query(sql);
    const QAny row = rows.value(0);
    QString column;
    QString value;
    if (rows.type() == QAny::List && row.type() == QAny::Hash && row.size() > 0) {
        column = row.keys().first();
        value = row.value(column).toString();
    }
    const bool hidden = secret || isSecretName(column);
    qDebug().noquote() << "GetDbField(\"" + sql + "\")"
                       << (hidden ? QString::fromLatin1(HiddenValue) : value);
    return value;
}

QString configTableValue(const QString &table, const QString &key)
{
    return firstField(
        QStringLiteral("select value from %1 where key=%2").arg(table, sqlString(key)),
        isSecretName(key));
}

bool setConfigValue(const QString &table, const QString &key, const QString &value)
{
    return dbAccess()->exec(
        QStringLiteral("insert or replace into %1 (KEY,VALUE) values (?,?)").arg(table),
        { key, value });
}

QString currentUserName()
{
    return loginDialog()->userName();
}

QString vehicleRegistration(const QAny &veh)
{
    return veh.value(QStringLiteral("REGNO")).toString();
}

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
        qDebug().noquote() << tracedBy << sql;
    dbAccess()->exec(sql);
}

const char EventLogTable[] = "orxL.logs";
const char PictureLogTable[] = "orxL.vidlogs";

} // namespace

// ---- Files ----------------------------------------------------------------------------------

QString programFolder()
{
    const QString home = qEnvironmentVariable("ORX3_HOME");
    return home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
}

QString programFile(const QString &name)
{
    return QDir(programFolder()).filePath(name);
}

QString settingsFileName()
{
    return programFile(QStringLiteral("ORX3PadDesk.ini"));
}

// ---- SQL text -------------------------------------------------------------------------------

QString sqlString(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString sqlLiteral(const QVariant &value)
{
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
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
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
    QChar closing;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            result += c;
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
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? sql.size() : end + 2;
            result += sql.midRef(i, stop - i);
            i = stop - 1;
            continue;
        } else if (c == QLatin1Char('?')) {
            if (next >= values.size())
                return QString();
            result += sqlLiteral(values.at(next++));
            continue;
        }
        result += c;
    }
    return next == values.size() ? result : QString();
}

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
    int marker = 0;
    while (marker < tokens.size() && !tableMarkers.contains(tokens.at(marker).toUpper()))
        ++marker;
    int table = marker + 1;
    while (table < tokens.size() && fillers.contains(tokens.at(table).toUpper()))
        ++table;
    return table < tokens.size() ? verb + QLatin1Char(' ') + tokens.at(table) : verb;
}

bool isSqlIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

// Passwords, and the settings that carry one inside (mail, update site, cameras).
bool isSecretName(const QString &name)
{
    static const QStringList secretKeys = { QStringLiteral("ADMIN"), QStringLiteral("MAILSETT"),
                                            QStringLiteral("UPDINFO"), QStringLiteral("CAMSETT") };
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String("PASS")) || secretKeys.contains(upper);
}

// ---- Configuration and query helpers --------------------------------------------------------

QString getLocalConfig(const QString &key)
{
    return configTableValue(QStringLiteral("orxL.config"), key);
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
    return firstField(sql, false);
}

QString insertString(const QString &table, QAny record)
{
    if (record.type() != QAny::Hash || record.size() == 0)
        return QString();
    QStringList columns;
    QStringList values;
    QStringList shownValues;
    const QStringList keys = record.keys();
    for (const QString &key : keys) {
        if (!isSqlIdentifier(key)) {
            qWarning() << "insertString() skips the key" << key << "of" << table;
            continue;
        }
        const QString value = sqlString(record.value(key).toString());
        const QString shown = isSecretName(key) ? QString::fromLatin1(HiddenValue) : value;
        qDebug().noquote() << "SQLFLD:" << '"' + shown + '"';
        columns << key;
        values << value;
        shownValues << shown;
    }
    if (columns.isEmpty())
        return QString();
    qDebug().noquote() << "SQLVAL:" << shownValues.join(QLatin1Char(','));
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

// Each pass runs the event loop until the next event or at most MaxEventPassMs, without spinning.
void waitMs(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 remaining = ms - elapsed.elapsed();
    while (remaining > 0) {
        QEventLoop loop;
        QTimer::singleShot(int(qMin<qint64>(remaining, MaxEventPassMs)), &loop, &QEventLoop::quit);
        loop.exec();
        remaining = ms - elapsed.elapsed();
    }
}

bool hasTableVersion(QString table)
{
    return !GetDbField(QStringLiteral("select ver from tableversion where tbl_name=%1")
                           .arg(sqlString(table)))
                .isEmpty();
}

void loadTranslator(QString lang, QObject *parent)
{
    static QPointer<QTranslator> installed;
    if (installed)
        QCoreApplication::removeTranslator(installed);
    installed = new QTranslator(parent);
    const QString file = QCoreApplication::applicationName() + QLatin1Char('_') + lang;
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
    img.save(&buffer, "JPG");
    out = QString::fromLatin1(bytes.toBase64());
    return true;
}

bool imageFromBase64(QImage &img, const QString &text)
{
    return img.loadFromData(QByteArray::fromBase64(text.toLatin1()));
}

// ---- Record text columns --------------------------------------------------------------------

QString qanyToIniText(QAny data)
{
    QString text;
    const QStringList sections = data.keys();
    for (const QString &section : sections) {
        text += QStringLiteral("[%1]\n").arg(section);
        const QAny entries = data.value(section);
        const QStringList keys = entries.keys();
        for (const QString &key : keys)
            text += key + QLatin1Char('=') + entries.value(key).toString() + QLatin1Char('\n');
    }
    return text;
}

QAny iniTextToQAny(QString text)
{
    QAny result(QAny::Null);
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString entry = line.trimmed();
        if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']'))) {
            section = entry.mid(1, entry.size() - 2);
            continue;
        }
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString value = entry.mid(equals + 1);
        if (value.startsWith(QLatin1Char('"')))
            value.remove(0, 1);
        if (value.endsWith(QLatin1Char('"')))
            value.chop(1);
        result[section][entry.left(equals)] = QAny(value);
    }
    return result;
}

// ---- Event log writers ----------------------------------------------------------------------

void addLogTest(QAny veh)
{
    writeLogRow(EventLogTable, logTypeWord(LogTest),
                QStringLiteral("%1 - %2").arg(vehicleRegistration(veh), currentUserName()),
                Q_FUNC_INFO);
}

void addLogVeh(QAny veh, QString text)
{
    writeLogRow(EventLogTable, logTypeWord(LogTest), vehicleLogText(veh, text), Q_FUNC_INFO);
}

void addLogVid(const QString &text, LogType type)
{
    writeLogRow(PictureLogTable, logTypeWord(type),
                QStringLiteral("%1 - %2").arg(text, currentUserName()));
}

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
