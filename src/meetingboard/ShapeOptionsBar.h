#pragma once
// A tool's settings bar of the board's tool box: the values a new shape of
// the tool starts with (line size, colours, font, corners, ...). Changes
// made while a shape is held are written into it.
#include "WhiteboardMenuBar.h"

#include <QHash>

namespace meetingboard {

class ShapeOptionsBar : public WhiteboardMenuBar {
    Q_OBJECT
public:
    // The defaults of the tool named `tool`.
    explicit ShapeOptionsBar(const QString &tool, QWidget *parent = nullptr);

    Value getValue(const QString &name) const override { return m_values.value(name, Value(nullptr)); }
    void setValue(const QString &name, const Value &value) override { m_values.insert(name, value); }
    // A user's change: kept for new shapes and written into the held shape.
    void change(const QString &name, const Value &value);

private:
    QHash<QString, Value> m_values;
};

} // namespace meetingboard
