#include "sqlguard.h"

#include "db.h"
#include "globals.h"
#include "util.h"

#include <QCoreApplication>
#include <QSet>

#include <optional>

namespace SqlGuard {

namespace {

QString text(const char *message)
{
    return QCoreApplication::translate("SqlGuard", message);
}

// ---- Tokens ---------------------------------------------------------------------------------

struct Token
{
    enum Kind { Word, QuotedName, Literal, Symbol };
    Kind kind;
    QString text; // without quotes; a literal's doubled quotes made single
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The statement's tokens, comments left out; nothing when a quote or comment is not closed.
std::optional<QList<Token>> tokens(const QString &sql)
{
    QList<Token> list;
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (sql.midRef(i, 2) == QLatin1String("--")) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (sql.midRef(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return std::nullopt;
            i = end + 2;
        } else if (QStringLiteral("'\"`[").contains(c)) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString content;
            int j = i + 1;
            for (;; ++j) {
                if (j >= sql.size())
                    return std::nullopt;
                if (sql.at(j) != close) {
                    content += sql.at(j);
                    continue;
                }
                if (close != QLatin1Char(']') && j + 1 < sql.size() && sql.at(j + 1) == close) {
                    content += close;
                    ++j;
                    continue;
                }
                break;
            }
            list << Token { c == QLatin1Char('\'') ? Token::Literal : Token::QuotedName, content };
            i = j + 1;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < sql.size()
                   && (isWordChar(sql.at(j)) || (sql.at(j) == QLatin1Char('.') && c.isDigit())))
                ++j;
            list << Token { c.isDigit() ? Token::Literal : Token::Word, sql.mid(i, j - i) };
            i = j;
        } else {
            list << Token { Token::Symbol, QString(c) };
            ++i;
        }
    }
    return list;
}

bool isWord(const QList<Token> &list, int i, const char *word)
{
    return i >= 0 && i < list.size() && list.at(i).kind == Token::Word
        && list.at(i).text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const QList<Token> &list, int i, char symbol)
{
    return i >= 0 && i < list.size() && list.at(i).kind == Token::Symbol
        && list.at(i).text == QLatin1Char(symbol);
}

// SQLite takes a name in single quotes where only a name can stand.
bool isName(const QList<Token> &list, int i)
{
    return i >= 0 && i < list.size() && list.at(i).kind != Token::Symbol;
}

bool isNamed(const QList<Token> &list, int i, const char *name)
{
    return isName(list, i) && list.at(i).text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Whether the statement creates a trigger, whose body between BEGIN and END holds statements.
bool createsTrigger(const QList<Token> &list)
{
    return isWord(list, 0, "CREATE")
        && (isWord(list, 1, "TRIGGER") || isWord(list, 2, "TRIGGER"));
}

// The position of the END that closes a trigger's body (an END of a CASE closes the CASE).
int triggerBodyEnd(const QList<Token> &list)
{
    int cases = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (isWord(list, i, "CASE"))
            ++cases;
        else if (isWord(list, i, "END") && cases-- == 0)
            return i;
    }
    return list.size();
}

// The tokens up to the first ";" that ends the statement; nothing when another statement
// follows it.
std::optional<QList<Token>> oneStatement(const QString &sql)
{
    std::optional<QList<Token>> list = tokens(sql);
    if (!list)
        return std::nullopt;
    const int start = createsTrigger(*list) ? triggerBodyEnd(*list) : 0;
    for (int i = start; i < list->size(); ++i) {
        if (!isSymbol(*list, i, ';'))
            continue;
        for (int j = i + 1; j < list->size(); ++j) {
            if (!isSymbol(*list, j, ';'))
                return std::nullopt;
        }
        return list->mid(0, i);
    }
    return list;
}

// ---- Tables a statement writes, by its text ----------------------------------------------------

// The table named at i ("name" or "schema.name"): its position after, and its bare name.
int tableNameAt(const QList<Token> &list, int i, QString *name)
{
    if (!isName(list, i))
        return -1;
    if (isSymbol(list, i + 1, '.') && isName(list, i + 2))
        i += 2;
    *name = list.at(i).text;
    return i + 1;
}

// The positions of the tables that the statement, or a trigger it creates, would write: after
// INTO, UPDATE [OR ...], DELETE FROM, [CREATE|DROP|ALTER] TABLE [IF [NOT] EXISTS] and RENAME TO.
QList<int> writtenTablePositions(const QList<Token> &list)
{
    QList<int> positions;
    for (int i = 0; i < list.size(); ++i) {
        int at = -1;
        if (isWord(list, i, "INTO")) {
            at = i + 1;
        } else if (isWord(list, i, "UPDATE")) {
            at = isWord(list, i + 1, "OR") ? i + 3 : i + 1;
            // "update of" and "update on" name a trigger's event, "do update set" an upsert.
            if (isWord(list, at, "OF") || isWord(list, at, "ON") || isWord(list, at, "SET"))
                at = -1;
        } else if (isWord(list, i, "DELETE") && isWord(list, i + 1, "FROM")) {
            at = i + 2;
        } else if (isWord(list, i, "TABLE")) {
            at = i + 1;
            if (isWord(list, at, "IF"))
                at += isWord(list, at + 1, "NOT") ? 3 : 2;
        } else if (isWord(list, i, "RENAME") && isWord(list, i + 1, "TO")) {
            at = i + 2;
        }
        if (at >= 0)
            positions << at;
    }
    return positions;
}

bool isConfigName(const QString &name)
{
    return name.compare(QLatin1String("config"), Qt::CaseInsensitive) == 0;
}

bool isSchemaTableName(const QString &name)
{
    static const QStringList names = { QStringLiteral("sqlite_master"),
                                       QStringLiteral("sqlite_schema"),
                                       QStringLiteral("sqlite_temp_master"),
                                       QStringLiteral("sqlite_temp_schema") };
    return names.contains(name.toLower());
}

// ---- The keys of a CONFIG write ----------------------------------------------------------------

// The end of the expression that starts at i: the next "," or ")" outside parentheses, or the
// first of the stop words.
int expressionEnd(const QList<Token> &list, int i, const QStringList &stopWords = {})
{
    int depth = 0;
    for (; i < list.size(); ++i) {
        if (isSymbol(list, i, '('))
            ++depth;
        else if (isSymbol(list, i, ')') && depth-- == 0)
            return i;
        else if (depth == 0 && isSymbol(list, i, ','))
            return i;
        else if (depth == 0 && list.at(i).kind == Token::Word
                 && stopWords.contains(list.at(i).text.toUpper()))
            return i;
    }
    return i;
}

// The literal that alone makes the expression from i to end.
std::optional<QString> literalBetween(const QList<Token> &list, int i, int end)
{
    if (end != i + 1 || list.at(i).kind != Token::Literal)
        return std::nullopt;
    return list.at(i).text;
}

// "where KEY = literal" from i to the end of the statement.
std::optional<QString> whereKey(const QList<Token> &list, int i)
{
    if (!isWord(list, i, "WHERE") || !isNamed(list, i + 1, "KEY") || !isSymbol(list, i + 2, '=')
        || list.size() != i + 4)
        return std::nullopt;
    return literalBetween(list, i + 3, i + 4);
}

// INSERT [OR ...] | REPLACE, INTO table (columns) VALUES (...)[, (...)]: the KEY of each row.
std::optional<QStringList> insertKeys(const QList<Token> &list)
{
    int i = 0;
    if (isWord(list, i, "INSERT"))
        i = isWord(list, i + 1, "OR") ? i + 3 : i + 1;
    else if (isWord(list, i, "REPLACE"))
        ++i;
    else
        return std::nullopt;
    QString table;
    if (!isWord(list, i, "INTO") || (i = tableNameAt(list, i + 1, &table)) < 0
        || !isSymbol(list, i, '('))
        return std::nullopt;
    int keyColumn = -1;
    int column = 0;
    for (++i; i < list.size() && !isSymbol(list, i, ')'); ++i) {
        if (isSymbol(list, i, ','))
            ++column;
        else if (isNamed(list, i, "KEY"))
            keyColumn = column;
    }
    if (keyColumn < 0 || !isWord(list, i + 1, "VALUES"))
        return std::nullopt;
    QStringList keys;
    for (i += 2; isSymbol(list, i, '('); i += 2) {
        ++i;
        std::optional<QString> key;
        for (column = 0;; ++column) {
            const int end = expressionEnd(list, i);
            if (column == keyColumn)
                key = literalBetween(list, i, end);
            i = end;
            if (!isSymbol(list, i, ','))
                break;
            ++i;
        }
        if (!key || !isSymbol(list, i, ')'))
            return std::nullopt;
        keys << *key;
        if (i + 1 == list.size())
            return keys;
        if (!isSymbol(list, i + 1, ','))
            return std::nullopt;
    }
    return std::nullopt;
}

// UPDATE [OR ...] table SET ... WHERE KEY = literal: the key, and the new one when KEY is set.
std::optional<QStringList> updateKeys(const QList<Token> &list)
{
    QString table;
    int i = tableNameAt(list, isWord(list, 1, "OR") ? 3 : 1, &table);
    if (!isWord(list, 0, "UPDATE") || i < 0 || !isWord(list, i, "SET"))
        return std::nullopt;
    QStringList keys;
    for (++i;; ++i) {
        if (!isName(list, i) || !isSymbol(list, i + 1, '='))
            return std::nullopt;
        const int end = expressionEnd(list, i + 2, { QStringLiteral("WHERE") });
        if (isNamed(list, i, "KEY")) {
            const std::optional<QString> key = literalBetween(list, i + 2, end);
            if (!key)
                return std::nullopt;
            keys << *key;
        }
        i = end;
        if (!isSymbol(list, i, ','))
            break;
    }
    const std::optional<QString> key = whereKey(list, i);
    if (!key)
        return std::nullopt;
    return keys << *key;
}

// DELETE FROM table WHERE KEY = literal: the key.
std::optional<QStringList> deleteKeys(const QList<Token> &list)
{
    QString table;
    const int i = tableNameAt(list, 2, &table);
    if (!isWord(list, 0, "DELETE") || !isWord(list, 1, "FROM") || i < 0)
        return std::nullopt;
    const std::optional<QString> key = whereKey(list, i);
    if (!key)
        return std::nullopt;
    return QStringList { *key };
}

// Why the keys that a statement writes into a CONFIG table may not be written; empty when they
// may, and when the statement writes none.
QString configKeysRefusal(const QList<Token> &list, bool *writesConfig)
{
    *writesConfig = false;
    for (const int at : writtenTablePositions(list)) {
        QString table;
        if (tableNameAt(list, at, &table) < 0)
            continue;
        if (isSchemaTableName(table))
            return text("Ukaz bi pisal v opis baze; ni izveden!");
        *writesConfig = *writesConfig || isConfigName(table);
    }
    if (!*writesConfig)
        return QString();
    std::optional<QStringList> keys = insertKeys(list);
    if (!keys)
        keys = updateKeys(list);
    if (!keys)
        keys = deleteKeys(list);
    if (!keys)
        return text("Ukaz piše v tabelo CONFIG, ne da bi imenoval njene ključe; ni izveden!");
    for (const QString &key : qAsConst(*keys)) {
        if (isSecretName(key))
            return rowRefusal(QStringLiteral("config"), key);
    }
    return QString();
}

// ---- What SQLite plans to do -----------------------------------------------------------------

struct Plan
{
    // The databases written, by their number in the connection's list.
    QSet<qint64> written;
    // The databases and root pages opened for reading.
    QSet<QPair<qint64, qint64>> read;
    bool writesConfig = false;
};

// The opcodes that write a database, and the operand (1 to 3) that numbers it.
int writtenDatabaseOperand(const QString &opcode, qint64 p2)
{
    static const QHash<QString, int> operands = {
        { QStringLiteral("OpenWrite"), 3 }, { QStringLiteral("Clear"), 2 },
        { QStringLiteral("Destroy"), 3 },   { QStringLiteral("CreateBtree"), 1 },
        { QStringLiteral("SetCookie"), 1 }, { QStringLiteral("Vacuum"), 1 },
        { QStringLiteral("JournalMode"), 1 }, { QStringLiteral("DropTable"), 1 },
        { QStringLiteral("DropIndex"), 1 }, { QStringLiteral("DropTrigger"), 1 },
    };
    if (opcode == QLatin1String("Transaction"))
        return p2 > 0 ? 1 : 0;
    return operands.value(opcode);
}

// The plan of the statement (EXPLAIN), triggers and views included; nothing when it cannot be
// planned.
std::optional<Plan> plan(const QString &sql, const QVariantList &values)
{
    const QAny steps = dbAccess()->answeredQuery(QStringLiteral("explain ") + sql, values);
    if (steps.type() != QAny::List || steps.size() == 0)
        return std::nullopt;
    Plan result;
    for (int i = 0; i < steps.size(); ++i) {
        const QAny step = steps.value(i);
        const QString opcode = step.value(QStringLiteral("OPCODE")).toString();
        const qint64 p[] = { 0, step.value(QStringLiteral("P1")).toLongLong(),
                             step.value(QStringLiteral("P2")).toLongLong(),
                             step.value(QStringLiteral("P3")).toLongLong() };
        if (const int operand = writtenDatabaseOperand(opcode, p[2]))
            result.written << p[operand];
        // P2 is a register, not a page, when P5 says so.
        const bool p2IsRegister = step.value(QStringLiteral("P5")).toLongLong() & 0x10;
        if ((opcode == QLatin1String("OpenRead") || opcode == QLatin1String("ReopenIdx"))
            && !p2IsRegister)
            result.read << qMakePair(p[3], p[2]);
        if (QStringList { QStringLiteral("Insert"), QStringLiteral("Delete"),
                          QStringLiteral("Clear") }
                .contains(opcode)
            && isConfigName(step.value(QStringLiteral("P4")).toString()))
            result.writesConfig = true;
    }
    return result;
}

struct Database
{
    QString name;
    QString file;
};

// The connection's databases by their number (pragma database_list).
QHash<qint64, Database> databases()
{
    QHash<qint64, Database> list;
    const QAny rows = dbAccess()->answeredQuery(QStringLiteral("pragma database_list"));
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        list.insert(row.value(QStringLiteral("SEQ")).toLongLong(),
                    { row.value(QStringLiteral("NAME")).toString(),
                      row.value(QStringLiteral("FILE")).toString() });
    }
    return list;
}

