/*
 * Replaces the live panel's canvas and page data with recording fakes that a test can drive by
 * hand. While a FakeMarkupFactory lives, the creators in LiveMarkupFactory::current() build these
 * fakes, so it has to exist before the panel asks for its canvas. The caller of a creator owns the
 * fake; the factory keeps only a raw pointer to the latest one, which dangles once the owner drops
 * it. Handlers given to listen or listenPageChanged run inside the call that triggers them, so the
 * panel has finished reacting when that call returns.
 */
#pragma once
// A canvas and a data manager that behave as the real ones do towards the
// live exhibit panel: setTool selects the registered button of the tool (and
// deselects the others) and announces "selected_tool_ready" synchronously at
// its end; a deletion returns to the select tool; a page jump announces
// "page_number_changed". Everything the panel asks is recorded.
#include "exhibits/live/LiveMarkup.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>

struct FakeCanvas : LiveCanvas {
    QString tool;
    QString shapeIds, shapeClass;
    std::optional<QVariantMap> shapeProps;
    // Holds the merged settings per tool, while settingsGiven keeps each call separately and in
    // order.
    QHash<QString, QVariantMap> toolProps;
    QList<std::pair<QString, QVariantMap>> settingsGiven;
    // A button deleted before the canvas reads as null here, and setTool then skips it.
    QHash<QString, QPointer<QObject>> buttons;
    QList<std::pair<QString, std::function<void()>>> listeners;
    QStringList log;
    int resizeW = 0, resizeH = 0, resizeT = 0;
    bool removed = false;

    // The order matters: tool and buttons are up to date before the event fires, because a handler
    // may read both. A name without a registered button, such as "no_tool" when none was
    // registered for it, unchecks the others.
    void setTool(const QString &t) override
    {
        log << "setTool:" + t;
        // Only the select tool keeps the selection.
        if (t != QLatin1String("select"))
            shapeIds.clear(), shapeClass.clear();
        tool = t;
        for (auto it = buttons.begin(); it != buttons.end(); ++it)
            if (auto *b = qobject_cast<QAbstractButton *>(it.value()))
                b->setChecked(it.key() == t);
        fire(QStringLiteral("selected_tool_ready"));
    }
    QString selectedTool() const override { return tool; }
    QVariantMap selectedToolProperties() override
    {
        return tool == QLatin1String("no_tool") || tool == QLatin1String("select") ? QVariantMap() : toolProps.value(tool);
    }
    QString selectedShapeID() const override { return shapeIds; }
    QString selectedShapeClass() const override { return shapeClass; }
    std::optional<QVariantMap> selectedShapeProperties() const override { return shapeProps; }
    void updateToolSettings(const QString &t, const QVariantMap &s) override
    {
        settingsGiven.append({t, s});
        toolProps[t].insert(s);
    }
    // Without a selection nothing happens and no event fires. The selection is cleared here
    // because setTool("select") would keep it, and handlers would still see the deleted shape. In
    // "no_tool" the tool stays as it is.
    void deleteSelectedShape() override
    {
        if (shapeIds.isEmpty())
            return;
        shapeIds.clear();
        shapeClass.clear();
        if (tool != QLatin1String("no_tool"))
            setTool(QStringLiteral("select"));
    }
    void registerButton(const QString &t, QObject *b) override { buttons.insert(t, b); }
    void setResizeNodes(int w, int h, int th) override { resizeW = w, resizeH = h, resizeT = th; }
    void listen(const QString &type, std::function<void()> h) override { listeners.append({type, std::move(h)}); }
    void removeInternalListeners() override
    {
        listeners.clear();
        removed = true;
    }
    void fire(const QString &type)
    {
        // A handler may add or remove listeners, which would invalidate a loop over the list
        // itself. Handlers removed during the round still run in it.
        const auto copy = listeners;
        for (const auto &[t, h] : copy)
            if (t == type)
                h();
    }
    // What the canvas does on its own: a tap on markup selects it.
    void select(const QString &ids, const QString &kind, std::optional<QVariantMap> props = std::nullopt)
    {
        // Set before the event, since handlers read the selection back through the getters;
        // without props the previous shape's are dropped.
        shapeIds = ids;
        shapeClass = kind;
        shapeProps = props;
        fire(QStringLiteral("shape_selected"));
    }
};

struct FakeData : LiveMarkupData {
    double page = 1;
    QList<double> jumps;
    std::function<void()> pageChanged;
    QString logUser, logMask;
    bool disconnected = false;
    QString html = QStringLiteral("<html></html>");

    double currentPageNumber() const override { return page; }
    // The page changes before the handler runs, so the handler reads the new number. There may be
    // no handler before listenPageChanged or after disconnectSharedObj.
    void jumpToPage(double p) override
    {
        jumps << p;
        page = p;
        if (pageChanged)
            pageChanged();
    }
    void setLog(const QString &u, const QString &m) override { logUser = u, logMask = m; }
    // One handler only: a second call replaces the first, unlike the canvas's list.
    void listenPageChanged(std::function<void()> h) override { pageChanged = std::move(h); }
    std::function<void()> imageFailed;
    void listenImageFailed(std::function<void()> h) override { imageFailed = std::move(h); }
    void disconnectSharedObj() override
    {
        disconnected = true;
        pageChanged = nullptr;
    }
    QString getHTMLOutput() override { return html; }
};

// Installs fakes as the panel's factory while it lives; `canvas` and `data`
// point at the last ones made.
struct FakeMarkupFactory {
    FakeCanvas *canvas = nullptr;
    FakeData *data = nullptr;
    // Initialised before the constructor body replaces the creators, so it holds the earlier ones
    // for the destructor to restore.
    LiveMarkupFactory saved = LiveMarkupFactory::current();
    FakeMarkupFactory()
    {
        LiveMarkupFactory::current().canvas = [this](markup::Stage *, std::shared_ptr<markup::DisplayObject>) {
            auto c = std::make_unique<FakeCanvas>();
            // Taken before the move, which leaves c empty.
            canvas = c.get();
            return std::unique_ptr<LiveCanvas>(std::move(c));
        };
        LiveMarkupFactory::current().data = [this](LiveCanvas *, rtmp::Connection *, const QString &, const QString &) {
            auto d = std::make_unique<FakeData>();
            data = d.get();
            return std::unique_ptr<LiveMarkupData>(std::move(d));
        };
    }
    ~FakeMarkupFactory() { LiveMarkupFactory::current() = saved; }
};
