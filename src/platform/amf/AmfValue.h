#pragma once
// The one value type for everything that crosses a wire or lands in a device
// file: web-service answers, media-server calls and shared-object slots, saved
// records. It models the AMF0/AMF3 data model closely enough that a value read
// from the wire and written back is the same value: int stays int, double stays
// double, undefined stays distinct from null, typed records keep their class
// name and key order is kept.
//
// Copies are cheap: compound values share their payload and detach on write.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <memory>
#include <utility>

namespace amf {

enum class Type : quint8 {
    Undefined,
    Null,
    Bool,
    Int,          // AMF3 29-bit integer (and any int the app makes)
    Double,
    String,
    Date,
    Xml,          // AMF3 XML (E4X)
    XmlDocument,  // AMF3 legacy XMLDocument / AMF0 XML document marker
    ByteArray,
    Array,        // dense list, optionally with an associative part (AMF3) or ECMA form (AMF0)
    Object,       // keyed record, anonymous or typed by class name
    VectorInt,
    VectorUInt,
    VectorDouble,
    VectorObject,
    Dictionary,
};

QString typeName(Type t);

class Value;
// A name and a value, as records are built from (record(), ecmaArray(),
// setMembers()).
using Member = std::pair<QString, Value>;
using Members = QList<Member>;
class MemberList;

struct DateValue {
    double ms = 0;       // milliseconds since the epoch, UTC
    qint16 timezone = 0; // AMF0 zone field (minutes); AMF3 has none
};

class Value {
public:
    Value() {}    // undefined
    Value(std::nullptr_t) : m_meta(tagMeta(Tag::Null)) {} // null
    Value(bool b) : m_meta(tagMeta(Tag::Bool)) { m_bool = b; }
    Value(int i) : m_meta(tagMeta(Tag::Int)) { m_int = qint32(i); }
    Value(double d) : m_meta(tagMeta(Tag::Double)) { m_double = d; }
    Value(const QString &s) : Value(QString(s)) {}
    Value(QString &&s)
    {
        // The common case in line (a decoder makes tens of thousands): a
        // text in storage, near its start and not too long, taken as it is.
        QString::DataPointer &dp = s.data_ptr();
        const quintptr offset = quintptr(dp.data()) - quintptr(dp.d_ptr());
        if (dp.d_ptr() && dp.size > 0 && quint64(dp.size) <= kMaxLength && offset <= 0xffffffffu) {
            m_data = dp.d_ptr();
            m_meta = tagMeta(Tag::String) | quint64(dp.size) << 32 | offset;
            dp.d = nullptr;
            dp.ptr = nullptr;
            dp.size = 0;
        } else {
            adoptText(std::move(s), Tag::String);
        }
    }
    Value(const char *s) : Value(QString::fromUtf8(s)) {}
    Value(QStringView s) : Value(s.toString()) {}
    Value(const Value &o) : m_raw(o.m_raw), m_meta(o.m_meta)
    {
        if (!o.isScalarTag()) share();
    }
    Value(Value &&o) noexcept : m_raw(o.m_raw), m_meta(o.m_meta)
    {
        // Every payload is relocatable: moving takes its bits, the source
        // becomes undefined without running a destructor.
        o.m_meta = 0;
    }
    Value &operator=(const Value &o)
    {
        if (this != &o) {
            Value copy(o);
            swap(copy);
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            // o may live inside the payload this value drops: take it first.
            const quint64 raw = o.m_raw;
            const quint64 meta = o.m_meta;
            o.m_meta = 0;
            if (!isScalarTag()) release();
            m_raw = raw;
            m_meta = meta;
        }
        return *this;
    }
    ~Value()
    {
        if (!isScalarTag()) release();
    }
    void swap(Value &o) noexcept
    {
        std::swap(m_raw, o.m_raw);
        std::swap(m_meta, o.m_meta);
    }

