/*
 * Draws a rounded box with four centred lines of text whose font size is not set from outside but
 * fitted to the box's width. A property map enters through apply, which records what changed;
 * render then measures the size limits if a text changed, clamps the box to them and calls draw,
 * which fits the font and places the lines. The property exports read the resulting state,
 * including the positions of the placed lines, and the script export is static and needs only such
 * a property map.
 */
#include "ExhibitStampTool.h"

#include "ExportText.h"
#include "ResizeBorder.h"
#include "ecma/EcmaNumber.h"

#include <QFontMetricsF>
#include <cmath>

namespace markup {

const QStringList ExhibitStampTool::FONT_FAMILY_DEFAULT_OPTIONS{"_sans",   "_serif", "_typewriter", "Arial",
                                                                "Courier", "Courier New", "Geneva", "Georgia",
                                                                "Helvetica", "Times", "Verdana"};
const QStringList ExhibitStampTool::EXHIBIT_HEADING_DEFAULT_OPTIONS{"Defendant", "Plaintiff", "Petitioner",
                                                                    "Respondent", "Applicant"};

namespace {
// Follows the ECMAScript conversions: a fraction is cut off and text that is no number becomes 0,
// so 12.9 gives 12 and "abc" gives 0.
int32_t toInt(const QVariant &v)
{
    return ecma::toInt32(ecma::toNumber(v));
}
double fraction(const QVariant &v)
{
    // Percent to a share of 1, so 40 becomes 0.4. Something that is not a finite number counts as
    // opaque; values outside 0 to 100 are not limited here.
    const double d = ecma::toNumber(v);
    return std::isfinite(d) ? d / 100 : 1;
}
// Assigns only a differing value and reports whether it did, which is what lets update skip the
// redraw.
template <typename T>
bool store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
// The order matters: allShapePropertiesArray lists names and values in this order, and
// getShapeProperty must know each name, or its slot holds an invalid value.
const QStringList &recordNames()
{
    static const QStringList names{"x",           "y",           "width",          "height",         "borderThickness",
                                   "fontFamily",  "fontSize",    "fontColor",      "borderColor",    "fillColor",
                                   "borderAlpha", "fillAlpha",   "exhibitName",    "exhibitHeading", "exhibitWitness",
                                   "exhibitDate", "exhibitInitials"};
    return names;
}
} // namespace

ExhibitStampTool::ExhibitStampTool()
{
    for (auto &l : m_lines) {
        l = std::make_shared<TextField>();
        l->setEditable(false);
        l->setMouseEnabled(false);
    }
}

std::shared_ptr<ExhibitStampTool> ExhibitStampTool::create(const QVariantMap *props)
{
    std::shared_ptr<ExhibitStampTool> shape(new ExhibitStampTool);
    const QString given = props ? props->value(QStringLiteral("id")).toString() : QString();
    // A missing or empty id gets a fresh one. Without properties the stamp is returned with its
    // text fields not yet attached as children.
    shape->setId(given.isEmpty() ? newShapeId() : given);
    if (!props)
        return shape; // an empty stamp, not drawn
    for (const auto &l : shape->m_lines)
        shape->addChild(l);
    shape->apply(*props, true);
    shape->render();
    return shape;
}

// Takes over the keys present in the map and leaves the other fields alone. fontSize is not read,
// because draw works it out from the width. The result says whether a redraw is due; `all` forces
// it to true.
bool ExhibitStampTool::apply(const QVariantMap &props, bool all)
{
    bool changed = false;
    bool texts = false;
    auto text = [&](const char *key, QString &field) {
        if (const auto it = props.constFind(QLatin1String(key)); it != props.constEnd()) {
            // Cut before the comparison, so that an over-long text given twice is no change the
            // second time.
            const bool c = store(field, it->toString().left(MAX_LINE_LENGTH));
            changed |= c;
            texts |= c;
        }
    };
    auto num = [&](const char *key, auto &field, auto convert) {
        // The unary plus turns the reference type of `field` into a plain value type for the cast.
        if (const auto it = props.constFind(QLatin1String(key)); it != props.constEnd())
            changed |= store(field, decltype(+field)(convert(*it)));
    };
    num("x", m_x, toInt);
    num("y", m_y, toInt);
    num("width", m_shapeWidth, toInt);
    num("height", m_shapeHeight, toInt);
    num("borderThickness", m_borderSize, toInt);
    text("fontFamily", m_fontFamily);
    // Wraps into the unsigned 32-bit range, so a colour given as -1 becomes 4294967295.
    const auto colour = [](const QVariant &v) { return ecma::toUint32(ecma::toNumber(v)); };
    num("fontColor", m_fontColor, colour);
    num("borderColor", m_borderColor, colour);
    num("fillColor", m_fillColor, colour);
    num("borderAlpha", m_borderAlpha, fraction);
    num("fillAlpha", m_fillAlpha, fraction);
    text("exhibitName", m_name);
    text("exhibitHeading", m_heading);
    text("exhibitWitness", m_witness);
    text("exhibitDate", m_date);
    text("exhibitInitials", m_initials);
    // The limits depend on the texts and the font family, not on the colours or the box. A request
    // already pending is kept until measureLimits clears it.
    m_remeasure |= texts;
    return changed || all;
}

void ExhibitStampTool::update(const QVariantMap &props)
{
    if (apply(props, false))
        render();
}

// The last line joins date and initials: "D" and "AB" give "D(AB)", and two empty texts still give
// "()".
QString ExhibitStampTool::lineText(int index) const
{
    switch (index) {
    case 0: return m_name;
    case 1: return m_heading;
    case 2: return m_witness;
    default: return m_date + QLatin1Char('(') + m_initials + QLatin1Char(')');
    }
}

// The field's gutter is added on both sides. The height comes from the font alone, so the four
// lines are equally tall at one size, which the height sums below rely on.
QSizeF ExhibitStampTool::lineSize(int index, int size) const
{
    const QFontMetricsF m(TextField::fontOf({m_fontFamily, size}));
    return {m.horizontalAdvance(lineText(index)) + 2 * TextField::GUTTER, m.height() + 2 * TextField::GUTTER};
}

// Compares the four lines at the current font size, or at the smallest before a size was fitted.
// On a tie the earlier line stays the longest.
int ExhibitStampTool::longestLine() const
{
    const int size = m_fontSize > 0 ? m_fontSize : MIN_FONT_SIZE;
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (lineSize(i, size).width() > lineSize(best, size).width())
            best = i;
    }
    return best;
}

