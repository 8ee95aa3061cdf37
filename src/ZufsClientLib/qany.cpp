/*
 * Holds a value whose type is chosen at run time in a small counted record, with indexing,
 * conversions, JSON text, Qt variants and SQL rows built on top. Copying a QAny shares its record,
 * so a change made in the record shows through the other handles; clone() gives a separate tree.
 * Records live on the heap or, when made by QAnyRecordBlocks, in blocks of slots that are freed
 * with their last user; the record's slot number tells QAnyData::release() which applies. While a
 * Filling exists, handles created on the heap by that thread come from its blocks too.
 */
#include "qany.h"

#include <QDebug>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>

#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#define QANY_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QANY_ADDRESS_SANITIZER
#endif
#endif
#ifdef QANY_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// ---- QAnyData -------------------------------------------------------------------------------

// A string, list or hash lives in the record itself: each is one pointer wide.
static_assert(sizeof(QList<QAny>) == sizeof(QString) && alignof(QList<QAny>) <= alignof(QString),
              "a list fits in the record");
static_assert(sizeof(QHash<QString, QAny>) == sizeof(QString)
                  && alignof(QHash<QString, QAny>) <= alignof(QString),
              "a hash fits in the record");

// Views the value bytes as the list that placement new built there, so it may be called only while
// the record holds a list. The same goes for entries() and a hash.
QList<QAny> &QAnyData::elements()
{
    return *std::launder(reinterpret_cast<QList<QAny> *>(value.s));
}

const QList<QAny> &QAnyData::elements() const
{
    return *std::launder(reinterpret_cast<const QList<QAny> *>(value.s));
}

QHash<QString, QAny> &QAnyData::entries()
{
    return *std::launder(reinterpret_cast<QHash<QString, QAny> *>(value.s));
}

const QHash<QString, QAny> &QAnyData::entries() const
{
    return *std::launder(reinterpret_cast<const QHash<QString, QAny> *>(value.s));
}

QAnyData::QAnyData() : type(QAny::Invalid), slot(0)
{
    value.p = nullptr;
}

// Builds the empty value of a type. String, list and hash are real objects inside the value bytes,
// so they need placement new here and an explicit destructor call in clear().
QAnyData::QAnyData(int code) : type(qint16(code)), slot(0)
{
    value.p = nullptr;
    switch (code) {
    case QAny::Bool:
        value.b = false;
        break;
    case QAny::Integer:
        value.i = 0;
        break;
    case QAny::Double:
        value.d = 0.0;
        break;
    case QAny::String:
        new (value.s) QString;
        break;
    case QAny::List:
        new (value.s) QList<QAny>;
        break;
    case QAny::Hash:
        new (value.s) QHash<QString, QAny>;
        break;
    default:
        break;
    }
}

QAnyData::QAnyData(bool b) : type(QAny::Bool), slot(0)
{
    // A bool fills one byte; clearing the pointer first gives the remaining bytes a defined value.
    value.p = nullptr;
    value.b = b;
}

QAnyData::QAnyData(qint64 i) : type(QAny::Integer), slot(0)
{
    value.i = i;
}

QAnyData::QAnyData(double v) : type(QAny::Double), slot(0)
{
    value.d = v;
}

QAnyData::QAnyData(QString &&text) : type(QAny::String), slot(0)
{
    new (value.s) QString(std::move(text));
}

// The count starts afresh and slot is 0, because both describe where and by whom a record is held,
// not its content. The type is Invalid at first so that the clear() inside copyFrom() finds
// nothing to destroy.
QAnyData::QAnyData(const QAnyData &other) : QSharedData(), type(QAny::Invalid), slot(0)
{
    value.p = nullptr;
    copyFrom(other);
}

QAnyData &QAnyData::operator=(const QAnyData &other)
{
    // copyFrom() clears its target first, which on self-assignment would destroy the source.
    if (this != &other)
        copyFrom(other);
    return *this;
}

QAnyData::~QAnyData()
{
    clear();
}

void QAnyData::clear()
{
    switch (type) {
    case QAny::String:
        text().~QString();
        break;
    case QAny::List:
        elements().~QList<QAny>();
        break;
    case QAny::Hash:
        entries().~QHash<QString, QAny>();
        break;
    default:
        break;
    }
    // The type must change together with the destructor call, or the next clear() would destroy
    // the same object again. A cleared record is Null, not Invalid.
    type = QAny::Null;
    value.p = nullptr;
}

