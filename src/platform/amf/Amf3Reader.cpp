/*
 * Offers Amf3Decoder as a public reader: Impl builds on ReaderCore, and the methods pass their
 * calls on to it.
 */
#include "Amf3Reader.h"

#include "Amf3Decoder.h"
#include "ReaderCore.h"

namespace amf {

struct Amf3Reader::Impl : ReaderCore<Amf3Decoder> {
    using ReaderCore::ReaderCore;
};

Amf3Reader::Amf3Reader(QByteArrayView data) : Amf3Reader(data, nullptr) {}

Amf3Reader::Amf3Reader(QByteArrayView data, const ClassAliases *aliases) : d(new Impl(data, aliases)) {}

Amf3Reader::~Amf3Reader()
{
    delete d;
}

base::Expected<Value> Amf3Reader::read()
{
    return d->read();
}

bool Amf3Reader::atEnd() const
{
    return d->in.atEnd();
}

qsizetype Amf3Reader::position() const
{
    return d->in.pos();
}

base::Expected<Value> decodeAmf3(QByteArrayView data, qsizetype *used, const ClassAliases *aliases)
{
    Amf3Reader reader(data, aliases);
    auto v = reader.read();
    // *used is set on success only. Bytes left after the value are no error here, so a caller who
    // minds them compares *used with the size.
    if (v && used) *used = reader.position();
    return v;
}

} // namespace amf
