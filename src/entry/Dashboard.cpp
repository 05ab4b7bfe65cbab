/*
 * Switches one widget between a login section and a dashboard section, and keeps the invitation
 * list in step with its search field. A successful login gives the exhibit browser a record and
 * opens the dashboard, which requests the address's meetings; the answer goes into the invitations
 * model and from there into the list widget. List rows are used as indexes into the model's
 * shown() rows, so a change of rows or search text has to be followed by refill(). The opening
 * counter ties an answer to the opening that asked for it.
 */
#include "Dashboard.h"

#include "exhibits/ExhibitBrowser.h"
#include "exhibits/ExhibitLogin.h"
#include "exhibits/PageImageCache.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/CalendarManager.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/BusyIndicator.h"
#include "ui/StyleValue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace entry {

namespace {
meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Packs the rights, group, key and address that the exhibit browser works with. Right after login
// only the address is filled in; selecting an invitation supplies the rest.
amf::Value browserRecord(bool shared, bool submitted, double group, const QString &key, const QString &email)
{
    return amf::Value::record({{"canDownloadShared", shared},
                               {"canDownloadSubmitted", submitted},
                               {"chatGroupID", group},
                               {"dsKey", key},
                               {"email", email}});
}
} // namespace

Dashboard::Dashboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    loginSection = new QWidget(this);
    loginSection->setObjectName(QStringLiteral("dashboardLogin"));
    auto *loginRow = new QHBoxLayout(loginSection);
    vg_ExhibitLogin = new ExhibitLogin(loginSection);
    loginRow->addStretch(1);
    loginRow->addWidget(vg_ExhibitLogin, 2);
    loginRow->addStretch(1);
    col->addWidget(loginSection);

    dashboardSection = new QWidget(this);
    dashboardSection->setObjectName(QStringLiteral("dashboardSection"));
    auto *row = new QHBoxLayout(dashboardSection);
    vg_Invites = new QWidget(dashboardSection);
    vg_Invites->setObjectName(QStringLiteral("vg_Invites"));
    auto *invites = new QVBoxLayout(vg_Invites);
    lbl_Inv = new QLabel(QStringLiteral("My Invitations"), vg_Invites);
    lbl_Inv->setObjectName(QStringLiteral("lbl_Inv"));
    // A plain label does not paint its Window brush by itself. Without this the gradient from
    // applyColours would not show behind the heading.
    lbl_Inv->setAutoFillBackground(true);
    txt_InviteSearch = new QLineEdit(vg_Invites);
    txt_InviteSearch->setObjectName(QStringLiteral("txt_InviteSearch"));
    txt_InviteSearch->setPlaceholderText(QStringLiteral("Search"));
    myInvitations_list = new QListWidget(vg_Invites);
    myInvitations_list->setObjectName(QStringLiteral("myInvitations_list"));
    auto *buttons = new QHBoxLayout;
    DashboardBack_btn = button(vg_Invites, QStringLiteral("DashboardBack_btn"), QStringLiteral("Back"));
    InviteExport_btn = button(vg_Invites, QStringLiteral("InviteExport_btn"), QStringLiteral("Export"));
    InviteJoin_btn = button(vg_Invites, QStringLiteral("InviteJoin_btn"), QStringLiteral("Join"));
    buttons->addWidget(DashboardBack_btn);
    buttons->addStretch(1);
    buttons->addWidget(InviteExport_btn);
    buttons->addWidget(InviteJoin_btn);
    invites->addWidget(lbl_Inv);
    invites->addWidget(txt_InviteSearch);
    invites->addWidget(myInvitations_list, 1);
    invites->addLayout(buttons);
    vg_Exhibits = new ExhibitBrowser;
    // The browser is created without a parent, so this call is what makes the section own and
    // delete it.
    vg_Exhibits->setParent(dashboardSection);
    vg_Exhibits->setMaximumHeight(800);
    row->addWidget(vg_Invites, 1);
    row->addWidget(vg_Exhibits, 1);
    vg_Exhibits->hide();
    col->addWidget(dashboardSection, 1);
    dashboardSection->hide();
    // Export stays off until the calendar reports that it is ready, see openDashboard().
    InviteExport_btn->setEnabled(false);

    // No invitation is selected yet, so the browser gets no download rights, group 0 and an empty
    // key. The record is set before openDashboard() shows the section.
    vg_ExhibitLogin->addEventListener(ExhibitLoginEvent::LOGGED_IN, this, [this](const ExhibitLoginEvent &) {
        vg_Exhibits->setData(false, browserRecord(false, false, 0, QString(), vg_ExhibitLogin->s_EmailAddress));
        openDashboard();
    });
    vg_ExhibitLogin->addEventListener(ExhibitLoginEvent::CANCEL, this, [this](const ExhibitLoginEvent &) { leaveDashboard(); });
    // Hiding the invitations gives the browser the whole row, and the higher limit lets it grow
    // into it. NORMAL_SCREEN has to undo each of these changes.
    vg_Exhibits->addEventListener(ExhibitBrowser::FULL_SCREEN, this, [this](const ExhibitBrowserEvent &) {
        vg_Exhibits->setMaximumHeight(2000);
        vg_Invites->hide();
        DashboardBack_btn->hide();
    });
    vg_Exhibits->addEventListener(ExhibitBrowser::NORMAL_SCREEN, this, [this](const ExhibitBrowserEvent &) {
        vg_Exhibits->setMaximumHeight(800);
        vg_Invites->show();
        DashboardBack_btn->show();
    });
    // The search is set first because refill() draws whatever shown() then returns.
    connect(txt_InviteSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        invitations.setSearch(text);
        refill();
    });
    connect(myInvitations_list, &QListWidget::currentRowChanged, this, &Dashboard::selectInvitation);
    connect(InviteJoin_btn, &QPushButton::clicked, this, &Dashboard::joinSelected);
    connect(InviteExport_btn, &QPushButton::clicked, this, &Dashboard::exportSelected);
    connect(DashboardBack_btn, &QPushButton::clicked, this, &Dashboard::leaveDashboard);
}