// Makes a deep copy: list elements and hash values are cloned, so the copy shares no records with
// the source. The source must not live inside this record, since the old content goes first.
void QAnyData::copyFrom(const QAnyData &other)
{
    clear();
    type = other.type;
    switch (other.type) {
    case QAny::Bool:
        value.b = other.value.b;
        break;
    case QAny::Integer:
        value.i = other.value.i;
        break;
    case QAny::Double:
        value.d = other.value.d;
        break;
    case QAny::String:
        new (value.s) QString(other.text());
        break;
    case QAny::List:
        new (value.s) QList<QAny>;
        elements().reserve(other.elements().size());
        for (const QAny &element : other.elements())
            elements().append(element.clone());
        break;
    case QAny::Hash:
        new (value.s) QHash<QString, QAny>;
        entries().reserve(other.entries().size());
        for (auto it = other.entries().cbegin(); it != other.entries().cend(); ++it)
            entries().insert(it.key(), it.value().clone());
        break;
    default:
        value.p = nullptr;
        break;
    }
}

// ---- Record blocks ---------------------------------------------------------------------------

namespace {

constexpr size_t slotBytes = 16;
static_assert(sizeof(QAnyData) == slotBytes, "a record fills a slot");
static_assert(sizeof(QAny) + sizeof(char *) <= slotBytes, "a handle and its block fill a slot");
// Block sizes double from 32 slots up to 4096, which at 16 bytes a slot is 512 bytes up to 64 KiB.
constexpr int firstBlockSlots = 32;
constexpr int largestBlockSlots = 4096;
static_assert(largestBlockSlots <= 65536, "a slot number fits in the record");

// The first slot of a block holds the count of its records still alive, plus one while the
// block is being filled.
QAtomicInt &liveCount(char *block)
{
    return *std::launder(reinterpret_cast<QAtomicInt *>(block));
}

// A slot given back is never taken again; the address sanitizer is told, so that a use of
// it shows as it would for memory of its own.
void poisonSlot(void *slot)
{
#ifdef QANY_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(slot, slotBytes);
#else
    Q_UNUSED(slot)
#endif
}

void dropFromBlock(char *block, int count)
{
    // fetchAndAddOrdered() returns the count before the change. If it equals the share given up,
    // nothing is left, and exactly one thread sees that and frees the block.
    if (liveCount(block).fetchAndAddOrdered(-count) == count) {
        liveCount(block).~QAtomicInt();
        std::free(block);
    }
}

// The blocks that take the handles a list puts on the heap, while a reader fills the list.
thread_local QAnyRecordBlocks *fillingBlocks = nullptr;

} // namespace

void QAnyData::release(QAnyData *record)
{
    if (record->ref.deref())
        return;
    // The slot number is read before the destructor runs, as it is needed afterwards to find the
    // block. Slot 0 holds a block's counter, so no record lives there and 0 can mean a record with
    // heap memory of its own.
    const int slot = record->slot;
    if (slot == 0) {
        delete record;
        return;
    }
    record->~QAnyData();
    // Poisoning comes before the count drops, because the drop may free the whole block.
    poisonSlot(record);
    // Slots are numbered from the start of the block, so going back slot times 16 bytes gives its
    // address: a record in slot 3 lies 48 bytes in.
    dropFromBlock(reinterpret_cast<char *>(record) - slot * slotBytes, 1);
}

QAnyRecordBlocks::QAnyRecordBlocks()
    : m_block(nullptr), m_used(0), m_size(0), m_nextSize(firstBlockSlots)
{
}

QAnyRecordBlocks::~QAnyRecordBlocks()
{
    releaseBlock();
}

// The slots never taken and the filling's own share are given up at once.
void QAnyRecordBlocks::releaseBlock()
{
    // A new block of 32 slots counts 32: 31 usable slots and the filling's share. With five slots
    // taken m_used is 6, so 32 - 6 + 1 = 27 is given up and 5 remains, one for each slot still in
    // use.
    if (m_block)
        dropFromBlock(m_block, m_size - m_used + 1);
    m_block = nullptr;
    m_used = m_size = 0;
}

void QAnyRecordBlocks::restart()
{
    releaseBlock();
    m_nextSize = firstBlockSlots;
}