    static Value null() { return Value(nullptr); }
    static Value undefined() { return Value(); }
    static Value date(double msSinceEpoch, qint16 timezone = 0);
    static Value date(const QDateTime &dt);
    static Value xml(const QString &text);
    static Value xmlDocument(const QString &text);
    static Value bytes(const QByteArray &data);
    // A list (AMF0 strict array / AMF3 dense array).
    static Value list(QList<Value> items = {});
    // An AMF0 ECMA array: keyed, written with the ECMA marker.
    static Value ecmaArray(Members members = {});
    // A keyed record; a non-empty class name makes it a typed record.
    static Value record(const QString &className = {});
    static Value record(std::initializer_list<Member> members, const QString &className = {});
    // From names and their values (as many); see setMembers().
    static Value record(const QString &className, QList<QString> names, QList<Value> values);
    // As above, the values at values[0, names.size()) taken as they are into
    // the record's own block (their bytes move: the caller then drops them
    // without destroying them): a record in one allocation, as decoders make
    // them.
    static Value record(const QString &className, QList<QString> names, Value *values);
    // As above with the class name and names of `like` (a record), which the
    // two then share.
    static Value record(const Value &like, Value *values);
    // A vector: type is one of the Vector* types; className only for VectorObject.
    static Value vector(Type type, QList<Value> items = {}, bool fixed = false, const QString &className = {});
    static Value dictionary(QList<std::pair<Value, Value>> entries = {}, bool weakKeys = false);
    // The externalizable proxies of the remoting gateways, each wrapping one
    // value: "flex.messaging.io.ArrayCollection" (a list, under "source") and
    // "flex.messaging.io.ObjectProxy" (a record, under "object").
    static Value arrayCollection(QList<Value> items = {});
    static Value objectProxy(Value object);

    Type type() const;
    bool isUndefined() const { return type() == Type::Undefined; }
    bool isNull() const { return type() == Type::Null; }
    bool isNullish() const { return isUndefined() || isNull(); }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isList() const { return type() == Type::Array; }
    bool isRecord() const { return type() == Type::Object; }
    bool isVector() const;

    // Loose conversions in the manner of the servers' scripting side:
    // numbers from numeric texts, flags from "1"/"0"/"true", texts from numbers.
    bool toBool() const;
    double toDouble() const;
    qint64 toInt() const;
    QString toString() const;
    QByteArray toBytes() const;     // ByteArray payload (empty otherwise)
    DateValue toDate() const;       // Date payload (zero otherwise)
    QDateTime toDateTime() const;   // Date as UTC QDateTime (invalid otherwise)

    // Keyed access: records, and the associative part of arrays / ECMA arrays.
    // Reading a missing key gives undefined.
    const Value &get(QStringView key) const;
    const Value &operator[](QStringView key) const { return get(key); }
    const Value &operator[](const char *key) const { return get(QString::fromUtf8(key)); }
    bool contains(QStringView key) const;
    // Sets a key; an existing key keeps its place, a new one goes last.
    // On a value that is not keyed, turns it into an anonymous record first.
    Value &set(const QString &key, Value v);
    bool remove(QStringView key);
    QStringList keys() const;
    // The members in order (empty when not keyed): a view that lasts while
    // the value does and is not changed.
    MemberList members() const;
    // Replaces the members, repeated names and all, in the order given; on a
    // value that is not keyed, turns it into an anonymous record first.
    void setMembers(Members members);
    // As above from names and their values (as many): decoders hand records
    // of one class the same list of names, which they then share.
    void setMembers(QList<QString> names, QList<Value> values);
    // Appends a member without looking for an earlier one of the same name
    // (the caller knows it is new); turns a value that is not keyed into a record.
    Value &appendMember(const QString &key, Value v);
    Value &memberRef(qsizetype i);    // detaches; i within members()
    void removeMemberAt(qsizetype i);
    QString className() const;        // typed records and object vectors
    void setClassName(const QString &name);

    // Object trait details kept for exact AMF3 round trips.
    bool isDynamic() const;             // record has a dynamic part
    int sealedCount() const;            // how many leading members are sealed
    void setTraits(bool dynamic, int sealedCount);
    bool isExternalizable() const;      // decoded from an externalizable class
    void setExternalizable(bool ext);
    bool isEcma() const;                // AMF0 ECMA array form

    // List access: arrays (dense part) and vectors.
    int size() const;
    const Value &at(int i) const;
    Value &append(Value v);
    const QList<Value> &items() const;  // empty list when not a list
    QList<Value> &itemsRef();           // detaches; the value must be a list or vector
    bool isFixedVector() const;

