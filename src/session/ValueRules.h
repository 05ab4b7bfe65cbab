#pragma once
// How the endpoint reads the loosely typed values of the server's updates and
// of the meeting information. The server sends flags as booleans, numbers or
// numeric texts; these rules say once how each kind is read.
#include "amf/AmfValue.h"

#include <QString>
#include <optional>

namespace session {

// A number, or a text that reads as one; NaN for anything else (a missing
// value included).
double numberValue(const amf::Value &v);
// The same with `fallback` for anything that is not a number.
double numberOr(const amf::Value &v, double fallback);
// A flag value: the value taken as a whole number, non-zero meaning true
// ("1", 1 and true are true; "0", 0, false, a missing value and any other
// text are false; the texts "true"/"false" read as themselves).
bool flagValue(const amf::Value &v);
// A 0/1 value: 0 for "0", 0 and false, 1 for "1", 1 and true; nothing for
// any other value, which then changes nothing.
std::optional<bool> zeroOneValue(const amf::Value &v);
// A meeting-information switch: the value taken as a number is not 0; a
// missing or non-numeric value counts as 0.
bool switchValue(const amf::Value &v);
// Whether the participant list filters the guests out, from
// "Meet_FilterGuestList": only a value that reads as the number 1 filters;
// a missing key, "0" and anything else show the guests. The joiner and the
// meeting information both read the key this way.
bool filtersGuests(const amf::Value &v);

// "4:3"-style ratio text of a width and height, the larger first, reduced
// by their greatest common divisor; "4:3" when either is not positive.
QString ratioText(double width, double height);

} // namespace session
