// The exhibit browser's start form and "Start Now".
#include "ExhibitBrowser.h"

#include "ExhibitRecord.h"
#include "ExhibitStarter.h"
#include "FileStorageAddresses.h"
#include "session/FMSEndpoint.h"
#include "session/ui/MultiUserList.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// May be null, so callers test the result before using it.
meetingApp_Tellarion_Android *app() { return meetingApp_Tellarion_Android::instance(); }
// Starts from the label's own font, so only the weight changes and family and size stay as the
// style set them.
QLabel *bold(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

// Opens the form, or closes it if it is already open. A form opens only with an endpoint that has
// no exhibit running and a file in preview.
void ExhibitBrowser::toggleStartForm()
{
    if (!b_useFMS)
        return;
    if (co_StartExhibit) {
        ui::Callout *co = co_StartExhibit;
        // Cleared before close(), so code run by the closing already sees no open form.
        co_StartExhibit = nullptr;
        co->close(false);
        return;
    }
    if (!m_endpoint || m_endpoint->exhibit() || !o_previewExhibit)
        return;
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(20);
    auto *row = new QHBoxLayout;
    row->addWidget(bold(QStringLiteral("Exhibit Title: "), box));
    ti_Title = new QLineEdit(box);
    ti_Title->setObjectName(QStringLiteral("ti_Title"));
    ti_Title->setText(ExhibitRecord::defaultTitle(FileName_lbl->text()));
    row->addWidget(ti_Title, 1);
    col->addLayout(row);
    col->addWidget(bold(QStringLiteral("Markup Users: "), box));
    li_UserList = new brevaxis::components::MultiUserList(box);
    li_UserList->setObjectName(QStringLiteral("li_UserList"));
    FMSEndpoint *ep = m_endpoint;
    // The lookup captures the bare endpoint pointer, so the endpoint must outlive the list's use
    // of it.
    li_UserList->buildDataSet(ep->users(), {ep->userID()}, [ep](const QString &id) { return ep->getUser(id); });
    col->addWidget(li_UserList, 1);
    btn_StartNow = new QPushButton(QStringLiteral("Start Now"), box);
    btn_StartNow->setObjectName(QStringLiteral("btn_StartNow"));
    col->addWidget(btn_StartNow);
    connect(btn_StartNow, &QPushButton::clicked, this, &ExhibitBrowser::startNow);
    co_StartExhibit = new ui::Callout;
    co_StartExhibit->setObjectName(QStringLiteral("co_StartExhibit"));
    co_StartExhibit->setContent(box);
    co_StartExhibit->setVerticalPosition(ui::CalloutPosition::After);
    co_StartExhibit->setHorizontalPosition(ui::CalloutPosition::End);
    // Cuts the click connection once the form closes, so a closing form can no longer start an
    // exhibit. The button is captured by itself because btn_StartNow may by then point to a newer
    // form's button, and QPointer turns null if the button is already destroyed.
    connect(co_StartExhibit, &ui::Popup::closed, this, [this, button = QPointer<QPushButton>(btn_StartNow)] {
        if (button)
            button->disconnect(this);
    });
    co_StartExhibit->open(startExhibit_btn, false);
    li_UserList->scrollToSelected();
}

void ExhibitBrowser::startNow()
{
    // A set m_starter means a start is already under way, so a second click does nothing.
    if (!m_endpoint || !o_previewExhibit || m_starter || !m_endpoint->canExhibit)
        return;
    amf::Value record = *o_previewExhibit;
    if (ExhibitRecord::pages(record) < 1)
        return; // still splitting: no page record can be written yet
    const QString prefix = app() ? app()->s_DataServer_Prefix() : QStringLiteral("https://");
    const QString host = FileStorageAddresses::meetingHost(prefix, m_endpoint->domainName);
    // With no title field or user list, the starter gets empty texts.
    auto *starter = new ExhibitStarter(m_endpoint, record, ti_Title ? ti_Title->text() : QString(),
                                       li_UserList ? li_UserList->selectedList() : QString(), host, this);
    // Stored and connected before start(), so an outcome reported from inside that call is not
    // missed.
    m_starter = starter;
    connect(starter, &ExhibitStarter::finished, this, [this, starter] {
        starter->deleteLater();
        if (co_StartExhibit) {
            ui::Callout *co = co_StartExhibit;
            co_StartExhibit = nullptr;
            co->close(false);
        }
        auto *a = meetingApp_Tellarion_Android::instance();
        // Called by name, so the active view can be any widget type that offers this method.
        if (QWidget *active = a && a->navigator() ? a->navigator()->activeView() : nullptr)
            QMetaObject::invokeMethod(active, "closeAllCallouts");
    });
    // A refused start clears m_starter so the user can try again. The form stays open, since only
    // the finished handler closes it here.
    if (!starter->start()) {
        m_starter = nullptr;
        starter->deleteLater();
    }
}
