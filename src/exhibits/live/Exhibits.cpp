/*
 * Builds the live exhibit panel and ties its tool buttons, settings pages and zoomable stage to a
 * shared markup canvas. The constructor creates the widgets, then loadExhibit() makes the canvas
 * and the shared data for one exhibit and connects their events. Later changes of rights arrive as
 * endpoint events and pass through applyRights(). unloadExhibit() takes the connections apart
 * again and must run while the stage still exists, since the canvas draws on it.
 */
#include "Exhibits.h"

#include "StageView.h"
#include "menus/LineMenus.h"
#include "menus/StampMenu.h"
#include "menus/TextMenu.h"
#include "AppSharedDataMgr.h"
#include "display/Container.h"
#include "display/Stage.h"
#include "exhibits/ExhibitBrowser.h"
#include "exhibits/ExhibitFileTransfer.h"
#include "exhibits/ExhibitRecord.h"
#include "exhibits/FileStorageAddresses.h"
#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
meetingApp_Tellarion_Android *app() { return meetingApp_Tellarion_Android::instance(); }

// Page navigation is shown from two pages up; details that are not a record count as having no
// pages.
bool morePagesThanOne(const amf::Value &fileDetails)
{
    amf::Value r = fileDetails;
    return r.isRecord() && ExhibitRecord::pages(r) > 1;
}
} // namespace

Exhibits::Exhibits() : ui::View(QString::fromLatin1(CLASS_NAME))
{
    setObjectName(QStringLiteral("Exhibits"));
    build();
}

Exhibits::~Exhibits()
{
    unloadExhibit();
    // Members are destroyed before Qt deletes the child widgets, so a stageView left to Qt would
    // outlive the m_stage it refers to.
    delete wboardScroller_sr; // the stage's view goes before the stage
}

void Exhibits::setEndpoint(FMSEndpoint *endpoint) { m_endpoint = endpoint; }

