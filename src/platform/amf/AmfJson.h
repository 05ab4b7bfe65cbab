#pragma once
// The canonical JSON form of amf::Value, for people who read wire traffic and
// for tests that compare with other AMF libraries. Every type that plain JSON
// would blur carries a tag, so that fromJson(toJson(v)) == v:
//
//   null, true/false, "text"      as themselves
//   {"int": 5}                    {"double": 1.5}  ("NaN", "Infinity", "-Infinity", "-0")
//   {"undefined": true}           {"date": ms, "zone": minutes}
//   {"xml": "<a/>"}               {"xmldocument": "<a/>"}
//   {"bytes": "<base64>"}
//   {"array": [v...], "keyed": [[k, v]...]}           ("keyed" only when present)
//   {"ecma": [[k, v]...]}
//   {"object": [[k, v]...], "class": "c", "sealed": n, "dynamic": b, "externalizable": b}
//   {"vector-int" | "vector-uint" | "vector-double": [n...], "fixed": b}
//   {"vector-object": [v...], "class": "c", "fixed": b}
//   {"dictionary": [[k, v]...], "weak": b}
//
//   {"ref": n}                    (with JsonReferences: the n-th compound value again)
//
// Members are [name, value] pairs so that key order survives. The "class",
// "sealed", "dynamic", "externalizable", "fixed" and "weak" fields may be left
// out when reading; they default to what a new value of that kind has.
#include "AmfValue.h"
#include "base/Expected.h"

#include <QHash>
#include <QJsonValue>
#include <QList>

namespace amf {

// Sharing kept across one stream of values (one reader's or one writer's
// worth). Writing: a compound value (record, list, ECMA array, vector,
// dictionary) met again is written {"ref": n}, n counting compound values
// from 0 in the order they first appear. Reading: {"ref": n} gives that same
// value again, sharing its payload, so a writer emits its reference once
// more. A reference into the value that holds it would be a cycle, which
// values cannot hold: it is refused.
class JsonReferences {
public:
    int written() const { return m_next; }

private:
    friend QJsonValue toJson(const Value &, JsonReferences *);
    friend class JsonReferenceReader;
    QHash<const void *, int> m_ids; // writing: payload -> n
    int m_next = 0;
    QList<Value> m_values;           // reading: n -> value
    QList<bool> m_done;
};

QJsonValue toJson(const Value &v);
QJsonValue toJson(const Value &v, JsonReferences *refs);

// How many values v holds when every shared part is counted each time it is
// reached, as a JSON text or any walk that does not follow sharing would see
// it; stops counting past limit. Decoded input can share a part many times
// over (a reference in each of two members, nested), so a walk that would
// expand it checks this first.
qsizetype expandedSize(const Value &v, qsizetype limit);
base::Expected<Value> fromJson(const QJsonValue &json);
base::Expected<Value> fromJson(const QJsonValue &json, JsonReferences *refs);

} // namespace amf
