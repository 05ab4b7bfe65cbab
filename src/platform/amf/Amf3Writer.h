#pragma once
// AMF3 writer. Keeps string, object and trait reference tables across the
// values it writes. Ints outside the 29-bit range are written as doubles.
#include "AmfValue.h"

#include <QByteArray>

namespace amf {

class Amf3Writer {
public:
    Amf3Writer();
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

QByteArray encodeAmf3(const Value &v);

} // namespace amf