// The global schema, or the connection's temporary one, whatever it is called.
bool isGlobalOrTemporary(const Database &database, const Database &global)
{
    return database.name.compare(QLatin1String("orxG"), Qt::CaseInsensitive) == 0
        || database.name.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
        || (!global.file.isEmpty() && database.file == global.file);
}

QString stationAdminRefusal(const QList<Token> &list, const QString &sql,
                            const QVariantList &values, bool namesConfigWrite)
{
    if (isWord(list, 0, "ATTACH") || isWord(list, 0, "DETACH"))
        return text("Ukaz ATTACH ali DETACH tu ni dovoljen!");
    const std::optional<Plan> planned = plan(sql, values);
    if (!planned)
        return text("Ukaz ni uspel!");
    const QHash<qint64, Database> connected = databases();
    Database global;
    for (const Database &database : connected) {
        if (database.name.compare(QLatin1String("orxG"), Qt::CaseInsensitive) == 0)
            global = database;
    }
    for (const qint64 number : planned->written) {
        if (isGlobalOrTemporary(connected.value(number), global))
            return text("Ukaz bi pisal v globalne ali začasne tabele; ni izveden!");
    }
    // A CONFIG table written by a trigger or through a view names no keys in the statement.
    if (planned->writesConfig && !namesConfigWrite)
        return text("Ukaz piše v tabelo CONFIG, ne da bi imenoval njene ključe; ni izveden!");
    return QString();
}

} // namespace

