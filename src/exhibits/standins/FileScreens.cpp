// Stand-ins for the standard meeting's file-share screens until the exhibits
// subsystem lands, on the standard-meeting base as the real ones are: pushed
// over the current screen, their menu button reads "Close" and pops them, they
// skip the base's connection check and menu hint, and the browser also
// closes when the download right is withdrawn. The browser lists the shared
// files' names as plain text; the viewer shows the location it was given.
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "session/meeting/MeetingView.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class FileScreenStandIn : public kv3::views::MeetingView {
public:
    explicit FileScreenStandIn(const QString &className) : MeetingView(className)
    {
        auto *col = new QVBoxLayout(content);
        lbl_Name = new QLabel(className + QStringLiteral(" (stand-in)"), content);
        lbl_Details = new QLabel(content);
        for (QLabel *l : {lbl_Name, lbl_Details}) {
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignCenter);
            l->setWordWrap(true);
            col->addWidget(l);
        }
    }

protected:
    void onMeetingViewAdd() override
    {
        MeetingView::onMeetingViewAdd();
        setNavigationString(QStringLiteral("Close"));
        showDetails();
    }
    void onMeetingViewActivate() override {}
    void toggleNavigation() override { close(); }
    virtual void showDetails() { lbl_Details->setText(data().toString()); }
    void close()
    {
        if (navigator() && navigator()->activeView() == this)
            navigator()->popView();
    }

    QLabel *lbl_Name;
    QLabel *lbl_Details;
};

class FileBrowserStandIn : public FileScreenStandIn {
public:
    FileBrowserStandIn() : FileScreenStandIn(QStringLiteral("FileBrowser")) {}

protected:
    void onMeetingViewAdd() override
    {
        FileScreenStandIn::onMeetingViewAdd();
        if (FMSEndpoint *ep = endpoint())
            ep->addEventListener(session::MeetingEvent::DOWNLOAD_LIST_CHANGED, this, [this](const session::SessionEvent &) { showDetails(); });
    }
    void handleDownloadOff() override { close(); }
    void showDetails() override
    {
        QStringList names;
        if (FMSEndpoint *ep = endpoint())
            for (const amf::Value &entry : ep->fileList())
                names << entry[u"filename"].toString();
        lbl_Details->setText(names.join(u'\n'));
    }
};

const bool registered = [] {
    ui::registerView<FileBrowserStandIn>(QStringLiteral("FileBrowser"));
    ui::ViewRegistry::instance().add(QStringLiteral("FileViewer"), [] { return new FileScreenStandIn(QStringLiteral("FileViewer")); });
    return true;
}();

} // namespace