void Exhibits::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *top = new QHBoxLayout;
    menuStack_vs = new QStackedWidget(this);
    menuStack_vs->setObjectName(QStringLiteral("menuStack_vs"));
    pageNav_hg = new QWidget(this);
    pageNav_hg->setObjectName(QStringLiteral("pageNav_hg"));
    auto *nav = new QHBoxLayout(pageNav_hg);
    nav->setContentsMargins(0, 0, 0, 0);
    page_btn = new QPushButton(QStringLiteral("Page"), pageNav_hg);
    page_btn->setObjectName(QStringLiteral("page_btn"));
    nav->addWidget(page_btn);
    connect(page_btn, &QPushButton::clicked, this, &Exhibits::togglePageList);
    top->addWidget(pageNav_hg);
    top->addStretch(1);
    top->addWidget(menuStack_vs);
    top->addSpacing(i_menuStackRight);
    root->addLayout(top);

    // The settings pages exist from the start: their bars are written
    // before any of them is shown.
    select_hb = addPage(QStringLiteral("select"), nullptr);
    line_hb = addPage(QStringLiteral("line"), lineMenu_hb = new markup::LineMenu);
    pencil_hb = addPage(QStringLiteral("pencil"), pencilMenu_hb = new markup::PencilMenu);
    text_hb = addPage(QStringLiteral("text"), textMenu_hb = new markup::TextMenu);
    circle_hb = addPage(QStringLiteral("circle"), circleMenu_hb = new markup::StandardMenu);
    rect_hb = addPage(QStringLiteral("rect"), rectMenu_hb = new markup::StandardMenu);
    stamp_hb = addPage(STAMP_TOOL, stampMenu_hb = new markup::StampMenu);

    auto *middle = new QHBoxLayout;
    toolbox_tg = new QWidget(this);
    toolbox_tg->setObjectName(QStringLiteral("toolbox_tg"));
    auto *tools = new QVBoxLayout(toolbox_tg);
    auto tool = [this, tools](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, toolbox_tg);
        b->setObjectName(name);
        b->setCheckable(true);
        // Which button is checked is set by code, so Qt must not enforce a choice among them.
        b->setAutoExclusive(false);
        tools->addWidget(b);
        return b;
    };
    scroll_btn = tool(QStringLiteral("scroll_btn"), QStringLiteral("Move"));
    select_btn = tool(QStringLiteral("select_btn"), QStringLiteral("Select"));
    line_btn = tool(QStringLiteral("line_btn"), QStringLiteral("Line"));
    pencil_btn = tool(QStringLiteral("pencil_btn"), QStringLiteral("Pencil"));
    text_btn = tool(QStringLiteral("text_btn"), QStringLiteral("Text"));
    circle_btn = tool(QStringLiteral("circle_btn"), QStringLiteral("Circle"));
    rect_btn = tool(QStringLiteral("rect_btn"), QStringLiteral("Highlight"));
    delete_btn = new QPushButton(QStringLiteral("Delete"), toolbox_tg);
    delete_btn->setObjectName(QStringLiteral("delete_btn"));
    tools->addWidget(delete_btn);
    tools->addStretch(1);
    delete_btn->hide();
    // A press on a button is the user's: undo Qt's own toggle and let the
    // canvas (through registerButton) or the scroll mode select it.
    const QList<std::pair<QPushButton *, QString>> byTool{{select_btn, "select"}, {line_btn, "line"},   {pencil_btn, "pencil"},
                                                         {text_btn, "text"},     {circle_btn, "circle"}, {rect_btn, "rect"}};
    // The list ends with build(), so each handler keeps its own copy of the button and the tool
    // name.
    for (const auto &[b, name] : byTool)
        connect(b, &QPushButton::clicked, this, [this, b, name] {
            b->setChecked(!b->isChecked());
            toolButtonPressed(name);
        });
    connect(scroll_btn, &QPushButton::clicked, this, [this] {
        scroll_btn->setChecked(!scroll_btn->isChecked());
        scrollButtonPressed();
    });
    connect(delete_btn, &QPushButton::clicked, this, &Exhibits::deleteButtonPressed);
    middle->addWidget(toolbox_tg);

    wboardScroller_sr = new QScrollArea(this);
    wboardScroller_sr->setObjectName(QStringLiteral("wboardScroller_sr"));
    wboardScroller_sr->setWidgetResizable(false);
    // Both this size and the 800 by 600 of the drawing area are placeholders until fitArea() at
    // the end of build().
    m_stage = std::make_unique<markup::Stage>(QSize(1, 1));
    stageView = new StageView(*m_stage);
    wboardScroller_sr->setWidget(stageView);
    whiteboardArea_ca = std::make_shared<markup::Container>(QSizeF(800, 600));
    whiteboardArea_ca->setName(QStringLiteral("whiteboardArea_ca"));
    stageView->stage().addChild(whiteboardArea_ca);
    stageView->pressed = [this] { canvasPressed(); };
    stageView->released = [this] { stageReleased(); };
    stageView->pinched = [this](double sx, double sy) { pinch(sx, sy); };
    // While zoomed in, the stage's size is set by fitArea() itself, so only an unzoomed resize is
    // passed back to it.
    stageView->resized = [this] {
        if (whiteboardArea_ca->scaleX() <= 1 && whiteboardArea_ca->scaleY() <= 1)
            fitArea();
    };
    middle->addWidget(wboardScroller_sr, 1);
    lbl_PageError = new QLabel(this);
    lbl_PageError->setObjectName(QStringLiteral("lbl_PageError"));
    lbl_PageError->setTextFormat(Qt::PlainText);
    lbl_PageError->hide();
    root->addWidget(lbl_PageError);
    root->addLayout(middle, 1);

    loadingOverlay_hb = new QWidget(this);
    loadingOverlay_hb->setObjectName(QStringLiteral("loadingOverlay_hb"));
    auto *overlay = new QHBoxLayout(loadingOverlay_hb);
    loadingBar = new QProgressBar(loadingOverlay_hb);
    loadingBar->setRange(0, 100);
    overlay->addWidget(loadingBar);
    loadingOverlay_hb->hide(); // the exhibit counts as loaded from the start
    root->addWidget(loadingOverlay_hb);

    toolbox_tg->hide();
    menuStack_vs->hide();
    // Set once all the widgets exist: setCanEdit() and the loading percentage test it before they
    // touch any.
    m_initialised = true;
    fitArea();
}

