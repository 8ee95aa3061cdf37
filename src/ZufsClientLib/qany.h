#pragma once

#include <QHash>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <new>

class QAny;
class QDebug;
class QSqlQuery;

// The value record that handles share. Owns its string, list or hash; the count of its
// handles sits in the record, so that a value is one allocation of 16 bytes.
class QAnyData : public QSharedData
{
public:
    QAnyData();
    explicit QAnyData(int type);
    QAnyData(const QAnyData &other);
    QAnyData &operator=(const QAnyData &other);
    ~QAnyData();

    void clear();
    void copyFrom(const QAnyData &other);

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

    qint32 type;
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
    QAny(const QAny &other) = default;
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

    bool operator==(const QAny &other) const;
    bool operator!=(const QAny &other) const { return !(*this == other); }

    bool toBool(bool *ok = nullptr) const;
    qint64 toLongLong(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    QString toString(bool *ok = nullptr) const;
    QString toJson() const;
    QVariant toVariant() const;

    static QAny fromVariant(const QVariant &variant);
    static QAny fromSqlQuery(QSqlQuery &query);
    static QAny fromSqlQuery(QSqlQuery &query, const QString &codecName);
    // Reads one whole JSON text (an object or an array); Invalid on any failure.
    static QAny fromJson(const QString &text);

    // The one Null value handed out for missing entries; never changed.
    static const QAny sharedNull;

private:
    explicit QAny(QAnyData *record);
    bool keyToIndex(const QString &key, int *index) const;

    QExplicitlySharedDataPointer<QAnyData> d;
};

QDebug operator<<(QDebug stream, const QAny &value);

// JSON string literal of a text, quotes included.
QString quoteJsonString(const QString &text);

Q_DECLARE_METATYPE(QAny)
