#pragma once
// The markup tool settings bars as the live exhibit panel holds them: a
// stack of containers named after the canvas's tools ("select" first, then
// "line", "pencil", "text", "circle", "rect", "exhibitStamp"), each bar the
// first child of its container, wired to one markup canvas:
// - a tool chosen shows its container and writes the tool's settings into
//   its bar (closing the pop-over of the text and stamp bars otherwise);
// - shapes selected show their class's container, and one shape's own
//   properties fill the bar; nothing, or mixed classes, shows "select";
// - a bar's "settingsChanged" goes to the canvas's updateToolSettings; the
//   stamp bar's look and heading (never name, witness or date) are saved
//   under "stampSettings" through the store and read back for new stamps.
#include "LineMenus.h"
#include "StampMenu.h"
#include "TextMenu.h"

#include <QStackedWidget>
#include <functional>

namespace markup {

class Whiteboard;

class ToolSettingsBars : public QStackedWidget {
    Q_OBJECT
public:
    static inline const QString STAMP_SETTINGS_KEY = QStringLiteral("stampSettings");
    // The keys of the stamp settings that are saved.
    static const QStringList &savedStampKeys();

    struct StampStore {
        std::function<QVariantMap()> load;
        std::function<void(const QVariantMap &)> save;
    };

    // The canvas must outlive the bars or be detached first (setWhiteboard(nullptr)).
    explicit ToolSettingsBars(Whiteboard *canvas, QWidget *parent = nullptr);
    ~ToolSettingsBars() override;

    void setWhiteboard(Whiteboard *canvas);
    void setStampStore(StampStore store) { m_store = std::move(store); }

    // The bar of a tool ("line", "pencil", "text", "circle", "rect", "exhibitStamp"), or null.
    SettingsBar *bar(const QString &tool) const;
    LineMenu *lineMenu() const { return m_line; }
    PencilMenu *pencilMenu() const { return m_pencil; }
    TextMenu *textMenu() const { return m_text; }
    StandardMenu *circleMenu() const { return m_circle; }
    StandardMenu *rectMenu() const { return m_rect; }
    StampMenu *stampMenu() const { return m_stamp; }
    // The name of the container shown.
    QString shownContainer() const;

    // An exhibit was loaded: seeds the circle and rectangle tools through
    // their bars and gives the stamp tool the saved stamp settings.
    void exhibitLoaded();
    // The exhibit was unloaded: closes the pop-overs that are open.
    void exhibitUnloaded();

private:
    void listen();
    void toolChosen();
    void shapesSelected();
    void showContainer(const QString &name);
    void barChanged(const QString &tool, SettingsBar *bar);
    void applySavedStampSettings();

    Whiteboard *m_canvas = nullptr;
    QList<std::pair<QString, quint64>> m_listeners;
    StampStore m_store;
    LineMenu *m_line;
    PencilMenu *m_pencil;
    TextMenu *m_text;
    StandardMenu *m_circle;
    StandardMenu *m_rect;
    StampMenu *m_stamp;
    QHash<QString, QWidget *> m_containers;
};

} // namespace markup