QString rowRefusal(const QString &table, const QString &key)
{
    if (!isConfigTable(table) || !isSecretName(key))
        return QString();
    return text("Gesla in prijave (%1) se spreminjajo le v svojih oknih; ukaz ni izveden!")
        .arg(key);
}

QString refusal(const QString &sql, const QVariantList &values, Writer writer)
{
    const QString literal = values.isEmpty() ? sql : sqlWithLiterals(sql, values);
    if (literal.isNull())
        return text("Ukaz ni uspel!");
    const std::optional<QList<Token>> list = oneStatement(literal);
    if (!list)
        return text("Dovoljen je le en cel ukaz naenkrat!");
    bool writesConfig = false;
    const QString keys = configKeysRefusal(*list, &writesConfig);
    if (!keys.isEmpty() || writer == GlobalAdmin)
        return keys;
    return stationAdminRefusal(*list, sql, values, writesConfig);
}

bool readsConfigTable(const QString &sql)
{
    const std::optional<Plan> planned = plan(sql, {});
    if (!planned)
        return true;
    const QHash<qint64, Database> connected = databases();
    QSet<qint64> numbers;
    for (const auto &page : planned->read)
        numbers << page.first;
    for (const qint64 number : qAsConst(numbers)) {
        const QString schema = connected.value(number).name;
        if (schema.isEmpty())
            return true;
        const QAny pages = dbAccess()->answeredQuery(
            QStringLiteral("select rootpage from %1.sqlite_master where tbl_name like 'config'")
                .arg(sqlIdentifier(schema)));
        if (pages.type() != QAny::List)
            return true;
        for (int i = 0; i < pages.size(); ++i) {
            const qint64 root = pages.value(i).value(QStringLiteral("ROOTPAGE")).toLongLong();
            if (planned->read.contains(qMakePair(number, root)))
                return true;
        }
    }
    return false;
}

} // namespace SqlGuard