void ExhibitStampTool::measureLimits()
{
    ++m_measures;
    const int longest = longestLine();
    const QSizeF lo = lineSize(longest, MIN_FONT_SIZE);
    const QSizeF hi = lineSize(longest, MAX_FONT_SIZE);
    // Rounded up, so that at the maximum width the longest line still fits
    // at the largest size (cut down, it would fit only one size below).
    m_minWidth = int(std::ceil(2 * PADDING + lo.width()));
    m_minHeight = int(std::ceil(2 * PADDING + 4 * lo.height() + 3 * VERTICAL_GAP));
    m_maxWidth = int(std::ceil(2 * PADDING + hi.width()));
    m_maxHeight = int(std::ceil(2 * PADDING + 4 * hi.height() + 3 * VERTICAL_GAP));
    m_remeasure = false;
}

// Tries the sizes upwards and takes the last at which the longest line fits between the paddings:
// if 13 is the first that is too wide, 12 is fitted. If none is too wide the largest is taken, and
// the smallest is used even when it does not fit. The size is kept only when storeSize is set; the
// result is the height that four lines need at it.
int ExhibitStampTool::calculateFontSizeByWidth(int width, bool storeSize)
{
    const int longest = longestLine();
    int fitted = MAX_FONT_SIZE;
    for (int size = MIN_FONT_SIZE; size <= MAX_FONT_SIZE; ++size) {
        if (lineSize(longest, size).width() > width - 2 * PADDING) {
            fitted = size == MIN_FONT_SIZE ? MIN_FONT_SIZE : size - 1;
            break;
        }
    }
    if (storeSize)
        m_fontSize = fitted;
    return int(2 * PADDING + 4 * lineSize(longest, fitted).height() + 3 * VERTICAL_GAP);
}