int QAnyRecordBlocks::takeSlotInNewBlock()
{
    // Giving up the old block first leaves this object empty but consistent if the allocation
    // fails. Records already made in the old block stay alive through its count.
    releaseBlock();
    char *block = static_cast<char *>(std::malloc(size_t(m_nextSize) * slotBytes));
    if (!block)
        throw std::bad_alloc();
    // Every slot counts as alive until it is taken or given up.
    new (block) QAtomicInt(m_nextSize);
    m_block = block;
    // Slot 0 holds the counter, so the first slot handed out is 1 and m_used ends up at 2.
    m_used = 1;
    m_size = m_nextSize;
    m_nextSize = qMin(m_nextSize * 2, largestBlockSlots);
    return m_used++;
}

// Builds a record in the next free slot and returns its first handle.
template<typename Content> QAny QAnyRecordBlocks::makeRecord(Content &&content)
{
    const int slot = takeSlot();
    auto *record = new (m_block + slot * slotBytes) QAnyData(std::forward<Content>(content));
    // The slot is set after construction because the record constructors set it to 0; without it
    // release() would pass block memory to delete.
    record->slot = quint16(slot);
    return QAny(record);
}

// Drops the share of a handle whose value has just been copied to one other place, without an
// atomic decrement. A count of 2 means this handle and that copy; the plain store relies on no
// other thread changing the count meanwhile. Afterwards the handle has no record and may only be
// destroyed.
void QAnyRecordBlocks::handOver(QAny &made)
{
    if (made.d->ref.loadRelaxed() != 2)
        return; // shared already: it is released as any handle
    made.d->ref.storeRelaxed(1);
    made.d = nullptr;
}

// Remembers the blocks in use before, so that fillings can nest; they must end in reverse order
// and on the thread that began them.
QAnyRecordBlocks::Filling::Filling(QAnyRecordBlocks &blocks) : m_outer(fillingBlocks)
{
    fillingBlocks = &blocks;
}

QAnyRecordBlocks::Filling::~Filling()
{
    fillingBlocks = m_outer;
}

// A handle on the heap follows the block it lives in, or null when it has memory of its own.
void *QAny::operator new(size_t size)
{
    char *memory;
    char *block = nullptr;
    // A slot has room for the 8-byte block pointer and a handle of up to 8 bytes. Anything larger,
    // or made while no filling is active, gets its own memory with a null block pointer in front.
    if (fillingBlocks && size <= slotBytes - sizeof(char *)) {
        const int slot = fillingBlocks->takeSlot();
        block = fillingBlocks->m_block;
        memory = block + slot * slotBytes;
    } else {
        memory = static_cast<char *>(::operator new(size + sizeof(char *)));
    }
    *reinterpret_cast<char **>(memory) = block;
    return memory + sizeof(char *);
}

void QAny::operator delete(void *handle)
{
    if (!handle)
        return;
    // Steps back over the pointer that operator new put in front of the handle. It names the block
    // even when the filling has long ended or the delete happens on another thread.
    char *memory = static_cast<char *>(handle) - sizeof(char *);
    char *block = *reinterpret_cast<char **>(memory);
    if (!block) {
        ::operator delete(memory);
        return;
    }
    poisonSlot(memory);
    dropFromBlock(block, 1);
}

QAny QAnyRecordBlocks::make(QAny::Type type)
{
    // The cast to int selects the record constructor that takes a type code.
    return makeRecord(int(type));
}

QAny QAnyRecordBlocks::make(bool value)
{
    return makeRecord(value);
}

QAny QAnyRecordBlocks::make(qint64 value)
{
    return makeRecord(value);
}

QAny QAnyRecordBlocks::make(double value)
{
    return makeRecord(value);
}

QAny QAnyRecordBlocks::make(QString text)
{
    return makeRecord(std::move(text));
}

// ---- QAny: construction ---------------------------------------------------------------------

const QAny QAny::sharedNull;

// Takes a record that no other handle holds yet, so the count can be stored plainly. Passing a
// shared record would wipe out the count of its other holders.
QAny::QAny(QAnyData *record) : d(record)
{
    d->ref.storeRelaxed(1);
}

QAny::QAny() : QAny(new QAnyData(int(Null))) { }

QAny::QAny(Type type) : QAny(new QAnyData(int(type))) { }

QAny::QAny(bool b) : QAny(new QAnyData(b)) { }

QAny::QAny(int i) : QAny(qint64(i)) { }

QAny::QAny(qint64 i) : QAny(new QAnyData(i)) { }

QAny::QAny(double v) : QAny(new QAnyData(v)) { }

// A null text gives an empty string value, not a Null one. A negative length means that the text
// runs up to its closing zero.
QAny::QAny(const char *text, int length)
    : QAny(new QAnyData(text ? QString::fromUtf8(text, length < 0 ? -1 : length) : QString()))
{
}

