/*
 * Keeps a text shape and its editable field in step, and writes a text record as SVG or canvas
 * script. Properties go through apply into the members and from there through render to the field;
 * typing runs the other way, from the field's change event into m_text and on to the shape's own
 * change event. The prompt is written to the field alone, while m_text stays empty, and
 * promptShown decides between the two from m_text and the field's focus. The static exports work
 * from a property map, not from a live shape, and wrap the lines again with
 * TextField::layoutLines.
 */
#include "TextTool.h"

#include "ExportText.h"
#include "ResizeBorder.h"
#include "ecma/EcmaNumber.h"

namespace markup {

const QStringList TextTool::FONT_FAMILY_DEFAULT_OPTIONS{"_sans",   "_serif", "_typewriter", "Arial",
                                                        "Courier", "Courier New", "Geneva", "Georgia",
                                                        "Helvetica", "Times", "Verdana"};
const QStringList TextTool::FONT_SIZE_DEFAULT_OPTIONS{"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                      "20", "24", "26", "28", "36", "48", "72"};

namespace {
// ECMAScript conversion: a fraction is cut towards zero and something that is not a number becomes
// 0, so "12.9" gives 12 and "abc" gives 0.
int32_t toInt(const QVariant &v)
{
    return ecma::toInt32(ecma::toNumber(v));
}
// A string is true only when it is exactly "true". QVariant::toBool alone would also accept
// strings such as "yes" or "1".
bool toFlag(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString ? v.toString() == QLatin1String("true") : v.toBool();
}
// The names that make up the record, shared by its map and array forms. A name added here also
// needs a branch in getShapeProperty, which otherwise returns an invalid QVariant, and one in
// apply to be read back.
const QStringList &recordNames()
{
    static const QStringList names{"x",        "y",    "width",  "height",    "fontFamily", "fontColor",
                                   "fontSize", "bold", "italic", "underline", "text"};
    return names;
}
} // namespace

TextTool::TextTool() : m_field(std::make_shared<TextField>()) {}

// The listeners hold a bare pointer to this shape, while the field is shared and may outlive it.
// Removing them keeps a later field event from calling into a destroyed object.
TextTool::~TextTool()
{
    for (const auto &[type, id] : m_fieldListeners)
        m_field->removeEventListener(type, id);
}

std::shared_ptr<TextTool> TextTool::create(const QVariantMap *props)
{
    // The constructor is protected, so std::make_shared could not reach it.
    std::shared_ptr<TextTool> shape(new TextTool);
    const QString given = props ? props->value(QStringLiteral("id")).toString() : QString();
    shape->setId(given.isEmpty() ? newShapeId() : given);
    // A box just dragged out shows the field's outline; one from a record does not.
    shape->m_field->setOutline(given.isEmpty());
    // A bare pointer is captured on purpose: a shared one would make the shape own the field, the
    // field own the listener and the listener own the shape, and none of them would be freed.
    TextTool *self = shape.get();
    auto listen = [self](const QString &type, void (TextTool::*handler)()) {
        self->m_fieldListeners.push_back(
            {type, self->m_field->addEventListener(type, [self, handler](MarkupEvent &) { (self->*handler)(); })});
    };
    listen(TextField::CHANGE, &TextTool::fieldChanged);
    listen(TextField::FOCUS_IN, &TextTool::focusIn);
    listen(TextField::FOCUS_OUT, &TextTool::focusOut);
    shape->addChild(shape->m_field);
    // The record is read before the first render, so the field starts with its values. Without a
    // record, render still gives the field its size and the prompt.
    if (props)
        shape->apply(*props);
    shape->render();
    return shape;
}

// Copies the known keys into the members and ignores the others. A key that is absent leaves its
// member as it was, so a partial map changes just what it names. Nothing reaches the field until
// render runs.
void TextTool::apply(const QVariantMap &props)
{
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        const QString &k = it.key();
        if (k == QLatin1String("x")) m_x = toInt(*it);
        else if (k == QLatin1String("y")) m_y = toInt(*it);
        else if (k == QLatin1String("width")) m_shapeWidth = toInt(*it);
        else if (k == QLatin1String("height")) m_shapeHeight = toInt(*it);
        else if (k == QLatin1String("fontFamily")) m_fontFamily = it->toString().left(256);
        else if (k == QLatin1String("fontColor")) m_color = ecma::toUint32(ecma::toNumber(*it));
        else if (k == QLatin1String("fontSize")) m_fontSize = toInt(*it);
        else if (k == QLatin1String("bold")) m_bold = toFlag(*it);
        else if (k == QLatin1String("italic")) m_italic = toFlag(*it);
        else if (k == QLatin1String("underline")) m_underline = toFlag(*it);
        else if (k == QLatin1String("text")) m_text = it->toString().left(MAX_TEXT_LENGTH);
    }
}

void TextTool::update(const QVariantMap &props)
{
    apply(props);
    render();
}

void TextTool::render()
{
    // A size of zero or less counts as not given and takes the default, while a small positive one
    // is raised to the minimum: width 0 becomes 200, 60 becomes 100 and 150 stays. The result is
    // stored in the member, so the record reports the corrected size.
    if (m_shapeWidth < MIN_SHAPE_WIDTH)
        m_shapeWidth = m_shapeWidth <= 0 ? DEFAULT_SHAPE_WIDTH : MIN_SHAPE_WIDTH;
    if (m_shapeHeight < MIN_SHAPE_HEIGHT)
        m_shapeHeight = m_shapeHeight <= 0 ? DEFAULT_SHAPE_HEIGHT : MIN_SHAPE_HEIGHT;
    m_field->setSize(m_shapeWidth, m_shapeHeight);
    move(m_x, m_y);
    if (promptShown()) {
        m_field->setTextColor(PROMPT_COLOR);
        m_field->setText(PROMPT_TEXT);
    } else {
        m_field->setTextColor(m_color);
        m_field->setText(m_text);
    }
    // Has to come after setText, because applyFormat does nothing while the field is empty.
    applyFormat();
    resizeToolBorder();
}

// Gives the whole field either the prompt's format or the shape's own, and remembers it in m_kept.
// An empty field is skipped, so after focusIn has cleared the prompt the shape's own format
// arrives with the first typed character, through fieldChanged.
void TextTool::applyFormat()
{
    if (m_field->text().isEmpty())
        return;
    const TextFormat wanted = promptShown()
                                  ? PROMPT_FORMAT
                                  : TextFormat{m_fontFamily, m_fontSize, m_bold, m_italic, m_underline};
    if (!(m_kept == wanted))
        m_kept = wanted;
    m_field->setFormat(m_kept);
}

// Takes an edit from the field into the shape. Text equal to m_text, as after render has written
// it there, is not an edit and sends no event, so an update from outside is not echoed back.
void TextTool::fieldChanged()
{
    if (m_field->text() == m_text)
        return;
    m_text = m_field->text().left(MAX_TEXT_LENGTH);
    applyFormat();
    MarkupEvent event(CHANGE, false, false);
    dispatchEvent(event);
}

// With m_text empty, whatever the field holds is the prompt. It is cleared here and the shape's
// own colour set, so that typing does not continue in the prompt's grey. A shape with text of its
// own is left untouched.
void TextTool::focusIn()
{
    if (m_text.isEmpty() && !m_field->text().isEmpty()) {
        // Typing starts in an empty field.
        m_field->setTextColor(m_color);
        m_field->setText(QString());
    }
}

// Puts the prompt back when nothing was typed. promptShown asks the field about its focus, so this
// works only if the field already reports that it has none when the event arrives.
void TextTool::focusOut()
{
    if (promptShown()) {
        m_field->setTextColor(PROMPT_COLOR);
        m_field->setText(PROMPT_TEXT);
        applyFormat();
    }
}

// A second call does nothing while a border exists. The border is built from the current box;
// later size changes reach it through resizeToolBorder in render.
void TextTool::addToolBorder()
{
    if (shapeBorder())
        return;
    m_field->setOutline(false); // off for good once the border has been shown
    // All nine handles, the outline, no background fill: a press inside reaches the field.
    m_border = std::make_shared<ResizeBorder>(id(), 0, 0, m_shapeWidth, m_shapeHeight, 9, true, false);
    addChild(m_border);
}

QVariant TextTool::getShapeProperty(const QString &name) const
{
    if (name == QLatin1String("x")) return m_x;
    if (name == QLatin1String("y")) return m_y;
    if (name == QLatin1String("width")) return m_shapeWidth;
    if (name == QLatin1String("height")) return m_shapeHeight;
    if (name == QLatin1String("fontFamily")) return m_fontFamily;
    if (name == QLatin1String("fontColor")) return m_color;
    if (name == QLatin1String("fontSize")) return m_fontSize;
    if (name == QLatin1String("bold")) return m_bold;
    if (name == QLatin1String("italic")) return m_italic;
    if (name == QLatin1String("underline")) return m_underline;
    if (name == QLatin1String("text")) return m_text;
    return QVariant();
}

QVariantMap TextTool::allShapeProperties() const
{
    return propertiesNamed(recordNames());
}

QVariantList TextTool::allShapePropertiesArray() const
{
    return recordNamed(recordNames());
}

QString TextTool::svgTag() const
{
    return getSvgTagFromProps(allShapeProperties());
}

QString TextTool::canvasScript() const
{
    return getCanvasScriptFromProps(allShapeProperties());
}

namespace {
// A text record made ready for export: its position, its format and the wrapped lines, each with a
// baseline in the same coordinates as y.
struct Laid {
    int x, y;
    TextFormat format;
    struct Line {
        QString text;
        double baseline;
    };
    std::vector<Line> lines;
};
// Reads a record for both exports with the defaults and limits the live shape uses, so that lines
// break at the same width. The canvas export passes false for underline, since a canvas font
// string cannot express it.
Laid laidOut(const QVariantMap &props, bool underline)
{
    using ExportText::integer;
    Laid out;
    out.x = integer(props, QStringLiteral("x"));
    out.y = integer(props, QStringLiteral("y"));
    out.format = {props.value(QStringLiteral("fontFamily"), QStringLiteral("Verdana")).toString().left(256),
                  integer(props, QStringLiteral("fontSize"), 12), toFlag(props.value(QStringLiteral("bold"))),
                  toFlag(props.value(QStringLiteral("italic"))),
                  underline && toFlag(props.value(QStringLiteral("underline")))};
    // The same rule as in render: 0 gives 200, and 60 gives 100. The height is not read, because
    // the exports write out all the lines without cutting them to the box.
    int width = integer(props, QStringLiteral("width"));
    if (width < TextTool::MIN_SHAPE_WIDTH)
        width = width <= 0 ? TextTool::DEFAULT_SHAPE_WIDTH : TextTool::MIN_SHAPE_WIDTH;
    const QString text = props.value(QStringLiteral("text")).toString().left(TextTool::MAX_TEXT_LENGTH);
    int n = 0;
    // The counter goes up before it is used, so the first baseline lies one line height below y.
    // With y 50 and a line height of 15 the baselines are 65, 80, 95.
    for (const TextField::Line &l : TextField::layoutLines(text, out.format, width))
        out.lines.push_back({l.text, out.y + l.height * ++n});
    return out;
}
bool isText(const QVariantMap &props)
{
    return props.value(QStringLiteral("className")).toString() == TextTool::CLASS_NAME;
}
} // namespace

// Gives an empty string for a record of another class. SVG text does not wrap by itself, so each
// laid-out line becomes a tspan with its own x and y. The family and the text pass through
// xmlText, because a quote or an angle bracket in them would otherwise break the markup.
QString TextTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isText(props))
        return QString();
    using namespace ExportText;
    const Laid l = laidOut(props, true);
    const QString x = number(l.x);
    QString out = QStringLiteral("<text x=\"") + x + QStringLiteral("\" y=\"") + number(l.y) +
                  QStringLiteral("\" font-family=\"") + xmlText(l.format.family) + QStringLiteral("\" fill=\"") +
                  hexColor(color(props, QStringLiteral("fontColor"))) + QStringLiteral("\" font-size=\"") +
                  number(l.format.size) + QStringLiteral("px\" font-weight=\"") +
                  (l.format.bold ? QStringLiteral("bold") : QStringLiteral("normal")) +
                  QStringLiteral("\" font-style=\"") +
                  (l.format.italic ? QStringLiteral("italic") : QStringLiteral("normal")) +
                  QStringLiteral("\" text-decoration=\"") +
                  (l.format.underline ? QStringLiteral("underline") : QStringLiteral("none")) + QStringLiteral("\">");
    for (const auto &line : l.lines)
        out += QStringLiteral("<tspan x=\"") + x + QStringLiteral("\" y=\"") + number(line.baseline) +
               QStringLiteral("\">") + xmlText(line.text) + QStringLiteral("</tspan>");
    return out + QStringLiteral("</text>");
}

// Writes one fillText call per wrapped line, after the colour and font are set on the context. A
// CSS font string needs style and weight before the size and the family last, which fixes the
// order of the pieces here.
QString TextTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isText(props))
        return QString();
    using namespace ExportText;
    const QString c = ExportText::contextName(contextName);
    const Laid l = laidOut(props, false);
    QString out = c + QStringLiteral(".fillStyle = \"rgb(") +
                  ToolBase::getColorChannel(color(props, QStringLiteral("fontColor"))) + QStringLiteral(")\";") + c +
                  QStringLiteral(".font = \"") + (l.format.italic ? QStringLiteral("italic ") : QString()) +
                  (l.format.bold ? QStringLiteral("bold ") : QString()) + number(l.format.size) +
                  QStringLiteral("px ") + scriptString(l.format.family) + QStringLiteral("\"; ");
    for (const auto &line : l.lines)
        out += c + QStringLiteral(".fillText(\"") + scriptString(line.text) + QStringLiteral("\",") + number(l.x) +
               QLatin1Char(',') + number(line.baseline) + QStringLiteral("); ");
    return out;
}

} // namespace markup
