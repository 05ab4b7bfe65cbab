// Arbitrary bytes as shape records on a markup canvas. Every record that makes
// a shape must export finite numbers only, and its record, read back into a
// new shape, must give the same record.
#include "ShapeClasses.h"
#include "Whiteboard.h"
#include "display/Container.h"
#include "display/Stage.h"

#include <QGuiApplication>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace markup;

namespace {

// A cursor over the input. Past the end it yields zeros instead of failing, so loops that should
// stop early test empty() themselves.
struct Bytes {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Takes eight bytes, highest first, as the raw bits of a double, so NaN, infinities and
    // denormals can all come up. The bytes 3F F0 and six zeros give 1.0.
    double real()
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | byte();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

const QStringList kClasses{"rect", "circle", "tri", "select", "bridestamp", "", "line", "Rect"};
const QStringList kKeys{"id",        "className", "x",         "y",         "width",    "height",
                        "lineThickness", "lineColor", "fillColor", "lineAlpha", "fillAlpha", "type"};

// The first byte picks the kind of value without regard to the key it will be stored under, so a
// width may arrive as text, a list or nothing.
QVariant value(Bytes &in)
{
    switch (in.byte() % 8) {
    case 0: return in.real();
    // Signed, in steps of 1000 from -128000 to 127000: the byte FF gives -1000.
    case 1: return int(int8_t(in.byte())) * 1000;
    case 2: return QString::number(in.real());
    case 3: {
        QString text;
        for (int n = in.byte() % 8; n > 0 && !in.empty(); --n)
            text += QChar(in.byte());
        return text;
    }
    case 4: return bool(in.byte() & 1);
    case 5: return QVariantList{in.real()};
    case 6: return QVariant();
    default: return kClasses[in.byte() % kClasses.size()];
    }
}

// Starts from a listed class name, then inserts up to 13 values. A repeated key replaces the
// earlier value, and className itself can be overwritten with any kind of value.
QVariantMap record(Bytes &in)
{
    QVariantMap r{{"className", kClasses[in.byte() % kClasses.size()]}};
    const int keys = in.byte() % 14;
    for (int i = 0; i < keys && !in.empty(); ++i)
        r.insert(kKeys[in.byte() % kKeys.size()], value(in));
    return r;
}

void finite(const QString &text)
{
    if (text.contains(QLatin1String("NaN")) || text.contains(QLatin1String("Infinity")))
        __builtin_trap();
}

// The record without its opacities: they travel as the held fraction times
// 100, so reading a record back may move them in the last digit.
QVariantList withoutOpacities(QVariantList rec)
{
    // Element 0 holds the comma-joined names, and the value of name i sits at i + 1. For
    // "x,fillAlpha", 5, 50 the name is found at 1, so element 2 is blanked.
    const QStringList names = rec.value(0).toString().split(QLatin1Char(','));
    for (const char *key : {"fillAlpha", "lineAlpha"}) {
        const qsizetype at = names.indexOf(QLatin1String(key));
        if (at >= 0 && at + 1 < rec.size())
            rec[at + 1] = QVariant();
    }
    return rec;
}

// Turns the flat record back into a property map by the same offset of one. A name with no value
// behind it gets an invalid QVariant.
QVariantMap fromRecord(const QVariantList &rec)
{
    QVariantMap m;
    const QStringList names = rec.value(0).toString().split(QLatin1Char(','));
    for (int i = 0; i < names.size(); ++i)
        m.insert(names[i], rec.value(i + 1));
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_markup_records";
    static char *argv[] = {name, nullptr};
    // Built on the first input and kept for the later ones. The platform must be set before the
    // constructor, which reads it, and argc and argv are static because Qt refers to them for the
    // application's lifetime.
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    Bytes in{data, size};
    Stage stage(QSize(200, 200));
    auto area = std::make_shared<Container>(QSizeF(200, 200));
    stage.addChild(area);
    Whiteboard board(&stage, area);
    QStringList made;
    for (int n = 0; n < 8 && !in.empty(); ++n) {
        const QVariantMap r = record(in);
        // Exports straight from the raw properties, before createShape can turn them down, so
        // properties that make no shape are checked as well.
        finite(Whiteboard::getShapeSVGTagFromProps(r) + Whiteboard::getShapeCanvasScriptFromProps(r));
        if (const auto id = board.createShape(r))
            made << *id;
    }
    for (const QString &id : made) {
        if (!board.doesShapeExist(id))
            continue;
        // A second cursor starting halfway through the input, so the update still has bytes to
        // draw on when the first cursor has run out.
        Bytes more{data, size, size / 2};
        board.updateShapePropertiesByID(id, record(more));
        board.flipShapeByID(id, in.byte() & 1 ? "vertical" : "horizontal");
        finite(board.getShapeSVGTagByID(id) + board.getShapeCanvasScriptByID(id));
        const QVariantList rec = *board.getShapePropertiesArrayByID(id);
        const QVariantMap props = fromRecord(rec);
        const ShapeClass *kind = ShapeClasses::find(props.value("className").toString());
        // Builds a fresh shape from the record and compares the two records with the opacities
        // blanked on both sides. An unknown class name in a record the board itself gave also
        // traps.
        if (!kind || withoutOpacities(kind->create(&props)->allShapePropertiesArray()) != withoutOpacities(rec))
            __builtin_trap();
    }
    board.selectShapeByID(made.join(QLatin1Char(',')));
    board.bringShapeToFront(made.join(QLatin1Char(',')));
    board.setBackgroundImage(QImage(50, 40, QImage::Format_RGB32), QString(), false);
    // The angle can be any double, including NaN, or 0 once the input is used up. It is set before
    // the frame so that drawing has to cope with it.
    board.setBackgroundRotation(in.real());
    stage.frame();
    // Comes after the frame, so the shapes are drawn while selected before they are removed.
    board.deleteSelectedShape();
    return 0;
}
