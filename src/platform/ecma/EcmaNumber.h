#pragma once
// Number rules of the script language that exported drawings are read by.
// Writing numbers the way the browser's engine writes them keeps SVG and canvas
// text byte-identical with what a script-side writer would produce.
#include <QString>
#include <QVariant>
#include <cstdint>

namespace ecma {

// The shortest decimal text that reads back as the same double, formatted as
// the language's Number-to-String conversion does.
QString numberToString(double value);

// Truncation toward zero, then wrapped modulo 2^32; NaN and infinities give 0.
int32_t toInt32(double value);
uint32_t toUint32(double value);

// A loosely typed value as a number: numbers as they are, flags 1/0, texts
// parsed as decimal (blanks trimmed, "" gives 0, anything unparsable NaN),
// an invalid QVariant NaN, a null pointer 0, lists, maps and other kinds NaN.
double toNumber(const QVariant &value);

} // namespace ecma