    // Dictionaries.
    const QList<std::pair<Value, Value>> &entries() const;
    bool weakKeys() const;

    // The wrapped value of "flex.messaging.io.ArrayCollection",
    // "flex.messaging.io.ArrayList" and "flex.messaging.io.ObjectProxy"; the
    // value itself for anything else.
    const Value &unwrapped() const;

    // Identity of a shared compound payload (records, arrays, vectors,
    // dictionaries); null for scalars. Writers use it to emit references.
    const void *payloadId() const;

    bool operator==(const Value &o) const;
    bool operator!=(const Value &o) const { return !(*this == o); }

    // Compact one-line text for logs and test failures.
    QString debugString() const;

    // Shared payloads of compound values; the count is of the values holding one.
    struct Shared {
        Shared() = default;
        Shared(const Shared &) {}
        Shared &operator=(const Shared &) { return *this; }
        mutable QAtomicInt refs = 1;
    };
    // The class name and member names of a record. The records of one
    // class read from one answer share one (the decoder hands every record
    // whose members follow its predecessor's the same one), so each holds
    // only its values; a change to one's names or class name copies them
    // first.
    struct Shape : Shared {
        QString className;
        QList<QString> names;
    };
    // A record made in one allocation keeps its values in its own block,
    // past its end (ownValues of them), and reads them there: the first
    // write to them copies them into a list of its own, and those in the
    // block go with the record. A record's lists (values made by hand, an
    // array's items) are made when first needed: an answer has thousands of
    // records, and a record decoded in one block needs none.
    struct Keyed : Shared {
        Keyed() : dynamic(true), externalizable(false), ecma(false), valuesInBlock(false) {}
        Keyed(const Keyed &o);       // lists of its own, values in o's block copied
        Keyed &operator=(const Keyed &) = delete;
        ~Keyed();
        // A payload with values in its block is one allocation of more than
        // sizeof(Keyed) bytes, freed as one.
        static void *operator new(std::size_t size) { return ::operator new(size); }
        static void *operator new(std::size_t, void *at) noexcept { return at; }
        static void operator delete(void *p) { ::operator delete(p); }
        Value *ownBlock() { return reinterpret_cast<Value *>(reinterpret_cast<char *>(this) + sizeof(Keyed)); }
        const Value *ownBlock() const { return const_cast<Keyed *>(this)->ownBlock(); }

        // One for each name.
        const Value *valuesData() const
        {
            return valuesInBlock ? ownBlock() : lists ? lists->values.constData() : nullptr;
        }
        qsizetype valuesSize() const { return valuesInBlock ? ownValues : lists ? lists->values.size() : 0; }
        QList<Value> &valuesRef();   // a list of its own (copied from the block on first use)
        const QList<Value> &dense() const;
        QList<Value> &denseRef();
        const QList<QString> &names() const;
        QList<QString> &namesRef();  // a shape of its own first
        const QString &className() const;
        void setClassName(const QString &name);
        void shareShape(const Keyed &o);

        Type kind = Type::Object;    // Object or Array
        bool dynamic : 1;
        bool externalizable : 1;
        bool ecma : 1;
        bool valuesInBlock : 1;      // the values are the ownValues in this payload's block
        int sealedCount = 0;
        qint32 ownValues = 0;        // values in this payload's own block
        Shape *shape = nullptr;      // none: no class name and no names
        struct Lists {
            QList<Value> values;
            QList<Value> dense;      // arrays only
        };
        std::unique_ptr<Lists> lists;

    private:
        Shape *shapeMut();
    };
    struct Vec : Shared { Type kind; bool fixed = false; QString className; QList<Value> items; };
    struct Dict : Shared { bool weakKeys = false; QList<std::pair<Value, Value>> entries; };

private:
    // Boxed: a text or byte array too long (or too far from its storage's
    // start) for the 16 bytes, held in a Box; m_aux then says which it is.
    enum class Tag : quint8 { Undefined, Null, Bool, Int, Double, Date, String, Xml, XmlDocument, Bytes, Keyed, Vec, Dict, Boxed };
    struct Box : Shared { QString text; QByteArray bytes; };

