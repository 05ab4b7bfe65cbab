#pragma once
// How the board reads the values of its shapes. Values keep the types the
// server or the tools gave them (numbers, texts, flags, lists of points), so
// every reader converts in the manner of the servers' scripting side.
#include "amf/AmfValue.h"

namespace meetingboard {

using Value = amf::Value;

namespace value {

// A number: numbers as they are, texts parsed (blank text 0, other text not a
// number), flags 0 or 1, null 0, a missing value not a number.
double number(const Value &v);
// number() cut toward zero to a whole number; not a number gives 0, and the
// result is held inside [-2^31, 2^31 - 1].
int whole(const Value &v);
// A double cut toward zero to a whole number, held as in whole().
int whole(double d);
// False for missing, null, false, 0, not a number and empty text.
bool truthy(const Value &v);
// Missing or null.
bool absent(const Value &v);
// Equality after conversion: equal types compare directly; a number against
// a text or a flag compares as numbers; null equals missing.
bool looselyEqual(const Value &a, const Value &b);
// Halves rounded upward (the board's rounding).
int roundHalfUp(double d);

} // namespace value
} // namespace meetingboard
