#pragma once
// AMF0 type markers.
#include <QtGlobal>

namespace amf {

enum : quint8 {
    kNumber0 = 0x00,
    kBoolean0 = 0x01,
    kString0 = 0x02,
    kObject0 = 0x03,
    kMovieClip0 = 0x04,   // reserved, never sent
    kNull0 = 0x05,
    kUndefined0 = 0x06,
    kReference0 = 0x07,
    kEcmaArray0 = 0x08,
    kObjectEnd0 = 0x09,
    kStrictArray0 = 0x0A,
    kDate0 = 0x0B,
    kLongString0 = 0x0C,
    kUnsupported0 = 0x0D,
    kRecordSet0 = 0x0E,   // reserved, never sent
    kXmlDocument0 = 0x0F,
    kTypedObject0 = 0x10,
    kAvmPlus0 = 0x11,     // the next value is AMF3
};

} // namespace amf
