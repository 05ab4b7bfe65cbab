/*
 * Wraps a markup board so that the panel can drive it through the LiveCanvas interface. Tool,
 * selection and settings calls go straight to the board, which holds that state. The wrapper's own
 * state is the list of listeners it has added, which it needs in order to take them off again.
 */
#pragma once
// The markup canvas (markup::Whiteboard) behind the panel's LiveCanvas, and
// the data manager (an AppSharedDataMgr whose page images pass the app's
// host route) behind LiveMarkupData.
#include "LiveMarkup.h"
#include "Whiteboard.h"
#include "events/EventDispatcher.h"

#include <QList>
#include <utility>

class WhiteboardCanvas : public LiveCanvas {
public:
    WhiteboardCanvas(markup::Stage *stage, std::shared_ptr<markup::DisplayObject> area);
    ~WhiteboardCanvas() override;

    // The board belongs to this object, so the reference is valid only as long as the canvas
    // lives.
    markup::Whiteboard &board() { return m_board; }

    void setTool(const QString &tool) override { m_board.setTool(tool); }
    QString selectedTool() const override { return m_board.selectedTool(); }
    QVariantMap selectedToolProperties() override { return m_board.selectedToolProperties(); }
    QString selectedShapeID() const override { return m_board.selectedShapeID(); }
    QString selectedShapeClass() const override { return m_board.selectedShapeClass(); }
    std::optional<QVariantMap> selectedShapeProperties() const override { return m_board.selectedShapeProperties(); }
    void updateToolSettings(const QString &tool, const QVariantMap &settings) override
    {
        m_board.updateToolSettings(tool, settings);
    }
    void deleteSelectedShape() override { m_board.deleteSelectedShape(); }
    void registerButton(const QString &tool, QObject *button) override { m_board.registerButton(tool, button); }
    void setResizeNodes(int width, int height, int thickness) override;
    void listen(const QString &type, std::function<void()> handler) override;
    void removeInternalListeners() override;

private:
    markup::Whiteboard m_board;
    // Event type and id of each handler added through listen(); both are needed to remove it.
    QList<std::pair<QString, markup::EventDispatcher::ListenerId>> m_listeners;
};