std::optional<double> ExhibitStampTool::heightForWidth(double width)
{
    return calculateFontSizeByWidth(ecma::toInt32(width));
}

void ExhibitStampTool::render()
{
    move(m_x, m_y);
    for (int i = 0; i < 4; ++i) {
        m_lines[size_t(i)]->setText(lineText(i));
        m_lines[size_t(i)]->setTextColor(m_fontColor);
    }
    if (m_remeasure)
        measureLimits();
    // The limits must be current before this clamp. The clamped size replaces the requested one,
    // so with limits of 120 and 400 a width of 50 is stored, and later reported, as 120.
    m_shapeWidth = std::min(std::max(m_shapeWidth, m_minWidth), m_maxWidth);
    m_shapeHeight = std::min(std::max(m_shapeHeight, m_minHeight), m_maxHeight);
    draw();
}

void ExhibitStampTool::draw()
{
    const double w = m_shapeWidth, h = m_shapeHeight, r = BORDER_RADIUS;
    VectorDrawing &g = graphics();
    g.clear();
    g.lineStyle(m_borderSize, m_borderColor, m_borderAlpha);
    g.beginFill(m_fillColor, m_fillAlpha);
    // The path starts below the top left corner and runs down the left side, along the bottom, up
    // the right side and back along the top.
    g.moveTo(0, r);
    g.lineTo(0, h - r);
    // Quadratic corners as cubic arcs with the same control point.
    auto quad = [&g](double fx, double fy, double cx, double cy, double x, double y) {
        // Each cubic control point lies two thirds of the way from an end point to the quadratic
        // one. With a radius of 9, the bottom left corner gets (0, h - 3) and (3, h).
        g.cubicTo(fx + 2.0 / 3 * (cx - fx), fy + 2.0 / 3 * (cy - fy), x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), x, y);
    };
    quad(0, h - r, 0, h, r, h);
    g.lineTo(w - r, h);
    quad(w - r, h, w, h, w, h - r);
    g.lineTo(w, r);
    quad(w, r, w, 0, w - r, 0);
    g.lineTo(r, 0);
    quad(r, 0, 0, 0, 0, r);
    g.endFill();
    // Needed before the loop, because it stores the font size that lineSize and setFormat use
    // there.
    calculateFontSizeByWidth(m_shapeWidth, true);
    double y = PADDING;
    for (int i = 0; i < 4; ++i) {
        TextField &l = *m_lines[size_t(i)];
        const QSizeF size = lineSize(i, m_fontSize);
        // Cut to the inner width and centred below: in a box 200 wide, a field of 120 starts at
        // 40.
        const double lw = std::min(size.width(), w - 2 * PADDING);
        l.setFormat({m_fontFamily, m_fontSize});
        l.setSize(lw, size.height());
        l.move((w - lw) / 2, y);
        // Shown only if its lower edge stays above the bottom of the box: with h = 100 and a
        // height of 20, a line at 79 shows and one at 80 does not. A hidden line still takes up
        // its place in y.
        l.setVisible(y < h - size.height());
        y += size.height() + VERTICAL_GAP;
    }
    resizeToolBorder();
    invalidate();
}

void ExhibitStampTool::addToolBorder()
{
    // A stamp that has a border already keeps it, so repeated calls do not stack borders.
    if (shapeBorder())
        return;
    // The four corners only, no visible outline; a press inside moves the stamp.
    m_border = std::make_shared<ResizeBorder>(id(), 0, 0, m_shapeWidth, m_shapeHeight, 4, true, true, 0, 0, 0);
    addChild(m_border);
}

