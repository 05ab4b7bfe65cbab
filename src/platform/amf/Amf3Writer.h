#pragma once
// AMF3 writer. Keeps string, object and trait reference tables across the
// values it writes. Ints outside the 29-bit range are written as doubles.
#include "AmfValue.h"

#include <QByteArray>

namespace amf {

class ClassAliases;

class Amf3Writer {
public:
    Amf3Writer();
    // Class names of typed records are mapped through aliases (which must outlive the writer).
    explicit Amf3Writer(const ClassAliases *aliases);
    ~Amf3Writer();
    Amf3Writer(const Amf3Writer &) = delete;
    Amf3Writer &operator=(const Amf3Writer &) = delete;

    void write(const Value &v);
    const QByteArray &data() const;
    QByteArray take();

private:
    struct Impl;
    Impl *d;
};

QByteArray encodeAmf3(const Value &v, const ClassAliases *aliases = nullptr);

} // namespace amf
