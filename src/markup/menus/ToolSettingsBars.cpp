/*
 * Passes settings both ways between a canvas and a stack of bars. Canvas events for a chosen tool
 * or a selection pick the container and fill its bar; a bar's change goes back to the canvas under
 * the name its container carries, and for the stamp a subset also goes to the store. Saved stamp
 * values return by being merged into the canvas's record for that tool, not by being written to
 * the bar.
 */
#include "ToolSettingsBars.h"

#include "Whiteboard.h"

#include <QVBoxLayout>

namespace markup {

const QStringList &ToolSettingsBars::savedStampKeys()
{
    static const QStringList keys{"borderThickness", "fontFamily", "fontColor",      "borderColor",    "fillColor",
                                  "borderAlpha",     "fillAlpha",  "exhibitHeading", "exhibitInitials"};
    return keys;
}

ToolSettingsBars::ToolSettingsBars(Whiteboard *canvas, QWidget *parent)
    : QStackedWidget(parent), m_line(new LineMenu), m_pencil(new PencilMenu), m_text(new TextMenu),
      m_circle(new StandardMenu), m_rect(new StandardMenu), m_stamp(new StampMenu)
{
    const std::pair<QString, SettingsBar *> bars[] = {
        {QStringLiteral("select"), nullptr},   {Whiteboard::LINE, m_line},     {Whiteboard::PENCIL, m_pencil},
        {Whiteboard::TEXT, m_text},            {Whiteboard::CIRCLE, m_circle}, {Whiteboard::RECTANGLE, m_rect},
        {Whiteboard::EXHIBIT_STAMP, m_stamp}};
    // "select" gets an empty container and, being added first, index 0, which shapesSelected
    // relies on. The bars were created without a parent and are adopted by their containers here.
    for (const auto &[name, bar] : bars) {
        auto *container = new QWidget(this);
        container->setObjectName(name);
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        if (bar) {
            bar->setParent(container);
            layout->addWidget(bar);
            connect(bar, &SettingsBar::settingsChanged, this, [this, name, bar] { barChanged(name, bar); });
        }
        addWidget(container);
        m_containers.insert(name, container);
    }
    setWhiteboard(canvas);
}

// The canvas listeners are tied to this object and go with it.
ToolSettingsBars::~ToolSettingsBars() = default;

void ToolSettingsBars::setWhiteboard(Whiteboard *canvas)
{
    // Removed by id from the old canvas before the pointer changes, so setting the same canvas
    // again does not register the listeners twice.
    if (m_canvas)
        for (const auto &[type, id] : std::as_const(m_listeners))
            m_canvas->removeEventListener(type, id);
    m_listeners.clear();
    m_canvas = canvas;
    if (m_canvas)
        listen();
}

void ToolSettingsBars::listen()
{
    m_listeners = {
        {Whiteboard::SELECTED_TOOL_READY,
         m_canvas->addEventListener(Whiteboard::SELECTED_TOOL_READY, [this](MarkupEvent &) { toolChosen(); }, false, 0, this)},
        {Whiteboard::SHAPE_SELECTED,
         m_canvas->addEventListener(Whiteboard::SHAPE_SELECTED, [this](MarkupEvent &) { shapesSelected(); }, false, 0, this)},
    };
}

SettingsBar *ToolSettingsBars::bar(const QString &tool) const
{
    const QWidget *c = m_containers.value(tool);
    // "select" is ruled out because its layout is empty and itemAt(0) would be null; an unknown
    // tool finds no container and also gives null.
    return c && tool != u"select" ? qobject_cast<SettingsBar *>(c->layout()->itemAt(0)->widget()) : nullptr;
}

QString ToolSettingsBars::shownContainer() const { return currentWidget() ? currentWidget()->objectName() : QString(); }

void ToolSettingsBars::showContainer(const QString &name)
{
    // A name without a container falls back to "select".
    setCurrentWidget(m_containers.value(name, m_containers.value(QStringLiteral("select"))));
}

void ToolSettingsBars::toolChosen()
{
    const QString tool = m_canvas->selectedTool();
    // The saved values have to be in the canvas's record before the tool's properties are read for
    // the bar below.
    if (tool == Whiteboard::EXHIBIT_STAMP)
        applySavedStampSettings();
    showContainer(tool);
    if (SettingsBar *b = bar(tool))
        b->setSettings(m_canvas->selectedToolProperties());
    // The toggle is called only while a pop-over is open, so here it can only close it.
    if (tool != Whiteboard::TEXT && m_text->co_settings())
        m_text->toggleFontSettings();
    if (tool != Whiteboard::EXHIBIT_STAMP && m_stamp->co_stampSettings())
        m_stamp->toggleStampSettings();
}

void ToolSettingsBars::shapesSelected()
{
    const QString ids = m_canvas->selectedShapeID();
    const QString cls = m_canvas->selectedShapeClass();
    if (ids.isEmpty() || cls.isEmpty()) {
        setCurrentIndex(0);
        return;
    }
    showContainer(cls);
    // With several shapes of one class the container is shown but its bar keeps the values it had,
    // as there is no single set of properties to show.
    if (SettingsBar *b = bar(cls); b && !m_canvas->multipleShapesSelected())
        if (const std::optional<QVariantMap> props = m_canvas->selectedShapeProperties())
            b->setSettings(*props);
}

void ToolSettingsBars::barChanged(const QString &tool, SettingsBar *bar)
{
    const QVariantMap settings = bar->settings();
    if (m_canvas)
        m_canvas->updateToolSettings(tool, settings);
    // The canvas has its update by now; an empty save function just means that nothing is stored.
    if (tool == Whiteboard::EXHIBIT_STAMP && m_store.save) {
        QVariantMap saved;
        for (const QString &k : savedStampKeys())
            saved.insert(k, settings.value(k));
        m_store.save(saved);
    }
}

void ToolSettingsBars::applySavedStampSettings()
{
    if (!m_canvas || !m_store.load)
        return;
    QVariantMap *record = m_canvas->toolSettingsRecord(Whiteboard::EXHIBIT_STAMP);
    if (!record)
        return;
    const QVariantMap saved = m_store.load();
    // Keys missing from the store keep the record's value: if only fontColor was saved, the border
    // and fill stay as they were.
    for (const QString &k : savedStampKeys())
        if (saved.contains(k))
            record->insert(k, saved.value(k));
}

void ToolSettingsBars::exhibitLoaded()
{
    // Filling the bar is followed by firing its change, which takes the values through barChanged
    // to the canvas.
    m_circle->setSettings({{"lineColor", 0xFF0000u}, {"lineThickness", 2}, {"fillAlpha", 0}});
    m_circle->fireSettingsChanged();
    m_rect->setSettings({{"lineColor", 0xFFFF00u}, {"fillColor", 0xFFFF00u}, {"lineAlpha", 40}, {"fillAlpha", 40}});
    m_rect->fireSettingsChanged();
    // The stamp's values go straight into the canvas's record; its bar is filled only when the
    // tool is chosen or a stamp is selected.
    applySavedStampSettings();
}

void ToolSettingsBars::exhibitUnloaded()
{
    if (m_text->co_settings())
        m_text->toggleFontSettings();
    if (m_stamp->co_stampSettings())
        m_stamp->toggleStampSettings();
}

} // namespace markup