QAny::QAny(const QString &text) : QAny(new QAnyData(QString(text))) { }

QAny::QAny(const QStringList &texts) : QAny(new QAnyData(int(List)))
{
    d->elements().reserve(texts.size());
    for (const QString &text : texts)
        d->elements().append(QAny(text));
}

// Shares the record instead of copying it, so the other handle must still have one: a handle
// passed through handOver() cannot be copied.
QAny::QAny(const QAny &other) : d(other.d)
{
    d->ref.ref();
}

QAny::~QAny()
{
    // The pointer is null after handOver(), when the record is already left to the other holder.
    if (d)
        QAnyData::release(d);
}

QAny &QAny::operator=(const QAny &other)
{
    // Counting up first keeps the record alive when both handles hold the same one: a count of 1
    // goes to 2 and back to 1 instead of reaching 0.
    other.d->ref.ref();
    QAnyData::release(d);
    d = other.d;
    return *this;
}

// Gives this handle a new record and leaves other holders with the old value. clear() differs: it
// empties the shared record, so all its holders see Null.
void QAny::reset(Type type)
{
    *this = QAny(type);
}

QAny QAny::clone() const
{
    return QAny(new QAnyData(*d));
}

void QAny::clear()
{
    d->clear();
}

// ---- QAny: reading --------------------------------------------------------------------------

QAny::Type QAny::type() const
{
    return Type(d->type);
}

const char *QAny::typeName() const
{
    return typeName(d->type);
}

const char *QAny::typeName(int code)
{
    // The type code is the index into this table, so the names must keep the order of the codes,
    // and a new type needs its name at the matching place.
    static const char *const names[]
        = { "Invalid", "Null", "Bool", "Integer", "Double", "String", "List", "Hash" };
    if (code < Invalid || code > Hash)
        return "Unknown";
    return names[code];
}

int QAny::size() const
{
    switch (d->type) {
    case String:
        return d->text().size();
    case List:
        return d->elements().size();
    case Hash:
        return d->entries().size();
    default:
        return 0;
    }
}

QStringList QAny::keys() const
{
    return d->type == Hash ? d->entries().keys() : QStringList();
}

// Points into the shared record, so edits made through it show in every handle of that record. The
// pointer is valid while the record lives and keeps its type; for other types it is null.
QList<QAny> *QAny::list() const
{
    return d->type == List ? &d->elements() : nullptr;
}

QHash<QString, QAny> *QAny::hash() const
{
    return d->type == Hash ? &d->entries() : nullptr;
}

// A key names a list index when it is a base-10 integer inside the list.
bool QAny::keyToIndex(const QString &key, int *index) const
{
    bool ok = false;
    *index = key.toInt(&ok, 10);
    // In a list of three, "2" is accepted while "3", "-1" and "x" are not. The index is written
    // even when the answer is false, so callers may use it only after true.
    return ok && *index >= 0 && *index < size();
}

bool QAny::contains(const QString &key) const
{
    int index;
    switch (d->type) {
    case Hash:
        return d->entries().contains(key);
    case List:
        return keyToIndex(key, &index);
    default:
        return false;
    }
}

bool QAny::contains(int index) const
{
    switch (d->type) {
    case Hash:
        return d->entries().contains(QString::number(index));
    case List:
        return index >= 0 && index < d->elements().size();
    default:
        return false;
    }
}

// Looks up without inserting and without warnings. The handle returned shares the element's
// record, so clear() on it or an append to it changes the stored value too.
QAny QAny::value(const QString &key, const QAny &defaultValue) const
{
    int index;
    if (d->type == List && keyToIndex(key, &index))
        return d->elements().at(index);
    if (d->type == Hash) {
        auto it = d->entries().constFind(key);
        if (it != d->entries().cend())
            return it.value();
    }
    return defaultValue;
}

QAny QAny::value(const QString &key) const
{
    return value(key, sharedNull);
}

QAny QAny::value(int index) const
{
    // A negative index gives Null before the type is looked at, for a hash as well.
    if (index < 0)
        return sharedNull;
    switch (d->type) {
    case List:
        return index < d->elements().size() ? d->elements().at(index) : sharedNull;
    case Hash:
        // A hash has text keys only, so the number 5 looks up the key "5".
        return d->entries().value(QString::number(index), sharedNull);
    case String:
        // A string gives one UTF-16 unit as a new string value, not a reference into the text.
        return index < d->text().size() ? QAny(QString(d->text().at(index))) : sharedNull;
    default:
        return sharedNull;
    }
}

