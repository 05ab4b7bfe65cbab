#pragma once
// Values written on the probe's command line: JSON (objects, lists, numbers,
// true/false/null), anything else is a text.
#include "amf/AmfValue.h"

class ValueText {
public:
    static amf::Value parse(const QString &text);
};
