/*
 * Owns the output buffer and the encoder that appends to it, so successive writes share one object
 * table.
 */
#include "Amf0Writer.h"

#include "Amf0Encoder.h"

namespace amf {

struct Amf0Writer::Impl {
    // The encoder keeps the buffer's address, so the buffer is declared first and outlives it.
    explicit Impl(const ClassAliases *aliases) : encoder(&buffer, aliases) {}
    QByteArray buffer;
    Amf0Encoder encoder;
};

Amf0Writer::Amf0Writer() : Amf0Writer(nullptr) {}

Amf0Writer::Amf0Writer(const ClassAliases *aliases) : d(new Impl(aliases)) {}

Amf0Writer::~Amf0Writer()
{
    delete d;
}

void Amf0Writer::write(const Value &v)
{
    d->encoder.write(v);
}

const QByteArray &Amf0Writer::data() const
{
    return d->buffer;
}

QByteArray Amf0Writer::take()
{
    // Empties the buffer but not the encoder's object table.
    return std::exchange(d->buffer, QByteArray());
}

QByteArray encodeAmf0(const Value &v, const ClassAliases *aliases)
{
    Amf0Writer writer(aliases);
    writer.write(v);
    return writer.take();
}

} // namespace amf