// ---- QAny: indexing -------------------------------------------------------------------------

static void warnInvalidType(const QAny &value)
{
    qWarning().noquote() << "QAny::operator[] invalid type=" << value.typeName();
}

static void warnInvalidIndex(int index, const QAny &value)
{
    qWarning().noquote() << "QAny::operator[] invalid index=" << index
                         << "or type=" << value.typeName();
}

// Gives a place to write to and creates it when missing. Starting from Null, v["a"]["b"] = 1 makes
// v a hash, adds a Null under "a", turns that into a hash in turn and yields {"a":{"b":1}}.
QAny &QAny::operator[](const QString &key)
{
    switch (d->type) {
    case List: {
        bool ok = false;
        const int index = key.toInt(&ok, 10);
        // keyToIndex() is not used here because it refuses an index past the end, while the
        // integer version of this operator extends the list.
        if (ok && index >= 0)
            return (*this)[index];
        warnInvalidType(*this);
        return *this;
    }
    case Invalid:
    case Null:
        // reset() replaces the record of this handle alone, so copies of the former Null value
        // stay Null.
        reset(Hash);
        Q_FALLTHROUGH();
    case Hash:
        return d->entries()[key];
    default:
        warnInvalidType(*this);
        // The caller gets this value itself, so an assignment to the result replaces the whole
        // value.
        return *this;
    }
}

QAny &QAny::operator[](int index)
{
    if (index < 0) {
        warnInvalidIndex(index, *this);
        return *this;
    }
    switch (d->type) {
    case Invalid:
    case Null:
        reset(List);
        Q_FALLTHROUGH();
    case List: {
        QList<QAny> &elements = d->elements();
        // Fills the list up to the index, each gap with a Null record of its own: index 2 on an
        // empty list leaves three elements.
        while (elements.size() <= index)
            elements.append(QAny());
        return elements[index];
    }
    case Hash:
        return d->entries()[QString::number(index)];
    default:
        warnInvalidIndex(index, *this);
        return *this;
    }
}

// The read-only form does not insert: a missing key or index gives the shared Null. Types other
// than list and hash, Null included, give a warning and this value itself, whereas value() returns
// Null silently.
const QAny &QAny::operator[](const QString &key) const
{
    int index;
    switch (d->type) {
    case List:
        return keyToIndex(key, &index) ? d->elements().at(index) : sharedNull;
    case Hash: {
        auto it = d->entries().constFind(key);
        return it != d->entries().cend() ? it.value() : sharedNull;
    }
    default:
        qWarning().noquote() << "QAny::operator[] invalid key=" << QStringLiteral("\"%1\"").arg(key)
                             << "or type=" << typeName();
        return *this;
    }
}

const QAny &QAny::operator[](int index) const
{
    if (index < 0) {
        warnInvalidIndex(index, *this);
        return *this;
    }
    switch (d->type) {
    case List:
        return index < d->elements().size() ? d->elements().at(index) : sharedNull;
    case Hash: {
        auto it = d->entries().constFind(QString::number(index));
        return it != d->entries().cend() ? it.value() : sharedNull;
    }
    default:
        warnInvalidIndex(index, *this);
        return *this;
    }
}

// ---- QAny: editing --------------------------------------------------------------------------

bool QAny::insert(const QString &key, const QAny &value)
{
    if (d->type != Hash)
        return false;
    d->entries().insert(key, value);
    return true;
}

// Stores a handle that shares the record of the value, not a copy. A container must therefore not
// be put inside itself: the records would keep each other alive and toJson() would not end.
bool QAny::append(const QAny &value)
{
    if (d->type != List)
        return false;
    d->elements().append(value);
    return true;
}

bool QAny::prepend(const QAny &value)
{
    if (d->type != List)
        return false;
    d->elements().prepend(value);
    return true;
}

bool QAny::insert(int index, const QAny &value)
{
    // An index equal to the size is allowed and adds at the end.
    if (d->type != List || index < 0 || index > d->elements().size())
        return false;
    d->elements().insert(index, value);
    return true;
}

bool QAny::remove(const QString &key)
{
    int index;
    if (d->type == Hash)
        return d->entries().remove(key) > 0;
    // A number as text works as a list position here; the elements behind it move down by one.
    if (d->type == List && keyToIndex(key, &index)) {
        d->elements().removeAt(index);
        return true;
    }
    return false;
}

