#pragma once
// AMF3 reader: a pure decoder over bytes. Reads one value after another; the string,
// object and trait reference tables are kept across the values of one reader, as
// an AMF3 body needs. Errors say what and where.
#include "AmfValue.h"
#include "base/Expected.h"

#include <QByteArrayView>

namespace amf {

class ClassAliases;



class Amf3Reader {
public:
    explicit Amf3Reader(QByteArrayView data);
    // Class names of typed records are mapped through aliases (which must outlive the reader).
    Amf3Reader(QByteArrayView data, const ClassAliases *aliases);
    ~Amf3Reader();
    Amf3Reader(const Amf3Reader &) = delete;
    Amf3Reader &operator=(const Amf3Reader &) = delete;

    // Reads the next value; on error the reader stays at the failing offset.
    base::Expected<Value> read();
    bool atEnd() const;
    qsizetype position() const;

private:
    struct Impl;
    Impl *d;
};

// Decodes exactly one value; `used` receives the bytes consumed.
base::Expected<Value> decodeAmf3(QByteArrayView data, qsizetype *used = nullptr, const ClassAliases *aliases = nullptr);

} // namespace amf
