#pragma once
// The pieces every shape's export text is made of: numbers written as the
// browser's engine writes them (always finite: a value that is not one takes
// the given fallback), colours for SVG and canvas styles, and texts escaped
// for the place they land in.
#include <QString>
#include <QVariantMap>
#include <cstdint>

namespace markup::ExportText {

// The number as text; NaN and infinities write `fallback` instead.
QString number(double value, double fallback = 0);
// A property's value as a finite number: a missing key, a value that is no
// number, NaN or an infinity give `fallback`.
double value(const QVariantMap &props, const QString &key, double fallback);
// The property as the script language's 32-bit integer (missing: fallback).
int32_t integer(const QVariantMap &props, const QString &key, int32_t fallback = 0);
// A colour property as 0xRRGGBB (only the low 24 bits count).
uint32_t color(const QVariantMap &props, const QString &key, uint32_t fallback = 0);

// "#rrggbb", lowercase.
QString hexColor(uint32_t rgb);
// "rgba(r,g,b,a)" with the opacity in percent turned into a fraction.
QString rgba(uint32_t rgb, double alphaPercent);

// An unfilled SVG path with the path data `d` and the stroke style
// (colour, width and opacity) of a property object.
QString strokedPath(const QString &d, const QVariantMap &props);
// strokeStyle and lineWidth statements for the context `ctx`.
QString strokeStyleScript(const QVariantMap &props, const QString &ctx);

// A text for inside a script string literal: backslash, both quotes, line
// feed, carriage return and "<" as backslash-u escapes.
QString scriptString(const QString &text);
// A text for SVG content or an attribute value: & < > " ' as references.
QString xmlText(const QString &text);
// The context variable's name when it is a plain identifier, else "ctx".
QString contextName(const QString &name);

} // namespace markup::ExportText