bool QAny::remove(int index)
{
    if (d->type == List && index >= 0 && index < d->elements().size()) {
        d->elements().removeAt(index);
        return true;
    }
    if (d->type == Hash)
        return d->entries().remove(QString::number(index)) > 0;
    return false;
}

// ---- QAny: equality -------------------------------------------------------------------------

// The left value's type decides how the right one is read.
bool QAny::operator==(const QAny &other) const
{
    bool ok = false;
    switch (d->type) {
    case Invalid:
    case Null:
        // Null equals Null and Invalid equals Invalid, but not each other.
        return other.d->type == d->type;
    case Bool:
        // The ok flag guards against default results: a list read as a bool gives false, yet must
        // not equal a Bool of false.
        return other.toBool(&ok) == d->value.b && ok;
    case Integer:
        // The right side is cut to an integer first, so 1 == 1.5 holds, while 1.5 == 1 compares
        // doubles and does not.
        return other.toLongLong(&ok) == d->value.i && ok;
    case Double:
        return other.toDouble(&ok) == d->value.d && ok;
    case String:
        return other.toString(&ok) == d->text() && ok;
    case List: {
        if (other.d->type != List || other.size() != size())
            return false;
        if (other.d == d)
            return true;
        for (int i = 0; i < size(); ++i) {
            if (d->elements().at(i) != other.d->elements().at(i))
                return false;
        }
        return true;
    }
    case Hash: {
        if (other.d->type != Hash || other.size() != size())
            return false;
        const QHash<QString, QAny> &theirs = other.d->entries();
        // The order of the entries does not matter. Sizes are equal at this point, so finding
        // every key of this side in the other leaves no room for an extra key there.
        for (auto it = d->entries().cbegin(); it != d->entries().cend(); ++it) {
            auto match = theirs.constFind(it.key());
            if (match == theirs.cend() || it.value() != match.value())
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- QAny: conversions ----------------------------------------------------------------------

static bool setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
    return value;
}

bool QAny::toBool(bool *ok) const
{
    setOk(ok, true);
    switch (d->type) {
    case Bool:
        return d->value.b;
    case Integer:
        return d->value.i != 0;
    case Double:
        return d->value.d != 0.0;
    case String:
        if (d->text().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        // The words true and false are the only texts accepted, in upper or lower case; "1" or an
        // empty text gives false with ok cleared.
        if (d->text().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
            setOk(ok, false);
        return false;
    default:
        return setOk(ok, false);
    }
}

// Toward zero; values outside the 64-bit range are clamped, NaN gives 0.
static qint64 truncateToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // As a double this limit rounds up to 2^63, which no longer fits in 64 bits, so the comparison
    // must include equality; converting such a value with a cast would be undefined.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

qint64 QAny::toLongLong(bool *ok) const
{
    setOk(ok, true);
    switch (d->type) {
    case Bool:
        return d->value.b ? 1 : 0;
    case Integer:
        return d->value.i;
    case Double:
        return truncateToInteger(d->value.d);
    case String: {
        bool converted = false;
        // Only whole base-10 numbers are read: the text "12.5" fails with 0, while a Double of
        // 12.5 gives 12.
        const qint64 result = d->text().toLongLong(&converted, 10);
        setOk(ok, converted);
        return converted ? result : 0;
    }
    default:
        setOk(ok, false);
        return 0;
    }
}

double QAny::toDouble(bool *ok) const
{
    setOk(ok, true);
    switch (d->type) {
    case Bool:
        return d->value.b ? 1.0 : 0.0;
    case Integer:
        // Integers beyond 2^53 may be rounded, since a double has no more digits for them.
        return double(d->value.i);
    case Double:
        return d->value.d;
    case String: {
        bool converted = false;
        const double result = d->text().toDouble(&converted);
        setOk(ok, converted);
        return converted ? result : 0.0;
    }
    default:
        setOk(ok, false);
        return 0.0;
    }
}

QString QAny::toString(bool *ok) const
{
    setOk(ok, true);
    switch (d->type) {
    case Bool:
        return d->value.b ? QStringLiteral("true") : QStringLiteral("false");
    case Integer:
        return QString::number(d->value.i);
    case Double:
        // Fourteen digits hide binary rounding: 0.1 + 0.2 gives 0.3 here, while appendJson()
        // writes 0.30000000000000004. Comparing a String with a Double uses this shorter text.
        return QString::number(d->value.d, 'g', 14);
    case String:
        return d->text();
    default:
        setOk(ok, false);
        return QString();
    }
}

// ---- JSON text ------------------------------------------------------------------------------

static void appendJsonEscape(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '"':
        out += QLatin1String("\\\"");
        break;
    case '\\':
        out += QLatin1String("\\\\");
        break;
    case '\b':
        out += QLatin1String("\\b");
        break;
    case '\f':
        out += QLatin1String("\\f");
        break;
    case '\n':
        out += QLatin1String("\\n");
        break;
    case '\r':
        out += QLatin1String("\\r");
        break;
    case '\t':
        out += QLatin1String("\\t");
        break;
    default:
        // Remaining control characters: a reader refuses them raw.
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        break;
    }
}

// Must accept every character that JSON forbids raw inside a string. Other text, non-ASCII letters
// included, passes through unchanged.
static bool needsJsonEscape(QChar c)
{
    return c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\');
}

static void appendQuotedJsonString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    // Marks the start of the run not yet written, so that plain text is copied in pieces instead
    // of character by character. For a"b the quote writes the run a, then its escape, and the mark
    // moves to b.
    const QChar *plain = begin;
    for (const QChar *c = begin; c != end; ++c) {
        if (!needsJsonEscape(*c))
            continue;
        out.append(plain, int(c - plain));
        appendJsonEscape(out, *c);
        plain = c + 1;
    }
    // Writes what follows the last escape, or the whole text when nothing was escaped.
    out.append(plain, int(end - plain));
    out += QLatin1Char('"');
}

QString quoteJsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendQuotedJsonString(out, text);
    return out;
}

// Appends to one shared string and calls itself for nested values, which spares a temporary string
// per element.
static void appendJson(QString &out, const QAny &value)
{
    switch (value.type()) {
    case QAny::Invalid:
        // Invalid is written as a quoted word, so a reader gets an ordinary string back.
        out += QLatin1String("\"Invalid\"");
        break;
    case QAny::Null:
        out += QLatin1String("null");
        break;
    // A whole number loses its fraction mark: the double 2.0 is written as 2.
    case QAny::Double:
        // JSON has no text for NaN or infinity.
        if (!std::isfinite(value.toDouble()))
            out += QLatin1String("null");
        else // the shortest text that reads back as the same double
            out += QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QAny::Bool:
    case QAny::Integer:
        out += value.toString();
        break;
    case QAny::String:
        appendQuotedJsonString(out, value.toString());
        break;
    case QAny::List: {
        out += QLatin1Char('[');
        bool first = true;
        for (const QAny &element : qAsConst(*value.list())) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            appendJson(out, element);
        }
        out += QLatin1Char(']');
        break;
    }
    case QAny::Hash: {
        out += QLatin1Char('{');
        bool first = true;
        const QHash<QString, QAny> &entries = *value.hash();
        // Members come in the order of the hash, which is not fixed, so equal values can give
        // different texts; compare values with ==, not their JSON.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            appendQuotedJsonString(out, it.key());
            out += QLatin1Char(':');
            appendJson(out, it.value());
        }
        out += QLatin1Char('}');
        break;
    }
    }
}

