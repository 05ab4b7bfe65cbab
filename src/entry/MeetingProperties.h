#pragma once
// The record of "getMeetingProperties": what the deposition joiner asks for
// and the reading rules for its values (the service sends flags as numbers or
// as the texts "1" and "0").
#include "amf/AmfValue.h"

#include <QStringList>

namespace entry {

struct MeetingProperties {
    // The names the properties request asks for, in order. "Meet_Password"
    // is not among them: nothing of the client reads it.
    static const QStringList &propList();

    // The number 0, the text "0", an empty text or false; a missing field
    // does not read as zero.
    static bool readsAsZero(const amf::Value &v);
    // The number 1, the text "1" or true.
    static bool equalsOne(const amf::Value &v);
    // Whether the comma-joined rights text holds `right` (items trimmed).
    static bool grants(const amf::Value &rights, const QString &right);
};

} // namespace entry