Dashboard::~Dashboard() = default;

QString Dashboard::email() const
{
    return vg_ExhibitLogin->s_EmailAddress;
}

// With a stored address the login starts at once; without one, or without an application object,
// the user gets the empty-handed path: the busy indicator is hidden and the form shown.
void Dashboard::openLogin()
{
    dashboardSection->hide();
    loginSection->show();
    emit headingChanged(QStringLiteral("Dashboard Login"));
    const QString last = app() ? app()->o_userSettings.get(u"lastEmail").toString() : QString();
    if (!last.isEmpty()) {
        vg_ExhibitLogin->email_txt->setText(last);
        vg_ExhibitLogin->startLogin();
    } else {
        vg_ExhibitLogin->bi_Busy->hide();
        vg_ExhibitLogin->showForm();
    }
}

void Dashboard::openReset()
{
    dashboardSection->hide();
    loginSection->show();
    emit headingChanged(QStringLiteral("Dashboard Login"));
    vg_ExhibitLogin->resetPassword();
}

// Runs at each login. It stores the address for the next openLogin(), empties the list, asks for
// the meetings and, the first time, prepares the calendar.
void Dashboard::openDashboard()
{
    loginSection->hide();
    dashboardSection->show();
    if (auto *a = app()) {
        a->o_userSettings.set(QStringLiteral("lastEmail"), email());
        a->settingsChanged();
    }
    emit headingChanged(QStringLiteral("Dashboard"));
    // Rows of an earlier address must not stay on show while the new request runs. The search
    // field keeps its text between openings, so it is applied again to match what the user sees.
    invitations.clear();
    invitations.setSearch(txt_InviteSearch->text());
    refill();
    // Each opening takes a new number, and its callback keeps a copy. If the answer to opening 1
    // arrives when m_opening is already 2, the numbers differ and the answer is dropped.
    const quint64 opening = ++m_opening;
    const QString address = email();
    QPointer<Dashboard> self(this);
    if (app())
        AMFRemote::call(app()->s_DashboardDomain() + QStringLiteral("/amfphp/gateway.php"), QStringLiteral("meeting.CredentialMgr"),
                        QStringLiteral("getMeetingsByEmail"), [self, opening, address](const AMFResultEvent &e) {
                            // The pointer is tested first, since the dashboard may have been
                            // destroyed while the call was running and the other two tests read
                            // through it.
                            if (!self || self->m_opening != opening || self->email() != address)
                                return;
                            self->invitations.setRows(e.result);
                            self->refill();
                        }, {address});
    // The calendar is made at the first opening and kept, so later openings neither authorize
    // again nor change the state of the Export button.
    if (!m_calendar) {
        InviteExport_btn->setEnabled(false);
        m_calendar = std::make_unique<shell::CalendarManager>();
        if (m_calendar->isSupported()) {
            // The listener is added before authorize(), so a ready event raised during that call
            // is not missed.
            m_calendar->addEventListener(QStringLiteral("CalendarReady"), this,
                                         [this](const shell::CalendarManagerEvent &) { InviteExport_btn->setEnabled(true); });
            m_calendar->authorize();
        }
    }
}