QString QAny::toJson() const
{
    QString out;
    appendJson(out, *this);
    return out;
}

// ---- Variants and SQL -----------------------------------------------------------------------

QVariant QAny::toVariant() const
{
    switch (d->type) {
    case Bool:
        return QVariant(d->value.b);
    case Integer:
        return QVariant(qlonglong(d->value.i));
    case Double:
        return QVariant(d->value.d);
    case String:
        return QVariant(d->text());
    case List: {
        QVariantList variants;
        variants.reserve(size());
        for (const QAny &element : qAsConst(d->elements()))
            variants.append(element.toVariant());
        return variants;
    }
    case Hash: {
        QVariantHash variants;
        for (auto it = d->entries().cbegin(); it != d->entries().cend(); ++it)
            variants.insert(it.key(), it.value().toVariant());
        return variants;
    }
    // Null and Invalid both become an invalid variant, which fromVariant() reads back as Invalid.
    default:
        return QVariant();
    }
}

// Serves both QVariantMap and QVariantHash, whose iterators offer the same key() and value().
template<typename Map> static QAny hashFromVariantMap(const Map &map)
{
    QAny result(QAny::Hash);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), QAny::fromVariant(it.value()));
    return result;
}

QAny QAny::fromVariant(const QVariant &variant)
{
    // An invalid variant also reports itself as null, so this test has to come before the next one
    // to keep the two apart.
    if (!variant.isValid())
        return QAny(Invalid);
    // This is where an SQL NULL becomes Null, whatever the type of its column.
    if (variant.isNull())
        return QAny(Null);
    switch (int(variant.type())) {
    case QVariant::Bool:
        return QAny(variant.toBool());
    case QVariant::Int:
        return QAny(variant.toInt());
    case QVariant::UInt:
        return QAny(qint64(variant.toUInt()));
    case QVariant::LongLong:
        return QAny(qint64(variant.toLongLong()));
    case QVariant::ULongLong:
        return QAny(qint64(variant.toULongLong()));
    case QVariant::Double:
        return QAny(variant.toDouble());
    case QVariant::Char:
        return QAny(QString(variant.toChar()));
    case QVariant::String:
        return QAny(variant.toString());
    case QVariant::ByteArray: {
        // The text ends at the first zero byte.
        const QByteArray bytes = variant.toByteArray();
        return QAny(QString::fromUtf8(bytes.constData(),
                                      int(qstrnlen(bytes.constData(), uint(bytes.size())))));
    }
    case QVariant::List: {
        QAny result(List);
        for (const QVariant &element : variant.toList())
            result.append(fromVariant(element));
        return result;
    }
    case QVariant::StringList:
        return QAny(variant.toStringList());
    case QVariant::Map:
        return hashFromVariantMap(variant.toMap());
    case QVariant::Hash:
        return hashFromVariantMap(variant.toHash());
    // Variant types without a case above, such as dates, become Invalid.
    default:
        return QAny(Invalid);
    }
}

