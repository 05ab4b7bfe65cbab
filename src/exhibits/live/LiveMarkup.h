#pragma once
// What the live exhibit panel uses of the markup canvas and of its data
// manager, as two small interfaces: the panel's handlers run in an order
// that matters (the canvas announces its tool changes inside the calls that
// cause them), and tests drive that order over fakes. WhiteboardCanvas and
// SharedMarkupData put the real canvas and data manager behind them.
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QSslConfiguration;

namespace markup {
class DisplayObject;
class Stage;
}
namespace rtmp {
class Connection;
}

class LiveCanvas {
public:
    virtual ~LiveCanvas() = default;
    virtual void setTool(const QString &tool) = 0;
    virtual QString selectedTool() const = 0;
    virtual QVariantMap selectedToolProperties() = 0;
    virtual QString selectedShapeID() const = 0;
    virtual QString selectedShapeClass() const = 0;
    virtual std::optional<QVariantMap> selectedShapeProperties() const = 0;
    virtual void updateToolSettings(const QString &tool, const QVariantMap &settings) = 0;
    virtual void deleteSelectedShape() = 0;
    virtual void registerButton(const QString &tool, QObject *button) = 0;
    virtual void setResizeNodes(int width, int height, int thickness) = 0;
    // Canvas notifications ("selected_tool_ready", "shape_selected",
    // "ShapeMove", "ShapeResize"), in subscription order.
    virtual void listen(const QString &type, std::function<void()> handler) = 0;
    // Drops the panel's subscriptions, then the canvas's own.
    virtual void removeInternalListeners() = 0;
};

class LiveMarkupData {
public:
    virtual ~LiveMarkupData() = default;
    virtual double currentPageNumber() const = 0;
    virtual void jumpToPage(double page) = 0;
    virtual void setLog(const QString &userName, const QString &timeMask) = 0;
    // "page_number_changed".
    virtual void listenPageChanged(std::function<void()> handler) = 0;
    // A page image that did not load ("background_load_error").
    virtual void listenImageFailed(std::function<void()> handler) = 0;
    virtual void disconnectSharedObj() = 0;
    virtual QString getHTMLOutput() = 0;
};

// How the panel makes its canvas and data manager; tests put fakes here.
struct LiveMarkupFactory {
    std::function<std::unique_ptr<LiveCanvas>(markup::Stage *, std::shared_ptr<markup::DisplayObject>)> canvas;
    // (canvas made above, connection, object name, data server)
    std::function<std::unique_ptr<LiveMarkupData>(LiveCanvas *, rtmp::Connection *, const QString &, const QString &)> data;

    static LiveMarkupFactory standard();
    static LiveMarkupFactory &current();
};