// The browser's cache is emptied before the signal goes out, so its pages are gone by the time a
// receiver acts on it.
void Dashboard::leaveDashboard()
{
    vg_Exhibits->cache->clear();
    emit leave();
}

void Dashboard::refill()
{
    // Clearing and filling change the list's current row. With signals on, selectInvitation()
    // could run halfway through a rebuild; blocked, the exhibit browser keeps what it was showing.
    const QSignalBlocker quiet(myInvitations_list);
    myInvitations_list->clear();
    for (const amf::Value &row : invitations.shown())
        myInvitations_list->addItem(row.get(u"Meet_Name").toString() + QStringLiteral("  ")
                                    + row.get(u"Meet_ScheduledDateTime").toString() + QStringLiteral(" UTC"));
}

// The list reports row -1 when nothing is current. That and a row past the end are ignored, which
// leaves the browser's last record in place.
void Dashboard::selectInvitation(int row)
{
    if (row < 0 || row >= invitations.shown().size())
        return;
    const amf::Value &r = invitations.shown().at(row);
    vg_Exhibits->setData(false, browserRecord(r.get(u"shared").toBool(), r.get(u"submitted").toBool(),
                                              r.get(u"DCG_ID").toDouble(), r.get(u"Invite_ClientKey").toString(), email()));
    vg_Exhibits->show();
}

void Dashboard::joinSelected()
{
    // The row is looked up again at the click, because a new search or answer may have rebuilt the
    // list since the last selection.
    const int row = myInvitations_list->currentRow();
    if (row < 0 || row >= invitations.shown().size())
        return;
    vg_Exhibits->cache->clear();
    emit join(invitations.shown().at(row).get(u"Invite_ClientKey").toString());
}

void Dashboard::exportSelected()
{
    const int row = myInvitations_list->currentRow();
    // The method is public and can be called without the button, so the button's state is tested
    // here too: it stands for the calendar being ready.
    if (!InviteExport_btn->isEnabled() || !m_calendar || row < 0 || row >= invitations.shown().size())
        return;
    // The calendar supplies a blank event for the row's data. When no entry comes back, nothing is
    // added.
    const auto entry = Invitations::calendarEntry(invitations.shown().at(row), m_calendar->buildEvent());
    if (entry)
        m_calendar->addEvent(&*entry, true);
}

void Dashboard::applyColours(const amf::Value &color, const amf::Value &chromeOne, const amf::Value &chromeTwo)
{
    // A value that does not give a colour leaves the widget's palette as it was.
    auto paint = [](QWidget *w, QPalette::ColorRole role, const amf::Value &v) {
        if (auto c = ui::colorFromValue(v)) {
            QPalette p = w->palette();
            p.setColor(role, *c);
            w->setPalette(p);
        }
    };
    for (QWidget *label : {static_cast<QWidget *>(lbl_Inv), static_cast<QWidget *>(vg_Exhibits->lbl_Exhibit),
                           static_cast<QWidget *>(vg_Exhibits->FileName_lbl)})
        paint(label, QPalette::WindowText, color);
    for (QWidget *header : {static_cast<QWidget *>(lbl_Inv), vg_Exhibits->grd_ExhibitOne, vg_Exhibits->grd_PreviewOne}) {
        auto one = ui::colorFromValue(chromeOne), two = ui::colorFromValue(chromeTwo);
        // The gradient needs both ends. With only one valid colour the header keeps its present
        // background.
        if (!one || !two)
            continue;
        QLinearGradient g(0, 0, 0, 1);
        // In object mode the coordinates are fractions of the painted object, so 0 to 1 runs from
        // top to bottom whatever the header's height.
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, *one);
        g.setColorAt(1, *two);
        // Starting from the header's own palette keeps its other roles, such as the text colour
        // just given to lbl_Inv.
        QPalette p = header->palette();
        p.setBrush(QPalette::Window, QBrush(g));
        header->setPalette(p);
    }
}

} // namespace entry
