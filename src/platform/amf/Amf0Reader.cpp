/*
 * Wraps the decoding engine so that successive reads continue through one input with one object
 * table, letting a reference reach values from earlier reads.
 */
#include "Amf0Reader.h"

#include "Amf0Decoder.h"
#include "ReaderCore.h"

namespace amf {

struct Amf0Reader::Impl : ReaderCore<Amf0Decoder> {
    using ReaderCore::ReaderCore;
};

Amf0Reader::Amf0Reader(QByteArrayView data) : Amf0Reader(data, nullptr) {}

Amf0Reader::Amf0Reader(QByteArrayView data, const ClassAliases *aliases) : d(new Impl(data, aliases)) {}

Amf0Reader::~Amf0Reader()
{
    delete d;
}

base::Expected<Value> Amf0Reader::read()
{
    return d->read();
}

bool Amf0Reader::atEnd() const
{
    return d->in.atEnd();
}

qsizetype Amf0Reader::position() const
{
    return d->in.pos();
}

base::Expected<Value> decodeAmf0(QByteArrayView data, qsizetype *used, const ClassAliases *aliases)
{
    Amf0Reader reader(data, aliases);
    auto v = reader.read();
    // On failure `used` is left untouched; bytes remaining after the value are not an error.
    if (v && used) *used = reader.position();
    return v;
}

} // namespace amf