    // m_meta: m_aux in the low 32 bits, then a length of 24 bits, then the
    // tag in the top 4 (a longer text or byte array is boxed).
    static constexpr quint64 kMaxLength = (quint64(1) << 24) - 1;
    static constexpr quint64 tagMeta(Tag t) { return quint64(t) << 60; }
    Tag tag() const { return Tag(m_meta >> 60); }
    void setTag(Tag t) { m_meta = (m_meta & ~tagMeta(Tag(15))) | tagMeta(t); }
    quint32 aux() const { return quint32(m_meta); }
    qsizetype length() const { return qsizetype((m_meta >> 32) & kMaxLength); }
    void setMeta(Tag t, quint64 length, quint32 aux) { m_meta = tagMeta(t) | length << 32 | aux; }
    Tag textTag() const { return tag() == Tag::Boxed ? Tag(aux()) : tag(); } // the tag a boxed value stands for

    bool isScalarTag() const { return tag() < Tag::String; }
    void share();                    // one more holder of a payload with a destructor
    void release();                  // drops such a payload
    // Takes the storage of a text / byte array: a text or byte array sits in
    // the value as its storage and where its first element lies past the
    // storage's start (static and raw data are copied into storage first).
    void adoptText(QString &&s, Tag t);
    void adoptBytes(QByteArray &&b);
    const void *firstElement() const { return m_data ? reinterpret_cast<const char *>(m_data) + aux() : nullptr; }
    QString text() const;
    QStringView textView() const
    {
        if (tag() == Tag::Boxed) return m_box->text;
        return QStringView(static_cast<const char16_t *>(firstElement()), length());
    }
    QByteArrayView bytesView() const
    {
        if (tag() == Tag::Boxed) return m_box->bytes;
        return QByteArrayView(static_cast<const char *>(firstElement()), length());
    }
    template <typename T> static Value holding(Tag tag, T *payload);

    const Keyed *keyed() const { return tag() == Tag::Keyed ? m_keyed : nullptr; }
    Keyed *keyedMut();
    const Vec *vec() const { return tag() == Tag::Vec ? m_vec : nullptr; }
    Vec *vecMut();

    union {
        quint64 m_raw = 0;
        bool m_bool;
        qint32 m_int;
        double m_double;      // also a date's milliseconds (its zone in m_aux)
        QArrayData *m_data;   // String, Xml, XmlDocument, Bytes (null only when empty)
        Keyed *m_keyed;
        Vec *m_vec;
        Dict *m_dict;
        Box *m_box;
    };
    quint64 m_meta = 0;
};

// One member of a keyed value as members() gives it.
struct MemberRef {
    const QString &first;
    const Value &second;
};

class MemberList {
public:
    class const_iterator {
    public:
        using difference_type = qsizetype;
        using value_type = MemberRef;
        const_iterator(const QString *name, const Value *value) : m_name(name), m_value(value) {}
        MemberRef operator*() const { return {*m_name, *m_value}; }
        const_iterator &operator++()
        {
            ++m_name;
            ++m_value;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_value == o.m_value; }
        bool operator!=(const const_iterator &o) const { return m_value != o.m_value; }

    private:
        const QString *m_name;
        const Value *m_value;
    };

    MemberList() = default;
    MemberList(const QString *names, const Value *values, qsizetype size) : m_names(names), m_values(values), m_size(size) {}

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    MemberRef at(qsizetype i) const { return {m_names[i], m_values[i]}; }
    MemberRef operator[](qsizetype i) const { return at(i); }
    MemberRef first() const { return at(0); }
    MemberRef last() const { return at(m_size - 1); }
    const_iterator begin() const { return {m_names, m_values}; }
    const_iterator end() const { return {m_names + m_size, m_values + m_size}; }
    // A list of pairs of its own.
    Members toList() const;

private:
    const QString *m_names = nullptr;
    const Value *m_values = nullptr;
    qsizetype m_size = 0;
};

// Canonical wire class names of the remoting gateways' proxies.
inline constexpr const char *kArrayCollection = "flex.messaging.io.ArrayCollection";
inline constexpr const char *kObjectProxy = "flex.messaging.io.ObjectProxy";
inline constexpr const char *kArrayList = "flex.messaging.io.ArrayList";

} // namespace amf

Q_DECLARE_TYPEINFO(amf::Value, Q_RELOCATABLE_TYPE);
