// The deposition screen's live exhibit panel, which covers the panes while an
// exhibit runs, and what the screen moves when the window turns.
#include "TranscriptHorizontal.h"

#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QDebug>
#include <QVBoxLayout>

namespace brevaxis::views {

DepoExhibitPanel *TranscriptHorizontal::liveExhibitPanel() const
{
    return g_exhibits ? dynamic_cast<DepoExhibitPanel *>(g_exhibits.data()) : nullptr;
}

// A new panel below the panes, loaded with the running exhibit; the panes
// give it the whole content area.
void TranscriptHorizontal::openExhibitPanel()
{
    FMSEndpoint *ep = endpoint();
    if (!ep)
        return;
    // One panel at a time: a start while one is up replaces it.
    if (g_exhibits)
        closeExhibitPanel();
    ui::View *view = ui::ViewRegistry::instance().create(QString::fromLatin1(DepoExhibitPanel::CLASS_NAME));
    auto *panel = dynamic_cast<DepoExhibitPanel *>(view);
    if (!panel) {
        qWarning().noquote() << "deposition screen: no live exhibit panel to show the exhibit in";
        delete view;
        return;
    }
    view->setObjectName(QStringLiteral("g_exhibits"));
    view->setParent(content);
    static_cast<QVBoxLayout *>(content->layout())->addWidget(view, 1);
    g_exhibits = view;
    view->show();
    panel->loadExhibit(ep->exhibitObject());
    svn_Main->hide();
}

void TranscriptHorizontal::closeExhibitPanel()
{
    svn_Main->show();
    if (!g_exhibits)
        return;
    ui::View *view = g_exhibits;
    g_exhibits = nullptr;
    if (auto *panel = dynamic_cast<DepoExhibitPanel *>(view))
        panel->unloadExhibit();
    view->hide();
    view->deleteLater();
}

// After a turn the layouts settle first; then the pop-overs point at their
// buttons again and the help window takes the new width.
void TranscriptHorizontal::orientationChanged()
{
    clk::Clock::instance().defer([this] { placeCallouts(); }, this);
}

void TranscriptHorizontal::placeCallouts()
{
    MeetingView::placeCallouts();
    for (ui::Callout *co : {co_ConfirmExit.data(), co_chatPrev.data()}) {
        if (co && co->isOpen())
            co->updatePlacement();
    }
    if (o_TechHelpWin && o_TechHelpWin->isOpen()) {
        auto *app = meetingApp_Tellarion_Android::instance();
        if (ui::ViewNavigator *nav = app ? app->navigator() : nullptr)
            o_TechHelpWin->setFixedSize(nav->width(), o_TechHelpWin->height());
        o_TechHelpWin->centerOverOwner();
    }
}

} // namespace brevaxis::views