// Rows store their columns under upper-case names, so a lookup by column name should build its key
// here as well.
QString QAny::rowKey(const QString &columnName)
{
    return columnName.toUpper();
}

// Columns whose names differ only in case get the same key; in a row the later one then replaces
// the earlier.
static QStringList upperColumnNames(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList names;
    names.reserve(record.count());
    for (int column = 0; column < record.count(); ++column)
        names.append(QAny::rowKey(record.fieldName(column)));
    return names;
}

namespace {

// A step that failed after the first rows ends them as if they were all: such rows are none.
QAny completeRows(const QSqlQuery &query, const QAny &rows)
{
    // Lets callers tell the cases apart: an empty list means a query without rows, Null means that
    // reading failed.
    if (!query.lastError().isValid())
        return rows;
    qWarning() << "QAny::fromSqlQuery: the rows end with an error:" << query.lastError().text();
    return QAny(QAny::Null);
}

} // namespace

// Expects an executed query and starts with its next row, so rows the caller has already stepped
// past are not included. The query is left behind its last row.
QAny QAny::fromSqlQuery(QSqlQuery &query)
{
    QAny rows(List);
    const QStringList names = upperColumnNames(query);
    while (query.next()) {
        QAny row(Hash);
        for (int column = 0; column < names.size(); ++column)
            row.insert(names.at(column), fromVariant(query.value(column)));
        rows.append(row);
    }
    return completeRows(query, rows);
}

QAny QAny::fromSqlQuery(QSqlQuery &query, const QString &codecName)
{
    QAny rows(List);
    QTextCodec *codec = QTextCodec::codecForName(codecName.toUtf8().constData());
    // An unknown codec is reported before the query is stepped, so its rows can still be read.
    if (!codec) {
        qWarning() << Q_FUNC_INFO << "no codec" << codecName;
        return QAny(Null);
    }
    const QStringList names = upperColumnNames(query);
    while (query.next()) {
        QAny row(Hash);
        for (int column = 0; column < names.size(); ++column) {
            // Recovers the original bytes from text in which each byte became one character, then
            // decodes them anew. With Windows-1250 the byte B3 arrives as U+00B3, goes back to B3
            // and becomes the letter U+0142.
            const QByteArray bytes = query.value(column).toString().toLatin1();
            // Every column becomes a String here, numbers included, and an SQL NULL becomes an
            // empty string, unlike in the overload without a codec.
            row.insert(names.at(column), QAny(codec->toUnicode(bytes)));
        }
        rows.append(row);
    }
    return completeRows(query, rows);
}

// ---- Debug output ---------------------------------------------------------------------------

QDebug operator<<(QDebug stream, const QAny &value)
{
    stream.nospace() << "QAny<" << value.typeName() << ">(\"" << qUtf8Printable(value.toJson())
                     << "\")";
    // Turns automatic spacing back on for what the caller writes next, as nospace() acts on the
    // shared stream and not just on this value.
    stream.space();
    return stream;
}
