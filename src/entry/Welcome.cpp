/*
 * Shows the first screen as sections that take turns, and leads a deposition key through to a
 * join. The key is sent to the dashboard domain; the answer fills in the name and starts the
 * search for the data endpoint, during which Join is disabled. Join then asks that endpoint for
 * the account and hands over to a joiner. Service faults and a failed search end in dataError(),
 * which opens the data server row. The saved lists and the dashboard are built on first use, so
 * their pointers are null until then, and m_waiting keeps the sections hidden behind the wait
 * notice.
 */
#include "Welcome.h"

#include "Dashboard.h"
#include "DepositionJoiner.h"
#include "MeetingListing.h"
#include "exhibits/SavedFiles.h"
#include "keychain/Keychain.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/EndpointFinder.h"
#include "transcript/SavedTranscripts.h"
#include "ui/ActionBar.h"
#include "ui/BusyIndicator.h"
#include "ui/Callout.h"
#include "ui/ToggleSwitch.h"
#include "ui/ViewNavigator.h"
#include "ui/WrappedText.h"

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace entry {

namespace {
// May be null, so callers test it before use.
meetingApp_Tellarion_Android *app()
{
    return meetingApp_Tellarion_Android::instance();
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit *field(const QString &name, const QString &prompt, QWidget *parent)
{
    auto *f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(prompt);
    f->setMinimumWidth(300);
    f->setMaximumWidth(Welcome::kFieldMaxWidth);
    return f;
}

// The widget comes with a vertical box layout; build() casts to it and addStatus() appends to it,
// so the layout's type must stay a box.
QWidget *column(QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

QWidget *row(QWidget *parent, const QString &name, const QList<QWidget *> &items)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // The stretches at both ends keep the items centred.
    l->addStretch(1);
    for (QWidget *item : items) {
        // The items leave the parent they were made with and belong to the row, so hiding the row
        // hides them as well: dataRow takes its label and switch along.
        item->setParent(w);
        l->addWidget(item);
    }
    l->addStretch(1);
    return w;
}

} // namespace

bool Welcome::hasEnded(const amf::Value &end, const QDateTime &now)
{
    // A missing, empty or all-zero end time means an open end, so the deposition does not count as
    // ended.
    const QString text = end.toString();
    if (end.isUndefined() || end.isNull() || text.isEmpty() || text == u"0000-00-00 00:00:00")
        return false;
    // The server's UTC text, read as the meeting list reads its dates: one
    // digit fields too, and never through the local zone (a wall time in a
    // daylight-saving gap is still a time).
    const QDateTime when = MeetingListing::serverDate(text);
    // A text that is there but cannot be read counts as ended, unlike a missing one.
    if (!when.isValid())
        return true;
    // The end moment itself is already over: with an end of 15:00:00, a now of 15:00:00 gives true
    // and 14:59:59 gives false.
    return when <= now;
}

Welcome::Welcome() : ui::View(QString::fromLatin1(meetingApp_Tellarion_Android::kWelcomeView))
{
    setTitle(QString());
    setActionBarVisible(false);
    // Must come before showMainMenu(), which uses the widgets made here.
    build();
    clearSkin();
    showMainMenu();
    // Deferred, so that the dashboard opens on a finished view and not from within its
    // constructor.
    if (app() && app()->b_PasswordReset)
        clk::Clock::instance().defer([this] { resetDashboardPassword(); }, this);
}

// Defaulted here, where EndpointFinder is a complete type, as the unique_ptr that holds the finder
// needs for its deletion.
Welcome::~Welcome() = default;

void Welcome::build()
{
    auto *col = new QVBoxLayout(this);
    // Together with the stretch added after the wait notice, this centres the content vertically.
    col->addStretch(1);
    img_Logo = new QLabel(this);
    img_Logo->setObjectName(QStringLiteral("img_Logo"));
    img_Logo->setPixmap(QApplication::windowIcon().pixmap(128, 128));
    img_Logo->setAlignment(Qt::AlignCenter);
    col->addWidget(img_Logo);
    lbl_Heading = new QLabel(this);
    lbl_Heading->setObjectName(QStringLiteral("lbl_Heading"));
    lbl_Heading->setAlignment(Qt::AlignCenter);
    QFont f = lbl_Heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    lbl_Heading->setFont(f);
    col->addWidget(lbl_Heading);
    submit_busy = new ui::BusyIndicator(this);
    submit_busy->hide();
    col->addWidget(submit_busy, 0, Qt::AlignHCenter);

    // The sections live in this container, so that waitMode() can hide them together. The
    // dashboard is inserted beside it in the outer column, which is why opening the dashboard
    // hides the container.
    mainFields = column(this, QStringLiteral("mainFields"));
    auto *fields = static_cast<QVBoxLayout *>(mainFields->layout());
    col->addWidget(mainFields);

    // Main menu.
    mainMenu = column(mainFields, QStringLiteral("mainMenu"));
    btn_Dashboard = button(QStringLiteral("btn_Dashboard"), QStringLiteral("Dashboard"), mainMenu);
    btn_Local = button(QStringLiteral("btn_Local"), QStringLiteral("Local Deposition"), mainMenu);
    btn_Remote = button(QStringLiteral("btn_Remote"), QStringLiteral("Remote Deposition"), mainMenu);
    btn_SavedDepos = button(QStringLiteral("btn_SavedDepos"), QStringLiteral("Saved Depositions"), mainMenu);
    btn_SavedFiles = button(QStringLiteral("btn_SavedFiles"), QStringLiteral("Saved Files"), mainMenu);
    mainMenu->layout()->addWidget(row(mainMenu, QStringLiteral("dashboardRow"), {btn_Dashboard}));
    mainMenu->layout()->addWidget(row(mainMenu, QStringLiteral("joinRow"), {btn_Local, btn_Remote}));
    // Kept in a member because showMainMenu() hides the whole row when nothing is saved.
    savedRow = row(mainMenu, QStringLiteral("savedRow"), {btn_SavedDepos, btn_SavedFiles});
    mainMenu->layout()->addWidget(savedRow);
    fields->addWidget(mainMenu);

    // Remote: key step, name step, status, data server.
    remote = column(mainFields, QStringLiteral("remote"));
    // The key step and the name step share the remote section and take turns: keyAnswered() moves
    // on to the name, and the name step's Back returns to the key.
    keyStep = column(remote, QStringLiteral("keyStep"));
    yourToken_ti = field(QStringLiteral("yourToken_ti"), QStringLiteral("Deposition key"), keyStep);
    submit_btn = button(QStringLiteral("submit_btn"), QStringLiteral("Submit"), keyStep);
    back_btn = button(QStringLiteral("back_btn"), QStringLiteral("Back"), keyStep);
    keyStep->layout()->addWidget(row(keyStep, QStringLiteral("keyRow"), {yourToken_ti}));
    keyStep->layout()->addWidget(row(keyStep, QStringLiteral("keyButtons"), {back_btn, submit_btn}));
    nameStep = column(remote, QStringLiteral("nameStep"));
    yourName_ti = field(QStringLiteral("yourName_ti"), QStringLiteral("Your name"), nameStep);
    submitName_btn = button(QStringLiteral("submitName_btn"), QStringLiteral("Join"), nameStep);
    backName_btn = button(QStringLiteral("backName_btn"), QStringLiteral("Back"), nameStep);
    // Lies inside the name step, so its messages disappear along with that step.
    vg_StatusName = column(nameStep, QStringLiteral("vg_StatusName"));
    nameStep->layout()->addWidget(row(nameStep, QStringLiteral("nameRow"), {yourName_ti}));
    nameStep->layout()->addWidget(row(nameStep, QStringLiteral("nameButtons"), {backName_btn, submitName_btn}));
    nameStep->layout()->addWidget(vg_StatusName);
    hg_EndedAlert = new QLabel(QStringLiteral("The end time of this deposition has passed."), remote);
    hg_EndedAlert->setObjectName(QStringLiteral("hg_EndedAlert"));
    hg_EndedAlert->setAlignment(Qt::AlignCenter);
    // Lies beside the two steps, not inside one: dataError() can strike during either, and its
    // message has to be visible in both.
    vg_Status = column(remote, QStringLiteral("vg_Status"));
    dataServer_ti = field(QStringLiteral("dataServer_ti"), QStringLiteral("Data server"), remote);
    dataSSL_ts = new ui::ToggleSwitch(remote);
    dataSSL_ts->setObjectName(QStringLiteral("dataSSL_ts"));
    dataSSL_ts->setCheckable(true);
    // Set before the toggled handler is connected, so the default does not overwrite the prefix
    // held by the app.
    dataSSL_ts->setChecked(true);
    auto *sslLabel = new QLabel(QStringLiteral("Secure"), remote);
    dataRow = row(remote, QStringLiteral("dataRow"), {dataServer_ti, sslLabel, dataSSL_ts});
    for (QWidget *w : {keyStep, nameStep, static_cast<QWidget *>(hg_EndedAlert), vg_Status, dataRow})
        remote->layout()->addWidget(w);
    fields->addWidget(remote);

    // A child of the screen itself, so it can show while mainFields is hidden.
    vg_Wait = column(this, QStringLiteral("vg_Wait"));
    auto *waitBusy = new ui::BusyIndicator(vg_Wait);
    vg_Wait->layout()->addWidget(waitBusy);
    vg_Wait->layout()->addWidget(new QLabel(QStringLiteral("Opening the meeting, please wait..."), vg_Wait));
    vg_Wait->hide();
    col->addWidget(vg_Wait, 0, Qt::AlignHCenter);
    col->addStretch(1);
    lbl_Version = new QLabel(this);
    lbl_Version->setObjectName(QStringLiteral("lbl_Version"));
    lbl_Version->setTextFormat(Qt::PlainText);
    col->addWidget(lbl_Version, 0, Qt::AlignRight);

    connect(btn_Remote, &QPushButton::clicked, this, &Welcome::openRemote);
    connect(btn_SavedDepos, &QPushButton::clicked, this, &Welcome::openSavedDepositions);
    // The skin of an earlier account is dropped before the next view is pushed.
    connect(btn_Local, &QPushButton::clicked, this, [this] {
        clearSkin();
        if (navigator())
            navigator()->pushView(QString::fromLatin1(kLocalConnectView));
    });
    connect(btn_Dashboard, &QPushButton::clicked, this, &Welcome::openDashboard);
    connect(btn_SavedFiles, &QPushButton::clicked, this, &Welcome::openSavedFiles);
    connect(submit_btn, &QPushButton::clicked, this, &Welcome::submitKey);
    connect(submitName_btn, &QPushButton::clicked, this, &Welcome::submitName);
    connect(back_btn, &QPushButton::clicked, this, &Welcome::back);
    // Goes back one step within the section and keeps the typed key, whereas the key step's Back
    // leaves the section.
    connect(backName_btn, &QPushButton::clicked, this, [this] {
        nameStep->hide();
        keyStep->show();
    });
    // textEdited reports the user's typing but not setText(). That lets submitKey() rewrite the
    // key, and dataError() fill in the server, without setting off the handlers connected here.
    connect(yourToken_ti, &QLineEdit::textEdited, this, [this] {
        clearStatus(vg_Status);
        markError(yourToken_ti, QString());
    });
    connect(yourName_ti, &QLineEdit::textEdited, this, [this] {
        clearStatus(vg_StatusName);
        markError(yourName_ti, QString());
    });
    for (QLineEdit *f : {yourToken_ti, dataServer_ti})
        connect(f, &QLineEdit::returnPressed, this, [this] {
            if (submit_btn->isEnabled())
                submitKey();
        });
    // Return must not get past a disabled Join button: while the endpoint is being searched there
    // is nothing to ask yet.
    connect(yourName_ti, &QLineEdit::returnPressed, this, [this] {
        if (submitName_btn->isEnabled())
            submitName();
    });
    // Edits reach the app as they are typed, so submitting does not have to read this field.
    connect(dataServer_ti, &QLineEdit::textEdited, this, [](const QString &host) {
        if (app())
            app()->setDataDomain(host.trimmed());
    });
    connect(dataSSL_ts, &QAbstractButton::toggled, this, [](bool on) {
        if (app())
            app()->setDataServerPrefix(on ? QStringLiteral("https://") : QStringLiteral("http://"));
    });
}

// The saved-deposition and saved-file sections are made when first opened:
// the first screen shows only their buttons.
void Welcome::buildSavedDepositions()
{
    // The widgets are made once; later openings only refill the list.
    if (savedDepos)
        return;
    savedDepos = column(mainFields, QStringLiteral("savedDepos"));
    li_Transcripts = new QListWidget(savedDepos);
    li_Transcripts->setObjectName(QStringLiteral("li_Transcripts"));
    backStored_btn = button(QStringLiteral("backStored_btn"), QStringLiteral("Back"), savedDepos);
    deleteStored_btn = button(QStringLiteral("deleteStored_btn"), QStringLiteral("Delete"), savedDepos);
    loadStored_btn = button(QStringLiteral("loadStored_btn"), QStringLiteral("Open"), savedDepos);
    savedDepos->layout()->addWidget(li_Transcripts);
    savedDepos->layout()->addWidget(row(savedDepos, QStringLiteral("storedButtons"), {backStored_btn, deleteStored_btn, loadStored_btn}));
    savedDepos->hide();
    mainFields->layout()->addWidget(savedDepos);
    connect(backStored_btn, &QPushButton::clicked, this, &Welcome::back);
    connect(li_Transcripts, &QListWidget::itemSelectionChanged, this, &Welcome::updateStoredButtons);
    connect(deleteStored_btn, &QPushButton::clicked, this, &Welcome::confirmDelete);
    connect(loadStored_btn, &QPushButton::clicked, this, [this] {
        QListWidgetItem *item = li_Transcripts->currentItem();
        if (!item || !app() || !navigator())
            return;
        const QString id = item->data(Qt::UserRole).toString();
        // The reader view is given plain values: the lines are converted one by one and travel
        // with the id and the title in a single record.
        QList<amf::Value> rows;
        for (const MobileLineObject &line : app()->st_Transcripts()->readTranscript(id))
            rows.append(line.lineInfo());
        navigator()->pushView(QString::fromLatin1(kReaderView),
                              amf::Value::record({{"ac_Content", amf::Value::list(rows)}, {"s_ID", id}, {"s_Title", item->text()}}));
    });
}

void Welcome::buildSavedFiles()
{
    if (savedFiles)
        return;
    savedFiles = column(mainFields, QStringLiteral("savedFiles"));
    li_SavedFiles = new QListWidget(savedFiles);
    li_SavedFiles->setObjectName(QStringLiteral("li_SavedFiles"));
    backFiles_btn = button(QStringLiteral("backFiles_btn"), QStringLiteral("Back"), savedFiles);
    openFile_btn = button(QStringLiteral("openFile_btn"), QStringLiteral("Open"), savedFiles);
    savedFiles->layout()->addWidget(li_SavedFiles);
    savedFiles->layout()->addWidget(row(savedFiles, QStringLiteral("fileButtons"), {backFiles_btn, openFile_btn}));
    savedFiles->hide();
    mainFields->layout()->addWidget(savedFiles);
    connect(backFiles_btn, &QPushButton::clicked, this, &Welcome::back);
    // Shared by the Open button and by activating a list entry, so both ways take the same path.
    // The entry's UserRole holds the value that openSavedFiles() stored there.
    auto openFile = [this] {
        QListWidgetItem *item = li_SavedFiles->currentItem();
        if (item && navigator())
            navigator()->pushView(QString::fromLatin1(kViewerView), amf::Value(item->data(Qt::UserRole).toString()));
    };
    connect(openFile_btn, &QPushButton::clicked, this, openFile);
    connect(li_SavedFiles, &QListWidget::itemActivated, this, openFile);
}

Dashboard *Welcome::dashboard()
{
    if (m_dashboard)
        return m_dashboard;
    // The dashboard (its login, the invitations and the exhibit browser) is
    // made when first opened: the first screen does not show it.
    m_dashboard = new Dashboard(this);
    m_dashboard->hide();
    auto *col = static_cast<QVBoxLayout *>(layout());
    // Goes in just before the wait notice, where mainFields would otherwise show. Its stretch of 1
    // shares the spare height with the stretches above and below.
    col->insertWidget(col->indexOf(vg_Wait), m_dashboard, 1);
    connect(m_dashboard, &Dashboard::headingChanged, lbl_Heading, &QLabel::setText);
    connect(m_dashboard, &Dashboard::leave, this, &Welcome::showMainMenu);
    // The order matters. showMainMenu() settles the logo that openDashboard() hid, and
    // openRemote() sets the back mode to MainMenu, so Dashboard has to be set last. Back on the
    // key step then returns to the dashboard.
    connect(m_dashboard, &Dashboard::join, this, [this](const QString &key) {
        showMainMenu();
        openRemote();
        yourToken_ti->setText(key);
        m_backMode = BackMode::Dashboard;
    });
    // clearSkin() may have run before the dashboard existed and merely stored the colours; they
    // are applied now.
    applyDashboardColours();
    return m_dashboard;
}

void Welcome::applyDashboardColours()
{
    // Called from both sides, when the dashboard is made and when the colours are read. It does
    // nothing until both are there, so either may come first.
    if (m_dashboard && m_dashboardColours)
        m_dashboard->applyColours(m_dashboardColours->at(0), m_dashboardColours->at(1), m_dashboardColours->at(2));
}

void Welcome::viewAdded()
{
    auto *a = app();
    if (!a)
        return;
    // accountAnswered() sets this only for an account that has a skin, so an earlier account's
    // path would otherwise carry over to the next one.
    a->s_skinPath.clear();
    lbl_Version->setText(QStringLiteral("v") + a->getAppVersion());
    // A join leaves the screen busy, so coming back to it has to enable Join again.
    setBusy(false);
    dataRow->hide();
    // The stored key may arrive late. The pointer covers a view that has gone by then, and the
    // empty check keeps a key that was entered in the meantime.
    QPointer<Welcome> self(this);
    a->keychain()->read(QStringLiteral("lastDepoKey"), [self](base::Expected<std::optional<QString>> key) {
        if (self && key.ok() && *key && self->yourToken_ti->text().isEmpty())
            self->yourToken_ti->setText(**key);
    }, this);
    if (a->t_Auto.isActive())
        waitMode();
}

void Welcome::viewRemoved()
{
    AMFRemote::removeEventListeners(this);
    // The search may still be running; its answer must not act on a screen that has left.
    if (m_finder)
        m_finder->removeEventListeners(this);
}

void Welcome::resizeEvent(QResizeEvent *e)
{
    ui::View::resizeEvent(e);
    // The rule needs the screen's size, which it has only once laid out.
    if (mainMenu->isVisibleTo(this))
        updateLogo();
}

void Welcome::updateLogo()
{
    // Without a navigator the view's own size has to do.
    const QSize area = navigator() ? navigator()->contentArea()->size() : size();
    // Both sides must reach 768: an area of 1024 by 768 shows the logo, one of 1024 by 600 hides
    // it.
    img_Logo->setVisible(area.width() >= 768 && area.height() >= 768);
}

void Welcome::clearSkin()
{
    if (auto *a = app()) {
        // Empty settings followed by applySkin() bring the plain look back. The bar's colours are
        // read after that, because before it they could still be those of an account's skin.
        a->o_skinSettings = amf::Value::record();
        a->applySkin();
        // The plain skin's colours, kept for the dashboard (made later).
        if (a->navigator()) {
            ui::ActionBar *bar = a->navigator()->actionBar();
            // The order is the one in which applyDashboardColours() passes them on.
            m_dashboardColours = {bar->style(QStringLiteral("color")), bar->style(QStringLiteral("chromeColor")),
                                  bar->style(QStringLiteral("chromeColorTwo"))};
            applyDashboardColours();
        }
    }
}

void Welcome::waitMode()
{
    // The flag outlasts this call, so that hideSections() and showMainMenu() do not bring the
    // sections back later.
    m_waiting = true;
    mainFields->hide();
    vg_Wait->show();
}

void Welcome::hideSections()
{
    // The saved sections are null until they are first opened.
    for (QWidget *w : {mainMenu, remote, savedDepos, savedFiles})
        if (w)
            w->hide();
    if (m_dashboard)
        m_dashboard->hide();
    // Brings the container back after the dashboard had hidden it, unless the wait notice is up.
    mainFields->setVisible(!m_waiting);
}

void Welcome::openSection(QWidget *section, const QString &heading)
{
    hideSections();
    section->show();
    lbl_Heading->setText(heading);
    // The menu is where Back leads by default; a caller that wants another target sets it after
    // this call.
    m_backMode = BackMode::MainMenu;
}

void Welcome::showMainMenu()
{
    hideSections();
    mainMenu->show();
    lbl_Heading->setText(QStringLiteral("Join Deposition"));
    // Asked anew whenever the menu shows, so the button is gone once the last transcript has been
    // deleted.
    const bool haveTranscripts = app() && !app()->st_Transcripts()->transcriptList().isEmpty();
    btn_SavedDepos->setVisible(haveTranscripts);
    const bool haveFiles = app() && !SavedFiles::forApplication(*app())->fileList().isEmpty();
    btn_SavedFiles->setVisible(haveFiles);
    savedRow->setVisible(haveTranscripts || haveFiles);
    updateLogo();
    mainFields->setVisible(!m_waiting);
}

void Welcome::openRemote()
{
    openSection(remote, QStringLiteral("Remote Deposition"));
    // An earlier key may have left the name step or the end notice showing, so the section is put
    // back to its start.
    keyStep->show();
    nameStep->hide();
    hg_EndedAlert->hide();
}

void Welcome::openSavedDepositions()
{
    // Has to come first, since openSection() uses the pointer that this fills.
    buildSavedDepositions();
    openSection(savedDepos, QStringLiteral("Saved Depositions"));
    refillTranscripts();
}

void Welcome::resetDashboardPassword()
{
    openDashboard();
    // Follows openDashboard(), which ends by opening the login, so that the reset page is the one
    // left open.
    dashboard()->openReset();
}

void Welcome::openDashboard()
{
    hideSections();
    // Comes after hideSections(), which has just made this container visible again.
    mainFields->hide();
    img_Logo->hide();
    dashboard()->show();
    dashboard()->openLogin();
    m_backMode = BackMode::MainMenu;
}

void Welcome::openSavedFiles()
{
    buildSavedFiles();
    openSection(savedFiles, QStringLiteral("Saved Files"));
    // Emptied before the check for the app, so that without one no old entries remain.
    li_SavedFiles->clear();
    if (!app())
        return;
    for (const amf::Value &entry : SavedFiles::forApplication(*app())->fileList()) {
        auto *item = new QListWidgetItem(entry.get(u"label").toString(), li_SavedFiles);
        // The label is what the user sees; this value is what the viewer is given.
        item->setData(Qt::UserRole, entry.get(u"data").toString());
    }
}

void Welcome::back()
{
    // The Dashboard mode serves one press: it shows the dashboard again, past its login, and then
    // falls back to MainMenu for the next.
    if (m_backMode == BackMode::MainMenu) {
        showMainMenu();
    } else if (m_backMode == BackMode::Dashboard) {
        hideSections();
        mainFields->hide();
        img_Logo->hide();
        dashboard()->show();
        dashboard()->openDashboard();
        m_backMode = BackMode::MainMenu;
    }
}

void Welcome::setBusy(bool busy)
{
    // The heading and the busy sign take turns. Of the buttons, just Join is locked, so another
    // key can be submitted during a search; keyAnswered() then replaces the finder.
    m_busy = busy;
    submit_busy->setVisible(busy);
    lbl_Heading->setVisible(!busy);
    submitName_btn->setEnabled(!busy);
}

// The line is at most maxWidth wide, or kFieldMaxWidth when that is 0 or less, and leaves 40
// pixels of the screen free, but does not drop below 200 for that. On a screen 500 wide, a
// maxWidth of 600 gives min(600, max(200, 460)) = 460; on one 100 wide it gives 200.
void Welcome::addStatus(QWidget *area, const QString &text, int maxWidth)
{
    auto *label = new QLabel(text, area);
    // Keeps Qt from reading a message as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: #FF0000;"));
    // A fixed width, so that the wrapped text's height is known and kept:
    // the line is whole, centred under the fields.
    const int width = qMin(maxWidth > 0 ? maxWidth : kFieldMaxWidth, qMax(200, this->width() - 40));
    ui::fixWrappedWidth(label, width);
    static_cast<QBoxLayout *>(area->layout())->addWidget(label, 0, Qt::AlignHCenter);
}

void Welcome::clearStatus(QWidget *area)
{
    // findChildren() hands back a list of its own, so the loop is not disturbed as labels go. They
    // are deleted at once, so that statusTexts() no longer finds them.
    for (QLabel *label : area->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        delete label;
}

QStringList Welcome::statusTexts(QWidget *area) const
{
    QStringList out;
    for (QLabel *label : area->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        out << label->text();
    return out;
}

// An empty error takes the mark away again; the property, the tooltip and the border change
// together.
void Welcome::markError(QLineEdit *f, const QString &error)
{
    f->setProperty("errorString", error);
    f->setToolTip(error);
    f->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("border: 2px solid #FF0000;"));
}

void Welcome::submitKey()
{
    auto *a = app();
    if (!a)
        return;
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // The lower-case form is written back to the field because accountAnswered() reads the key
    // from there, and the join should use the spelling that was sent.
    const QString key = yourToken_ti->text().toLower();
    yourToken_ti->setText(key);
    clearStatus(vg_Status);
    dataRow->hide();
    // Keeps repeated submits from registering the fault listener again.
    if (!m_faultsHeard) {
        m_faultsHeard = true;
        AMFRemote::addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), this, [this](const AMFErrorEvent &) { dataError(); });
    }
    // Goes to the dashboard domain because the data endpoint is not known yet: the search for it
    // needs the account domain that this answer brings.
    AMFRemote::call(a->s_DashboardDomain() + QStringLiteral("/amfphp/gateway.php"), QStringLiteral("meeting.Deposition"),
                    QStringLiteral("directLogin"), [this](const AMFResultEvent &e) { keyAnswered(e.result); }, {key});
    clearSkin();
}

void Welcome::keyAnswered(const amf::Value &answer)
{
    auto *a = app();
    if (!a)
        return;
    // A wrong key arrives as an ordinary result with this message, not as a fault, so it is
    // handled here and leaves the data server row closed.
    if (answer.get(u"message").toString() == u"Invalid key.") {
        markError(yourToken_ti, QStringLiteral("Invalid key."));
        addStatus(vg_Status, QStringLiteral("Invalid key. Please try again."));
        setBusy(false);
        return;
    }
    // The notice only informs; a deposition past its end can still be joined.
    hg_EndedAlert->setVisible(hasEnded(answer.get(u"Meet_EndDateTime"), QDateTime::currentDateTimeUtc()));
    const QString domain = answer.get(u"Acc_Domain").toString();
    // submitName() and accountAnswered() read the domain from these settings.
    a->o_userSettings.set(QStringLiteral("domain"), domain);
    a->settingsChanged();
    // A finder for an earlier key may still be searching. Its listeners go first, so that an old
    // domain's endpoint is not set over the new one.
    if (m_finder)
        m_finder->removeEventListeners(this);
    m_finder = std::make_unique<EndpointFinder>(domain);
    m_finder->addEventListener(QString::fromLatin1(EndpointFinderEvent::RESULT), this, [this](const EndpointFinderEvent &e) {
        if (auto *a = app())
            a->setEndpoint(e.data);
        // Join becomes available after the endpoint it needs has been set.
        setBusy(false);
    });
    m_finder->addEventListener(QString::fromLatin1(EndpointFinderEvent::ERROR), this,
                               [this](const EndpointFinderEvent &) { dataError(); });
    setBusy(true);
    const QString name = answer.get(u"Invite_Name").toString();
    // An invitation without a name gets "User", so the empty check in submitName() fails only if
    // the user clears the field.
    yourName_ti->setText(name.isEmpty() ? QStringLiteral("User") : name);
    keyStep->hide();
    nameStep->show();
}

void Welcome::submitName()
{
    auto *a = app();
    if (!a)
        return;
    if (yourName_ti->text().isEmpty()) {
        markError(yourName_ti, QStringLiteral("Invalid Name."));
        addStatus(vg_StatusName, QStringLiteral("Invalid name. Please try again."));
        setBusy(false);
        return;
    }
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    if (AMFRemote::AMFEndpoint().isEmpty()) {
        dataError(); // no data server to ask: say so instead of waiting for ever
        return;
    }
    // No address is given here, which is why the endpoint was checked above.
    AMFRemote::call(QString(), QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"),
                    [this](const AMFResultEvent &e) { accountAnswered(e.result); },
                    {a->o_userSettings.get(u"domain").toString()});
    setBusy(true);
}

void Welcome::accountAnswered(const amf::Value &account)
{
    auto *a = app();
    if (!a)
        return;
    // https needs both the account's flag and the Secure switch; a "1" with the switch off gives
    // http.
    const QString scheme = account.get(u"Acc_UseSSL").toString() == u"1" && dataSSL_ts->isChecked()
                               ? QStringLiteral("https://")
                               : QStringLiteral("http://");
    const QString skin = account.get(u"Acc_SkinRelativeURL").toString();
    if (!skin.isEmpty())
        a->s_skinPath = scheme + a->o_userSettings.get(u"domain").toString() + u'/' + skin;
    // An answer that is not a record is replaced by an empty one, so the settings remain a record.
    a->o_accountSettings = account.isRecord() ? account : amf::Value::record();
    a->settingsChanged();
    const QString key = yourToken_ti->text();
    // The skin path and the account settings are in the app before the joiner receives it. The
    // screen keeps no pointer to the joiner and stays busy from here on.
    auto *joiner = new DepositionJoiner(*a, yourName_ti->text(), key);
    a->setUserSetting(QStringLiteral("lastDepoKey"), key);
    joiner->join();
}

void Welcome::dataError()
{
    auto *a = app();
    if (!a)
        return;
    dataRow->show();
    dataServer_ti->setText(a->s_DataDomain());
    {
        // The switch is only being matched to the app's prefix; without the blocker its handler
        // would write a prefix back.
        const QSignalBlocker quiet(dataSSL_ts);
        dataSSL_ts->setChecked(a->s_DataServer_Prefix() == u"https://");
    }
    markError(dataServer_ti, QStringLiteral("Server Unavailable."));
    addStatus(vg_Status, QString::fromLatin1(kDataError), 600);
    setBusy(false);
}

void Welcome::refillTranscripts()
{
    li_Transcripts->clear();
    if (app()) {
        for (const amf::Value &entry : app()->st_Transcripts()->transcriptList()) {
            auto *item = new QListWidgetItem(entry.get(u"label").toString(), li_Transcripts);
            item->setData(Qt::UserRole, entry.get(u"data").toString());
        }
    }
    // Runs without an app too, so that Open and Delete are disabled for the emptied list.
    updateStoredButtons();
}

void Welcome::updateStoredButtons()
{
    const bool selected = !li_Transcripts->selectedItems().isEmpty();
    deleteStored_btn->setEnabled(selected);
    loadStored_btn->setEnabled(selected);
}

void Welcome::confirmDelete()
{
    // An open question is not asked a second time, and without a selection there is nothing to
    // delete.
    if (m_confirm || li_Transcripts->selectedItems().isEmpty())
        return;
    // Read now and captured by value: the deletion has to hit the transcript the question was
    // about, even if the selection has changed by the time of the answer.
    const QString id = li_Transcripts->selectedItems().first()->data(Qt::UserRole).toString();
    auto *callout = new ui::Callout(this);
    auto *question = new brevaxis::overlays::QuestionPopup;
    question->lbl_Message->setText(QStringLiteral("Are you sure you want to delete this transcript?"));
    question->setCaller(callout);
    callout->setContent(question);
    m_confirm = callout;
    connect(callout, &ui::Popup::closed, this, [this, id, callout](bool, const amf::Value &data) {
        // Deferred, because the signal being handled comes from the callout itself. Closing it
        // with an answer other than "Yes" keeps the transcript.
        callout->deleteLater();
        if (data.toString() == u"Yes" && app()) {
            app()->st_Transcripts()->deleteTranscript(id);
            refillTranscripts();
        }
    });
    callout->open(deleteStored_btn);
}

} // namespace entry
