#pragma once
// The sample data of the AMF benchmark: a web-service answer of 10,000
// records of 15 fields, and a 1 MB byte array.
#include "amf/AmfValue.h"

namespace benchamf {

amf::Value records(int count = 10000);
amf::Value megabyte();

} // namespace benchamf