// The object name given here is the key by which page(), menuOf() and shownPage() know the page.
// The bar must stay a direct child of the page, because menuOf() searches no deeper.
QWidget *Exhibits::addPage(const QString &name, markup::SettingsBar *bar)
{
    auto *page = new QWidget(menuStack_vs);
    page->setObjectName(name);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    if (bar) {
        bar->setParent(page);
        row->addWidget(bar);
        connect(bar, &markup::SettingsBar::settingsChanged, this, [this, bar] { settingsChanged(bar); });
    }
    menuStack_vs->addWidget(page);
    return page;
}

// The delete button is left out: it is an action and cannot be checked like the tools.
QList<QPushButton *> Exhibits::toolButtons() const
{
    return {scroll_btn, select_btn, line_btn, pencil_btn, text_btn, circle_btn, rect_btn};
}

QWidget *Exhibits::page(const QString &name) const
{
    for (int i = 0; i < menuStack_vs->count(); ++i)
        if (menuStack_vs->widget(i)->objectName() == name)
            return menuStack_vs->widget(i);
    return nullptr;
}

markup::SettingsBar *Exhibits::menuOf(const QString &name) const
{
    QWidget *p = page(name);
    return p ? p->findChild<markup::SettingsBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString Exhibits::shownPage() const
{
    return menuStack_vs->currentWidget() ? menuStack_vs->currentWidget()->objectName() : QString();
}

// An endpoint that was set explicitly, or stored by loadExhibit(), takes precedence over the
// application's current one.
FMSEndpoint *Exhibits::endpoint() const
{
    if (m_endpoint)
        return m_endpoint;
    return app() ? app()->o_MediaServer : nullptr;
}

// --- loading ------------------------------------------------------------------

void Exhibits::loadExhibit(const amf::Value &exhibit)
{
    // A panel that has a parent loads even while it is hidden.
    if (!parentWidget() && !isVisible())
        return; // not on the screen
    if (m_canvas)
        return; // a panel lives for one exhibit
    // Stored so that unloadExhibit() removes the listeners from the same endpoint they were added
    // to, even if the application has changed its own since.
    if (!m_endpoint)
        m_endpoint = app() ? app()->o_MediaServer : nullptr;
    if (exhibit.isRecord()) {
        o_FileDetails = exhibit[u"fileDetails"].isRecord() ? exhibit[u"fileDetails"] : amf::Value::record();
        // There is no canvas yet, so this only records the right and closes the page list; scroll
        // mode is entered further down, once the canvas is ready.
        setCanEdit(exhibit[u"canEdit"].toBool());
        b_ShowPages = morePagesThanOne(o_FileDetails);
    }
    pageNav_hg->setVisible(b_ShowPages);

    LiveMarkupFactory &make = LiveMarkupFactory::current();
    m_canvas = make.canvas(&stageView->stage(), whiteboardArea_ca);
    m_canvas->setResizeNodes(40, 40, 2);
    const QString file = ExhibitRecord::fileName(o_FileDetails);
    // The shared markup is named after the exhibit's file, with a fixed name when the record has
    // none.
    const QString name = markup::AppSharedDataMgr::getSafeSharedObjectName(file.isEmpty() ? QStringLiteral("exhibitMarkup.png") : file);
    FMSEndpoint *ep = endpoint();
    const QString prefix = app() ? app()->s_DataServer_Prefix() : QStringLiteral("https://");
    const QString host = ExhibitBrowser::routed(FileStorageAddresses::meetingHost(prefix, ep ? ep->domainName : QString()));
    // The data object holds a plain pointer to the canvas, so the canvas has to outlive it.
    m_data = make.data(m_canvas.get(), ep ? ep->nc_Connect() : nullptr, name, host);
    m_data->setLog(ep ? ep->userName : QString(), app() ? app()->o_accountSettings[u"Acc_TimeMask"].toString() : QString());
    m_data->listenPageChanged([this] { pageChanged(); });
    m_data->listenImageFailed([this] {
        lbl_PageError->setText(QStringLiteral("The picture of this page could not be loaded."));
        lbl_PageError->show();
    });

    const QList<std::pair<QString, QPushButton *>> registered{{"select", select_btn}, {"line", line_btn},     {"pencil", pencil_btn},
                                                             {"text", text_btn},     {"circle", circle_btn}, {"rect", rect_btn}};
    for (const auto &[tool, button] : registered)
        m_canvas->registerButton(tool, button);

    // Circles start as a red outline with no fill. Rectangles serve as the highlighter: yellow
    // line and fill, both at an alpha of 40 so that the text beneath stays readable.
    preset(QStringLiteral("circle"), {{"lineColor", 0xFF0000u}, {"lineThickness", 2}, {"fillAlpha", 0}});
    preset(QStringLiteral("rect"), {{"lineColor", 0xFFFF00u}, {"fillColor", 0xFFFF00u}, {"lineAlpha", 40}, {"fillAlpha", 40}});

    m_canvas->listen(QStringLiteral("selected_tool_ready"), [this] { toolReadyPage(); });
    m_canvas->listen(QStringLiteral("shape_selected"), [this] { shapeSelected(); });
    m_canvas->listen(QStringLiteral("ShapeMove"), [this] { shapeGesture(); });
    m_canvas->listen(QStringLiteral("ShapeResize"), [this] { shapeGesture(); });
    m_canvas->listen(QStringLiteral("selected_tool_ready"), [this] { toolReadyScroll(); });

    enterScrollMode();

    if (ep) {
        // The event is only a signal: the record is read from the endpoint at that moment. When
        // the endpoint has no exhibit, the present rights stay as they are.
        ep->listen<session::DepoEvent>(session::DepoEvent::UPDATE_EXHIBIT, this, [this](const session::DepoEvent &) {
            FMSEndpoint *e = endpoint();
            if (!e || !e->exhibit())
                return;
            applyRights(e->exhibitObject());
        });
    }
    toolbox_tg->setVisible(b_CanEdit);
    menuStack_vs->setVisible(b_CanEdit);
}

void Exhibits::preset(const QString &tool, const QVariantMap &values)
{
    // The tool must have a page with a settings bar, since the result is used without a test;
    // "select" would not do.
    markup::SettingsBar *bar = menuOf(tool);
    bar->setSettings(values);
    // Setting the values is followed by an explicit notice, which reaches settingsChanged()
    // through the connection made in addPage().
    bar->fireSettingsChanged();
}

void Exhibits::applyRights(const amf::Value &record)
{
    // The details are replaced whole, never merged: a record without "fileDetails" leaves an empty
    // one, which also hides the page navigation.
    o_FileDetails = record[u"fileDetails"].isRecord() ? record[u"fileDetails"] : amf::Value::record();
    setCanEdit(record[u"canEdit"].toBool());
    b_ShowPages = morePagesThanOne(o_FileDetails);
    pageNav_hg->setVisible(b_ShowPages);
    // The button is only ever hidden here; gaining the right to edit does not bring it back by
    // itself.
    if (!b_CanEdit)
        delete_btn->hide();
    toolbox_tg->setVisible(b_CanEdit);
    menuStack_vs->setVisible(b_CanEdit);
}

void Exhibits::setCanEdit(bool on)
{
    b_CanEdit = on;
    // Once a canvas exists, every call returns to scroll mode, even when the right has not
    // changed, so an update of the exhibit also ends the use of the current tool.
    if (m_initialised && m_canvas) {
        enterScrollMode();
        if (!on)
            b_IsEditing = false;
    }
    if (!on)
        closePageList();
}

double Exhibits::loadingPercent() const { return m_initialised ? loadingBar->value() : 0; }

void Exhibits::setLoadingPercent(double percent)
{
    // The fraction is cut off, so 99.9 shows as 99. QProgressBar ignores values outside its range
    // of 0 to 100.
    if (m_initialised)
        loadingBar->setValue(int(percent));
}

// Undoes loadExhibit() from the outside in: first the sources of events are silenced, then open
// popups are closed, and last the objects are freed. The destructor calls it too, so it has to
// bear a second run, which is why the pointers are tested.
void Exhibits::unloadExhibit()
{
    if (m_data)
        m_data->disconnectSharedObj();
    if (m_canvas)
        m_canvas->removeInternalListeners();
    if (FMSEndpoint *ep = m_endpoint)
        ep->removeListenersOf(this);
    // These handlers capture this panel and would otherwise still run for input that arrives after
    // the unload.
    stageView->pressed = nullptr;
    stageView->released = nullptr;
    stageView->pinched = nullptr;
    stageView->resized = nullptr;
    // The call toggles, so without the test it would open the settings when they are closed. The
    // same goes for the stamp settings.
    if (textMenu_hb->co_settings())
        textMenu_hb->toggleFontSettings();
    if (stampMenu_hb->co_stampSettings())
        stampMenu_hb->toggleStampSettings();
    closePageList();
    // The transfer is only let go of, not deleted: this panel stops listening and forgets the
    // pointer.
    if (o_ExhibitTransfer)
        o_ExhibitTransfer->removeEventListeners(this);
    o_ExhibitTransfer = nullptr;
    m_transferHeard = false;
    // The data goes before the canvas because it was built on a pointer to it.
    m_data.reset();
    m_canvas.reset();
    m_endpoint = nullptr;
}

void Exhibits::showEvent(QShowEvent *e)
{
    ui::View::showEvent(e);
    // The layout may have settled while the panel was hidden, so the area is fitted again when it
    // is shown.
    fitArea();
}

void Exhibits::resizeEvent(QResizeEvent *e)
{
    ui::View::resizeEvent(e);
    fitArea();
}

// Unzoomed, the stage fills the scroller's view and the drawing area the
// stage; zoomed in, the stage grows with the zoom, so that the page scrolls.
void Exhibits::fitArea()
{
    // The larger of the two factors decides, so a zoom along one axis is enough to make the page
    // scroll.
    const double scale = std::max(whiteboardArea_ca->scaleX(), whiteboardArea_ca->scaleY());
    if (scale <= 1) {
        // The scroll area now sizes stageView to its viewport, and that size is read on the next
        // line. Dividing by the scale makes up for the shrinking: a stage of 800 by 600 at scale
        // 0.5 gets an area of 1600 by 1200, which is drawn at 800 by 600.
        wboardScroller_sr->setWidgetResizable(true);
        whiteboardArea_ca->setSize(QSizeF(stageView->size().expandedTo(QSize(1, 1))) / scale);
        return;
    }
    // This is the viewport's size as if no scroll bars were shown, so their coming and going does
    // not alter the result.
    const QSize view = wboardScroller_sr->maximumViewportSize().expandedTo(QSize(1, 1));
    // Must be off before the resize below, or the scroll area would force the stage back to the
    // viewport's size.
    wboardScroller_sr->setWidgetResizable(false);
    whiteboardArea_ca->setSize(QSizeF(view));
    // With a view of 800 by 600 and a scale of 2 the area keeps 800 by 600, while the stage
    // becomes 1600 by 1200 and can be scrolled.
    stageView->resize(QSize(int(view.width() * whiteboardArea_ca->scaleX()), int(view.height() * whiteboardArea_ca->scaleY())));
}
