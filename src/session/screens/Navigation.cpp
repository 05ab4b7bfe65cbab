/*
 * Fills a list with the screens the meeting offers and acts on the row chosen. open() makes the
 * menu and its callout together, and the first show connects the signals, subscribes to the
 * endpoint and builds the list. A choice either announces the exit or swaps the active screen, and
 * then closes the callout. Hiding, closing and destruction all end in stopListening(), which may
 * run more than once.
 */
#include "Navigation.h"

#include "NavigationEntries.h"
#include "clock/Clock.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "shell/ApplicationEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QVBoxLayout>

using session::MeetingEvent;

namespace kv3::views {

namespace {
meetingApp_Tellarion_Android *application()
{
    return meetingApp_Tellarion_Android::instance();
}
} // namespace

Navigation::Navigation(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigation"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    li_Nav = new QListWidget(this);
    li_Nav->setObjectName(QStringLiteral("li_Nav"));
    li_Nav->setStyleSheet(QStringLiteral("QListWidget::item { padding: 8px 6px; }"));
    li_Nav->setSelectionMode(QAbstractItemView::SingleSelection);
    li_Nav->setMinimumWidth(280);
    col->addWidget(li_Nav);
}

Navigation::~Navigation()
{
    stopListening();
}

void Navigation::setCaller(ui::Callout *callout)
{
    m_caller = callout;
}

ui::Callout *Navigation::open(QWidget *anchor, const QString &currentViewName)
{
    auto *callout = new ui::Callout;
    callout->setObjectName(QStringLiteral("navCallout"));
    auto *menu = new Navigation;
    menu->currentViewName = currentViewName;
    menu->setCaller(callout);
    callout->setContent(menu);
    callout->setClosesOnOutsidePress(true);
    // The view name and the caller must be set before this, since showing the menu runs setUp(),
    // which selects a row by that name and may need the callout to close.
    callout->open(anchor, false);
    return callout;
}

void Navigation::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // setUp() runs at the first show only, so its connections are made once. A menu that was
    // hidden does not subscribe again when shown, which is why each opening makes a new one.
    if (!inited) {
        inited = true;
        setUp();
    }
}

void Navigation::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    stopListening();
}

void Navigation::setUp()
{
    connect(li_Nav, &QListWidget::currentRowChanged, this, &Navigation::chosen);
    // Back from the background with the meeting gone: the menu offers nothing.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive || !isVisible())
            return;
        meetingApp_Tellarion_Android *app = application();
        if (!app || !app->o_MediaServer || !app->o_MediaServer->connected())
            closeCaller();
    });
    meetingApp_Tellarion_Android *app = application();
    if (!app || !app->o_MediaServer) {
        // No meeting: the screen goes, and the menu with it. On the next
        // turn, not while the callout is being opened at that screen.
        clk::Clock::instance().defer(
            [this] {
                // The pop takes the application afresh and uses no member, so it does not depend
                // on this menu outliving the close.
                closeCaller();
                if (meetingApp_Tellarion_Android *app = application())
                    app->navigator()->popView();
            },
            this);
        return;
    }
    // The endpoint is remembered so that stopListening() unsubscribes from this very one, even if
    // the application holds another by then.
    m_listening = app->o_MediaServer;
    m_listening->listen<MeetingEvent>(MeetingEvent::NAVIGATION_OPTIONS_CHANGE, this, [this](const MeetingEvent &) { build(); });
    build();
}

void Navigation::build()
{
    meetingApp_Tellarion_Android *app = application();
    if (!app || !app->o_MediaServer)
        return;
    m_pages = NavigationEntries::build(NavigationOptions::of(*app->o_MediaServer));
    // Clearing, filling and selecting all change the current row, and the signal is already
    // connected. Without the flag, building the list would count as a choice and could replace the
    // screen at once.
    m_building = true;
    li_Nav->clear();
    li_Nav->addItems(m_pages);
    li_Nav->setCurrentRow(NavigationEntries::selectedRow(m_pages, currentViewName));
    m_building = false;
}

void Navigation::chosen(int row)
{
    // Row -1 means that no row is current. Tapping the row already selected changes nothing and
    // sends no signal, so it never gets here and the menu stays open.
    if (m_building || row < 0 || row >= m_pages.size())
        return;
    meetingApp_Tellarion_Android *app = application();
    if (!app)
        return;
    const NavigationEntries::Choice choice = NavigationEntries::choose(m_pages[row]);
    // Popping the screen that opened the menu can destroy the menu as well. The choice is
    // therefore a local copy, and the guard tells whether there is still a callout to close from
    // here.
    QPointer<Navigation> self(this);
    switch (choice.kind) {
    case NavigationEntries::Choice::Kind::Exit:
        app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
        break;
    case NavigationEntries::Choice::Kind::Replace:
        // A screen this build does not have leaves the current one in place.
        if (!ui::ViewRegistry::instance().contains(choice.className)) {
            session::trace(QStringLiteral("Navigation: no screen %1; nothing replaced").arg(choice.className));
            break;
        }
        app->navigator()->popView();
        app->navigator()->pushView(choice.className);
        break;
    case NavigationEntries::Choice::Kind::Nothing:
        break;
    }
    if (self)
        closeCaller();
}

void Navigation::closeCaller()
{
    // Listening ends before the callout closes, so no options change can rebuild the list while it
    // goes away.
    stopListening();
    if (m_caller && m_caller->isOpen())
        m_caller->close(false);
}

void Navigation::stopListening()
{
    if (m_listening)
        m_listening->removeListenersOf(this);
    m_listening = nullptr;
}

} // namespace kv3::views
