#pragma once
// AMF0 reader: a pure decoder over bytes. Reads one value after another from a
// buffer (command messages carry several in a row); object references index the
// objects read so far by this reader. Errors say what and where.
#include "AmfValue.h"
#include "base/Expected.h"

#include <QByteArrayView>

namespace amf {

class ClassAliases;

class Amf3Reader;

class Amf0Reader {
public:
    explicit Amf0Reader(QByteArrayView data);
    // Class names of typed records are mapped through aliases (which must outlive the reader).
    Amf0Reader(QByteArrayView data, const ClassAliases *aliases);
    ~Amf0Reader();
    Amf0Reader(const Amf0Reader &) = delete;
    Amf0Reader &operator=(const Amf0Reader &) = delete;

    // Reads the next value; on error the reader stays at the failing offset.
    base::Expected<Value> read();
    bool atEnd() const;
    qsizetype position() const;

private:
    struct Impl;
    Impl *d;
};

// Decodes exactly one value; `used` receives the bytes consumed.
base::Expected<Value> decodeAmf0(QByteArrayView data, qsizetype *used = nullptr, const ClassAliases *aliases = nullptr);

} // namespace amf
