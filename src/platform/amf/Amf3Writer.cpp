/*
 * Joins an output buffer to the Amf3Encoder that appends to it, both kept in Impl.
 */
#include "Amf3Writer.h"

#include "Amf3Encoder.h"

namespace amf {

struct Amf3Writer::Impl {
    explicit Impl(const ClassAliases *aliases) : encoder(&buffer, aliases) {}
    // Declared before the encoder, which is constructed with its address.
    QByteArray buffer;
    Amf3Encoder encoder;
};

Amf3Writer::Amf3Writer() : Amf3Writer(nullptr) {}

Amf3Writer::Amf3Writer(const ClassAliases *aliases) : d(new Impl(aliases)) {}

Amf3Writer::~Amf3Writer()
{
    delete d;
}

void Amf3Writer::write(const Value &v)
{
    d->encoder.write(v);
}

const QByteArray &Amf3Writer::data() const
{
    return d->buffer;
}

QByteArray Amf3Writer::take()
{
    // Empties the buffer but not the encoder's tables, so later output can refer back to values
    // already taken.
    return std::exchange(d->buffer, QByteArray());
}

QByteArray encodeAmf3(const Value &v, const ClassAliases *aliases)
{
    Amf3Writer writer(aliases);
    writer.write(v);
    return writer.take();
}

} // namespace amf
