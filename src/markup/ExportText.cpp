/*
 * Turns shape properties into fragments of SVG and canvas script. Raw properties pass through
 * value(), which gives a finite number or the fallback; integer() and color() narrow that result,
 * and the style builders combine it with number(), hexColor() and rgba(). The two escaping
 * functions serve different targets, script strings and XML, and are not interchangeable.
 */
#include "ExportText.h"

#include "ToolBase.h"
#include "ecma/EcmaNumber.h"

#include <QRegularExpression>
#include <cmath>

namespace markup::ExportText {

QString number(double value, double fallback)
{
    // The fallback is checked too, so a non-finite one ends as 0.
    if (!std::isfinite(value))
        value = std::isfinite(fallback) ? fallback : 0;
    return ecma::numberToString(value);
}

double value(const QVariantMap &props, const QString &key, double fallback)
{
    const auto it = props.constFind(key);
    if (it == props.constEnd())
        return fallback;
    const double d = ecma::toNumber(*it);
    return std::isfinite(d) ? d : fallback;
}

int32_t integer(const QVariantMap &props, const QString &key, int32_t fallback)
{
    return ecma::toInt32(value(props, key, fallback));
}

uint32_t color(const QVariantMap &props, const QString &key, uint32_t fallback)
{
    // Wraps to 32 bits before masking, so -1 gives 0xFFFFFF.
    return ecma::toUint32(value(props, key, fallback)) & 0xFFFFFF;
}

QString hexColor(uint32_t rgb)
{
    // Padding keeps leading zeros: 255 gives #0000ff.
    return QLatin1Char('#') + QStringLiteral("%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString rgba(uint32_t rgb, double alphaPercent)
{
    // The percentage becomes a fraction, 50 giving 0.5; a non-finite opacity is written as 1.
    return QStringLiteral("rgba(") + ToolBase::getColorChannel(rgb) + QLatin1Char(',') +
           number(alphaPercent / 100, 1) + QLatin1Char(')');
}

QString strokedPath(const QString &d, const QVariantMap &props)
{
    return QStringLiteral("<path d=\"") + d + QStringLiteral("\" fill=\"none\" style=\"stroke:") +
           hexColor(color(props, "lineColor")) + QStringLiteral(";stroke-width:") +
           number(value(props, "lineThickness", 1)) + QStringLiteral(";stroke-opacity:") +
           number(value(props, "lineAlpha", 100) / 100, 1) + QStringLiteral("\"/>");
}

QString strokeStyleScript(const QVariantMap &props, const QString &ctx)
{
    // Ends with a semicolon and a space so that further statements can be appended directly.
    return ctx + QStringLiteral(".strokeStyle = \"") + rgba(color(props, "lineColor"), value(props, "lineAlpha", 100)) +
           QStringLiteral("\"; ") + ctx + QStringLiteral(".lineWidth = ") + number(value(props, "lineThickness", 1), 1) +
           QStringLiteral("; ");
}

QString scriptString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': case '"': case '\'': case '\n': case '\r': case '<':
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The input is read once, character by character, so the ampersands added by these
        // references are not escaped again.
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString contextName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    // A name such as 2d or my ctx is no identifier and gives ctx.
    return identifier.match(name).hasMatch() ? name : QStringLiteral("ctx");
}

} // namespace markup::ExportText
