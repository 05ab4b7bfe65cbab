#pragma once
// A row of AMF values as command, data and shared-object messages carry them.
// The AMF0 form is plain AMF0 values one after another. The AMF3 form (command
// and data message types 17 and 15) opens with a zero format byte and holds
// AMF0 values, where any value may switch to AMF3 with the 0x11 marker.
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QByteArrayView>
#include <QList>

namespace rtmp {

class AmfValues {
public:
    // Writes `values`; in the AMF3 form, texts and numbers stay AMF0 (the
    // command name and transaction id must), everything else is switched.
    static QByteArray encode(const QList<amf::Value> &values, bool amf3Form);
    // Reads values up to the end of `data`. Errors name the value's index and offset.
    static base::Expected<QList<amf::Value>> decode(QByteArrayView data, bool amf3Form);

    // One value in the AMF0 form with the AMF3 switch honoured; `used` gets its length.
    static base::Expected<amf::Value> decodeOne(QByteArrayView data, qsizetype *used);
    static void encodeOne(QByteArray &out, const amf::Value &v, bool amf3);
};

} // namespace rtmp
