#pragma once
// AMF0 writer. Values of types AMF0 lacks (vectors, dictionaries, byte arrays)
// are written through the AMF3 switch marker (0x11), which is how media
// servers accept them.
#include "AmfValue.h"

#include <QByteArray>

namespace amf {

class ClassAliases;

class Amf0Writer {
public:
    Amf0Writer();
    // Class names of typed records are mapped through aliases (which must outlive the writer).
    explicit Amf0Writer(const ClassAliases *aliases);
    ~Amf0Writer();
    Amf0Writer(const Amf0Writer &) = delete;
    Amf0Writer &operator=(const Amf0Writer &) = delete;

    void write(const Value &v);
    const QByteArray &data() const;
    QByteArray take();

private:
    struct Impl;
    Impl *d;
};

QByteArray encodeAmf0(const Value &v, const ClassAliases *aliases = nullptr);

} // namespace amf