QVariant ExhibitStampTool::getShapeProperty(const QString &name) const
{
    if (name == QLatin1String("x")) return m_x;
    if (name == QLatin1String("y")) return m_y;
    if (name == QLatin1String("width")) return m_shapeWidth;
    if (name == QLatin1String("height")) return m_shapeHeight;
    if (name == QLatin1String("borderThickness")) return m_borderSize;
    if (name == QLatin1String("fontFamily")) return m_fontFamily;
    if (name == QLatin1String("fontSize")) return m_fontSize;
    if (name == QLatin1String("fontColor")) return m_fontColor;
    if (name == QLatin1String("borderColor")) return m_borderColor;
    if (name == QLatin1String("fillColor")) return m_fillColor;
    // The reverse of fraction: a stored 0.4 is reported as 40, the unit that apply expects.
    if (name == QLatin1String("borderAlpha")) return m_borderAlpha * 100;
    if (name == QLatin1String("fillAlpha")) return m_fillAlpha * 100;
    if (name == QLatin1String("exhibitName")) return m_name;
    if (name == QLatin1String("exhibitHeading")) return m_heading;
    if (name == QLatin1String("exhibitWitness")) return m_witness;
    if (name == QLatin1String("exhibitDate")) return m_date;
    if (name == QLatin1String("exhibitInitials")) return m_initials;
    return QVariant();
}

QVariantMap ExhibitStampTool::allShapeProperties() const
{
    QVariantMap props = propertiesNamed(recordNames());
    // The lines' positions, relative to the stamp, are added as line01X, line01Y and so on; the
    // script export places its texts by them.
    for (int i = 0; i < 4; ++i) {
        const QString k = QStringLiteral("line0%1").arg(i + 1);
        props.insert(k + QLatin1Char('X'), m_lines[size_t(i)]->x());
        props.insert(k + QLatin1Char('Y'), m_lines[size_t(i)]->y());
    }
    return props;
}

// Flattens the record into one list: the first element names the columns, separated by commas, and
// the values follow in the same order. Names and values must be appended in step, since an entry
// added to one alone would shift those after it.
QVariantList ExhibitStampTool::allShapePropertiesArray() const
{
    QStringList names = recordNames();
    QVariantList values{id(), className()};
    for (const QString &name : recordNames())
        values.append(getShapeProperty(name));
    for (int i = 0; i < 4; ++i) {
        const QString k = QStringLiteral("line0%1").arg(i + 1);
        names << k + QLatin1Char('X') << k + QLatin1Char('Y');
        values << m_lines[size_t(i)]->x() << m_lines[size_t(i)]->y();
    }
    return QVariantList{QStringLiteral("id,className,") + names.join(QLatin1Char(','))} + values;
}

QString ExhibitStampTool::canvasScript() const
{
    return getCanvasScriptFromProps(allShapeProperties());
}

