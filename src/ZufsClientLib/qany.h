#pragma once

#include <QHash>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <new>

class QAny;
class QAnyRecordBlocks;
class QDebug;
class QSqlQuery;

// The value record that handles share. Owns its string, list or hash; the count of its
// handles sits in the record, so that a record is 16 bytes.
class QAnyData : public QSharedData
{
public:
    QAnyData();
    explicit QAnyData(int type);
    explicit QAnyData(bool b);
    explicit QAnyData(qint64 i);
    explicit QAnyData(double v);
    explicit QAnyData(QString &&text);
    QAnyData(const QAnyData &other);
    QAnyData &operator=(const QAnyData &other);
    ~QAnyData();

    void clear();
    void copyFrom(const QAnyData &other);
    // Drops one handle's share; the last one destroys the record and frees its memory.
    static void release(QAnyData *record);

    // The string of a String record, kept in place (a QString is one pointer wide).
    QString &text() { return *std::launder(reinterpret_cast<QString *>(value.s)); }
    const QString &text() const
    {
        return *std::launder(reinterpret_cast<const QString *>(value.s));
    }
    // The elements of a List record and the entries of a Hash record, kept in place as well.
    QList<QAny> &elements();
    const QList<QAny> &elements() const;
    QHash<QString, QAny> &entries();
    const QHash<QString, QAny> &entries() const;

    qint16 type;
    quint16 slot; // place in a QAnyRecordBlocks block, 0 for a record of its own
    union
    {
        bool b;
        qint64 i;
        double d;
        alignas(QString) unsigned char s[sizeof(QString)]; // QString, QList or QHash
        void *p;
    } value;
};

// A handle of a shared value. Copies share the record; clone() makes an independent copy.
class QAny
{
public:
    enum Type {
        Invalid = 0,
        Null = 1,
        Bool = 2,
        Integer = 3,
        Double = 4,
        String = 5,
        List = 6,
        Hash = 7
    };

    QAny();
    QAny(Type type);
    QAny(bool value);
    QAny(int value);
    QAny(qint64 value);
    QAny(double value);
    QAny(const char *text, int length = -1);
    QAny(const QString &text);
    QAny(const QStringList &texts);
    QAny(const QAny &other);
    ~QAny();
    QAny &operator=(const QAny &other);

    void reset(Type type = Invalid);
    QAny clone() const;
    void clear();

    Type type() const;
    const char *typeName() const;
    static const char *typeName(int code);

    int size() const;
    QStringList keys() const;
    QList<QAny> *list() const;
    QHash<QString, QAny> *hash() const;

    bool contains(const QString &key) const;
    bool contains(int index) const;
    QAny value(const QString &key, const QAny &defaultValue) const;
    QAny value(const QString &key) const;
    QAny value(int index) const;

    QAny &operator[](const QString &key);
    QAny &operator[](int index);
    const QAny &operator[](const QString &key) const;
    const QAny &operator[](int index) const;

    bool insert(const QString &key, const QAny &value);
    bool append(const QAny &value);
    bool prepend(const QAny &value);
    bool insert(int index, const QAny &value);
    bool remove(const QString &key);
    bool remove(int index);

    // A list keeps its handles on the heap: while a QAnyRecordBlocks::Filling lives on the
    // thread, they are taken from its blocks.
    static void *operator new(size_t size);
    static void *operator new(size_t, void *where) { return where; }
    static void operator delete(void *handle);
    static void operator delete(void *, void *) { }

    // The key of a query's result column in each of its rows: the column's name in upper case.
    static QString rowKey(const QString &columnName);

    bool operator==(const QAny &other) const;
    bool operator!=(const QAny &other) const { return !(*this == other); }

    bool toBool(bool *ok = nullptr) const;
    qint64 toLongLong(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    QString toString(bool *ok = nullptr) const;
    QString toJson() const;
    QVariant toVariant() const;

    static QAny fromVariant(const QVariant &variant);
    // The rows of an executed query, a List (empty without rows); Null when a step failed
    // after the first rows or, with a codec, the codec is unknown.
    static QAny fromSqlQuery(QSqlQuery &query);
    static QAny fromSqlQuery(QSqlQuery &query, const QString &codecName);
    // Reads one whole JSON text (an object or an array); Invalid on any failure.
    static QAny fromJson(const QString &text);

    // The one Null value handed out for missing entries; never changed.
    static const QAny sharedNull;

private:
    friend class QAnyRecordBlocks;
    // Takes a new record, which no handle shares yet.
    explicit QAny(QAnyData *record);
    bool keyToIndex(const QString &key, int *index) const;

    QAnyData *d; // shared; null only in a handle handed over
};

// Makes values whose records are packed in blocks of many, as a reader makes the values of a
// document: one allocation for many records, and a tree half the size. A block is freed
// when the last record in it is gone, so a value kept from a document keeps its block.
// One thread makes the values; they may be released anywhere.
class QAnyRecordBlocks
{
public:
    QAnyRecordBlocks();
    ~QAnyRecordBlocks();
    QAnyRecordBlocks(const QAnyRecordBlocks &) = delete;
    QAnyRecordBlocks &operator=(const QAnyRecordBlocks &) = delete;

    QAny make(QAny::Type type);
    QAny make(bool value);
    QAny make(qint64 value);
    QAny make(double value);
    QAny make(QString text);
    // Gives up the handle of a value made here once one copy of it sits in a tree that is
    // being built: that copy keeps the value. No other thread sees the value yet, so its
    // count is set without an atomic operation. The handle is left empty: only its
    // destruction may follow.
    static void handOver(QAny &made);

    // The next value starts a new block, the smallest again: values made after it never
    // share a block with those made before.
    void restart();

    // While it lives, the handles that lists on this thread put on the heap are taken from
    // the blocks as well.
    class Filling
    {
    public:
        explicit Filling(QAnyRecordBlocks &blocks);
        ~Filling();
        Filling(const Filling &) = delete;
        Filling &operator=(const Filling &) = delete;

    private:
        QAnyRecordBlocks *m_outer;
    };

private:
    friend class QAny;
    int takeSlot() { return m_used < m_size ? m_used++ : takeSlotInNewBlock(); }
    int takeSlotInNewBlock();
    template<typename Content> QAny makeRecord(Content &&content);
    void releaseBlock();

    char *m_block; // a count, then the records
    int m_used; // slots taken, the count's own included
    int m_size; // slots of the block
    int m_nextSize;
};

QDebug operator<<(QDebug stream, const QAny &value);

// JSON string literal of a text, quotes included.
QString quoteJsonString(const QString &text);

Q_DECLARE_METATYPE(QAny)
