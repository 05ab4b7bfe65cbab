#pragma once
// The board's public face for tool changes and tool buttons; the source of
// "toolChange".
#include "BoardEventDispatcher.h"

#include <QHash>
#include <QPointer>

class QAbstractButton;

namespace meetingboard {

class ToolManager;

class ToolController : public BoardEventDispatcher {
    Q_OBJECT
public:
    explicit ToolController(ToolManager *tools, QObject *parent = nullptr) : BoardEventDispatcher(parent), m_tools(tools) {}

    // Asks the registry for the change; its answer is not passed on.
    void setTool(const QString &name);
    // The active tool's name, or "none".
    QString selectedTool() const;
    void registerButton(const QString &name, QAbstractButton *button);
    // After every successful change: "toolChange", then the buttons follow.
    void onSetTool(const QString &name);

private:
    ToolManager *m_tools;
    QHash<QString, QPointer<QAbstractButton>> m_buttons;
    QPointer<QAbstractButton> m_lastButton;
};

} // namespace meetingboard
