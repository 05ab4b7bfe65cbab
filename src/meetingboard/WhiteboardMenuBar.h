#pragma once
// The base of the option bars: a horizontal box that writes changes into the
// shape it holds.
#include "IWhiteboardMenuBar.h"

#include <QWidget>

class QHBoxLayout;

namespace meetingboard {

class WhiteboardMenuBar : public QWidget, public IWhiteboardMenuBar {
    Q_OBJECT
public:
    explicit WhiteboardMenuBar(QWidget *parent = nullptr);

    ShapePtr getSelectedShape() const override { return m_shape; }
    void setSelectedShape(const ShapePtr &shape) override { m_shape = shape; }
    Value getValue(const QString &) const override { return Value(nullptr); }
    void setValue(const QString &, const Value &) override {}

    // Writes into the held shape: a group saves at once, a single shape
    // through its debounce with echo suppression.
    void updateValue(const QString &name, const Value &value, bool refocus = true);
    // The same, but a group too is saved member by member through the debounce.
    void updateWithNoLocalSync(const QString &name, const Value &value, bool refocus = true);
    // The held shape's board takes the focus back.
    void fixFocus();

protected:
    QHBoxLayout *row() const { return m_row; }

private:
    void write(const QString &name, const Value &value, bool groupAtOnce, bool refocus);

    ShapePtr m_shape;
    QHBoxLayout *m_row;
};

} // namespace meetingboard
