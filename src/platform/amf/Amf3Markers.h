/*
 * Holds the byte that announces the type of each AMF3 value, and the bounds within which an
 * integer keeps its integer form.
 */
#pragma once
// AMF3 type markers.
#include <QtGlobal>

namespace amf {

enum : quint8 {
    kUndefined3 = 0x00,
    kNull3 = 0x01,
    kFalse3 = 0x02,
    kTrue3 = 0x03,
    kInteger3 = 0x04,
    kDouble3 = 0x05,
    kString3 = 0x06,
    kXmlDoc3 = 0x07,
    kDate3 = 0x08,
    kArray3 = 0x09,
    kObject3 = 0x0A,
    kXml3 = 0x0B,
    kByteArray3 = 0x0C,
    kVectorInt3 = 0x0D,
    kVectorUInt3 = 0x0E,
    kVectorDouble3 = 0x0F,
    kVectorObject3 = 0x10,
    kDictionary3 = 0x11,
};

// AMF3 integers hold 29 bits, signed.
inline constexpr qint32 kMinInt29 = -(1 << 28);
// 268435455; the encoder sends 268435456 as a double.
inline constexpr qint32 kMaxInt29 = (1 << 28) - 1;

} // namespace amf
