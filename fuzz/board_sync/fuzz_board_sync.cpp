// Synced slots of a board page from arbitrary bytes: each line is a slot
// name, "=", and a value ("#n" a number, "'text" a text, "[n" a stroke of n
// points, "~" null, "!" true; anything else a number read from text). The
// slots are applied as one sync notification; the model must stay bounded
// and the layer's indexes must be the shapes' depths.
#include "BoardFixture.h"

#include "meetingboard/DisplayNode.h"
#include "meetingboard/RuntimeLayer.h"
#include "meetingboard/ShapeRef.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace meetingboard;

namespace {
Value parse(const QString &v)
{
    if (v.startsWith(QLatin1Char('#')))
        return v.mid(1).toDouble();
    if (v.startsWith(QLatin1Char('\'')))
        return v.mid(1);
    if (v.startsWith(QLatin1Char('['))) {
        Value points = Value::list();
        const int n = std::min(v.mid(1).toInt(), 5000);
        for (int i = 0; i < n; ++i)
            points.append(Value::record({{QStringLiteral("x"), i % 97 - 40}, {QStringLiteral("y"), i % 89 - 30}}));
        return points;
    }
    if (v == QLatin1String("~"))
        return Value(nullptr);
    if (v == QLatin1String("!"))
        return true;
    return v;
}
} // namespace

// The font cache that text boxes fill lives until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    BoardFixture board;
    QList<std::pair<QString, Value>> slotValues;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        slotValues.append({line.left(eq), parse(line.mid(eq + 1))});
    }
    board.syncAll(slotValues);
    RuntimeLayer *layer = board.runtime();
    if (layer->childCount() > RuntimeLayer::kMaxDepth)
        __builtin_trap();
    for (int i = 0; i < layer->childCount(); ++i) {
        DisplayNode *n = layer->childAt(i);
        if (n && (n->layerIndex != i || value::number(n->shape->propertyBag().getProperty(QStringLiteral("depth"))) != i))
            __builtin_trap(); // an indexed node holds its own depth
    }
    for (const ShapePtr &s : board.shapes().getShapes()) {
        if (s->pendingCount() > ShapeRef::kMaxPropertyId + 1)
            __builtin_trap();
    }
    if (!board.shapes().getShapes().isEmpty())
        board.shapes().removeShape(board.shapes().getShapes().first());
    board.shapes().clear();
    return 0;
}
