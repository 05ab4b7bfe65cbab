#pragma once
// Colours and other style values as the skin and settings records hold them:
// texts in "0x" hexadecimal form ("0xFF8800"), "#" forms, or numbers.
#include "amf/AmfValue.h"

#include <QColor>
#include <optional>

namespace ui {

// The colour of `v`, or nothing when it holds none.
std::optional<QColor> colorFromValue(const amf::Value &v);

} // namespace ui
