#pragma once
// The drawing of one display node as a list of pen and path commands, in the
// manner of a retained vector display: line and fill styles, moves, straight
// segments and quadratic curves. Tools trace into it; the node paints it.
// toString() gives the commands as a path-element table for tests.
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

namespace meetingboard {

class Graphics {
public:
    enum class Op : quint8 { LineStyle, BeginFill, EndFill, MoveTo, LineTo, CurveTo };
    struct Command {
        Op op;
        double a = 0, b = 0, c = 0, d = 0; // points, or thickness for LineStyle
        quint32 rgb = 0;
        double alpha = 1;
    };

    void clear();
    // A stroke of `thickness` in colour 0xRRGGBB at opacity `alpha` (0..1) for
    // the segments that follow.
    void lineStyle(double thickness, quint32 rgb, double alpha = 1);
    void beginFill(quint32 rgb, double alpha = 1);
    void endFill();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double x, double y);

    const std::vector<Command> &commands() const { return m_commands; }
    bool isEmpty() const { return m_commands.empty(); }
    // The area the commands touch (control points included), widened by half
    // the thickest stroke; empty when nothing is traced.
    QRectF bounds() const;

    // Paints the commands. With `tint` valid, every stroke and fill takes that
    // colour and keeps its own opacity.
    void paint(QPainter *painter, const QColor &tint = QColor()) const;

    // One line per command: "M x y", "L x y", "Q cx cy x y", "stroke t #rrggbb a",
    // "fill #rrggbb a", "end"; numbers to two decimals, trailing zeros dropped.
    QStringList toLines() const;
    // Only the path elements (M, L, Q), joined by "; ".
    QString pathString() const;
    static QString number(double v);

private:
    void touch(double x, double y);
    std::vector<Command> m_commands;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    bool m_touched = false;
    double m_maxThickness = 0;
};

} // namespace meetingboard