// Builds the statements that draw the stamp on a canvas context, from the map alone and without a
// stamp object. A map whose className is not the stamp's gives an empty string.
QString ExhibitStampTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (props.value(QStringLiteral("className")).toString() != CLASS_NAME)
        return QString();
    using namespace ExportText;
    const QString c = ExportText::contextName(contextName);
    const int32_t width = integer(props, QStringLiteral("width")), height = integer(props, QStringLiteral("height"));
    const double w = std::abs(double(width)), h = std::abs(double(height));
    const double x0 = integer(props, QStringLiteral("x")), y0 = integer(props, QStringLiteral("y"));
    // A negative size means that the box extends to the left or upwards: x = 300 with a width of
    // -100 becomes X = 200 and w = 100.
    const double X = width < 0 ? x0 - w : x0, Y = height < 0 ? y0 - h : y0;
    const double r = BORDER_RADIUS;
    auto n = [](double v) { return number(v); };
    auto st = [&c](const QString &member, const QString &value) { return c + QLatin1Char('.') + member + QStringLiteral(" = ") + value + QStringLiteral("; "); };
    auto call = [&c, &n](const char *member, std::initializer_list<double> args) {
        QStringList a;
        for (double v : args)
            a << n(v);
        return c + QLatin1Char('.') + QLatin1String(member) + QLatin1Char('(') + a.join(QLatin1Char(',')) + QStringLiteral("); ");
    };
    auto channels = [&props](const char *key) { return ToolBase::getColorChannel(color(props, QLatin1String(key))); };
    // Alphas are percent in the map and 0 to 1 in rgba(); a missing one counts as 100, thus
    // opaque.
    QString out = st(QStringLiteral("fillStyle"), QStringLiteral("\"rgba(") + channels("fillColor") + QLatin1Char(',') +
                                                      n(value(props, QStringLiteral("fillAlpha"), 100) / 100) + QStringLiteral(")\""));
    out += st(QStringLiteral("strokeStyle"), QStringLiteral("\"rgba(") + channels("borderColor") + QLatin1Char(',') +
                                                 n(value(props, QStringLiteral("borderAlpha"), 100) / 100) + QStringLiteral(")\""));
    out += st(QStringLiteral("lineWidth"), n(integer(props, QStringLiteral("borderThickness"))));
    // Follows the same path as draw; the canvas has quadratic curves of its own, so the corners
    // need no conversion.
    out += call("beginPath", {}) + call("moveTo", {X, Y + r}) + call("lineTo", {X, Y + h - r}) +
           call("quadraticCurveTo", {X, Y + h, X + r, Y + h}) + call("lineTo", {X + w - r, Y + h}) +
           call("quadraticCurveTo", {X + w, Y + h, X + w, Y + h - r}) + call("lineTo", {X + w, Y + r}) +
           call("quadraticCurveTo", {X + w, Y, X + w - r, Y}) + call("lineTo", {X + r, Y}) +
           call("quadraticCurveTo", {X, Y, X, Y + r}) + call("fill", {}) + call("stroke", {});
    // Set only after the box is filled, since the box and the texts share fillStyle.
    out += st(QStringLiteral("fillStyle"), QStringLiteral("\"rgb(") + channels("fontColor") + QStringLiteral(")\""));
    const int size = props.contains(QStringLiteral("fontSize")) ? integer(props, QStringLiteral("fontSize"), MIN_FONT_SIZE)
                                                                : MIN_FONT_SIZE;
    const QString family = props.value(QStringLiteral("fontFamily")).toString().left(MAX_LINE_LENGTH);
    out += st(QStringLiteral("font"), QLatin1Char('"') + n(size) + QStringLiteral("px ") + scriptString(family) + QLatin1Char('"'));
    // Makes the y of fillText refer to the top of the text and not to its alphabetic baseline,
    // because the line positions are the upper edges of the text fields.
    out += st(QStringLiteral("textBaseline"), QStringLiteral("\"hanging\""));
    const auto text = [&props](const char *key) { return props.value(QLatin1String(key)).toString().left(MAX_LINE_LENGTH); };
    // Has to match lineText, which puts together the same four lines for the drawn stamp.
    const QString lines[4] = {text("exhibitName"), text("exhibitHeading"), text("exhibitWitness"),
                              text("exhibitDate") + QLatin1Char('(') + text("exhibitInitials") + QLatin1Char(')')};
    for (int i = 0; i < 4; ++i) {
        // The positions are relative to the box, so its corner is added: with X = 200 and a
        // line01X of 40 the first text starts at 240. A missing position counts as 0.
        const QString k = QStringLiteral("line0%1").arg(i + 1);
        out += c + QStringLiteral(".fillText(\"") + scriptString(lines[i]) + QStringLiteral("\", ") +
               n(X + value(props, k + QLatin1Char('X'), 0)) + QStringLiteral(", ") +
               n(Y + value(props, k + QLatin1Char('Y'), 0) - FONT_GUTTER) + QStringLiteral("); ");
    }
    return out;
}

} // namespace markup
