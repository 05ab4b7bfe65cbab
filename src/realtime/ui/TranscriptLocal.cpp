/*
 * Builds the screen around the transcript control and handles what the user does with it: save,
 * full screen, exit and reconnect. viewAdded connects to the stored address unless connectSocket
 * was called first, and viewRemoved, leave and the destructor end the connection through
 * stopListening. The rows in the control are the shared state: the stream fills them, and saving
 * reads them. Exit takes two steps, a question in a callout and, on "Yes", leave, which stores an
 * already stored transcript again before it pops the view.
 */
#include "TranscriptLocal.h"

#include "BrevaxLocalConnect.h"
#include "device/KeepAwake.h"
#include "keychain/Keychain.h"
#include "realtime/StenoDataProcessor.h"
#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/TranscriptExport.h"
#include "transcript/TranscriptSaveFlow.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"
#include "ui/Callout.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TranscriptLocal::TranscriptLocal() : StenoView(CLASS_NAME)
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    actionBar_hb = new QWidget(this);
    actionBar_hb->setObjectName(QStringLiteral("actionBar_hb"));
    actionBar_hb->setAutoFillBackground(true);
    actionBar_hb->setStyleSheet(meetingApp_Tellarion_Android::barSheet(QStringLiteral("#actionBar_hb")) + QStringLiteral(" QLabel { color: #FFFFFF; }"));
    auto *bar = new QHBoxLayout(actionBar_hb);
    bar->setContentsMargins(10, 6, 10, 6);
    auto *logo = new QLabel(QStringLiteral("Tellarion"), actionBar_hb);
    QFont lf = logo->font();
    lf.setPixelSize(26);
    lf.setBold(true);
    logo->setFont(lf);
    auto *tagline = new QLabel(tr("Local Realtime Transcript"), actionBar_hb);
    btn_Reconnect = new QPushButton(tr("Reconnect"), actionBar_hb);
    btn_Reconnect->setObjectName(QStringLiteral("btn_Reconnect"));
    btn_Reconnect->setVisible(false);
    btn_Exit = new QPushButton(tr("Exit"), actionBar_hb);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    bar->addWidget(logo);
    bar->addSpacing(16);
    bar->addWidget(tagline);
    bar->addStretch(1);
    bar->addWidget(btn_Reconnect);
    bar->addWidget(btn_Exit);
    col->addWidget(actionBar_hb);

    m_main = new QWidget(this);
    auto *mainCol = new QVBoxLayout(m_main);
    mainCol->setContentsMargins(0, 0, 0, 0);
    stenoCtrl = new Steno(this, m_main);
    // Not kept in a member: viewRemoved and leave find it again through
    // StenoSearchAndReport::of(stenoCtrl).
    new brevaxis::overlays::StenoSearchAndReport(stenoCtrl);
    mainCol->addWidget(stenoCtrl);
    col->addWidget(m_main, 1);
    buildTutorial();
    // m_main and the tutorial share this column with the same stretch. showTutorial and
    // hideTutorial show one and hide the other, so each in turn fills the space under the bar.
    col->addWidget(g_Tutorial, 1);

    connect(btn_Exit, &QPushButton::clicked, this, &TranscriptLocal::exitClicked);
    connect(btn_Reconnect, &QPushButton::clicked, this, &TranscriptLocal::reconnectClicked);
    if (auto *app = meetingApp_Tellarion_Android::instance()) {
        st_Save = app->st_Transcripts();
    }
    // Without a transcript store the save members stay null; transcriptId() is then empty and
    // saveTranscript() does nothing.
    if (st_Save) {
        auto *app = meetingApp_Tellarion_Android::instance();
        m_saveFlow = std::make_unique<TranscriptSaveFlow>(TranscriptSaveFlow::Screen::LocalRealtime, *st_Save);
        m_export = std::make_unique<TranscriptExport>(*app->storage(), app->transcriptShareSheet());
        // The rows are fetched through a callback, so a save takes the lines present when the
        // callback runs, not those at construction. m_saving is declared after the two objects it
        // is given here and so is destroyed before them; keep that order in the class.
        m_saving = std::make_unique<brevaxis::overlays::TranscriptSaveRunner>(
            *m_saveFlow, *st_Save, *m_export, [this] { return stenoCtrl->rows()->toArray(); },
            [] { return MobileLineObject::mode(); });
        m_saving->setNotice([this] { stenoCtrl->showSaveNotice(); });
    }
}

QString TranscriptLocal::transcriptId() const
{
    return m_saveFlow ? m_saveFlow->storeId() : QString();
}

TranscriptLocal::~TranscriptLocal()
{
    // The socket is a child of this widget, and Qt deletes children only after this class's
    // members are gone. It has to be cut off here, while the members its slots use still exist.
    stopListening();
}

void TranscriptLocal::viewAdded()
{
    const QString ip = data()[u"ip"].toString();
    // An id that is already set is kept. Month and day are not padded: day 7 is written as 7, not
    // 07.
    if (s_HighlightID.isEmpty()) {
        const QDate d = QDate::currentDate();
        s_HighlightID = QStringLiteral("LOCAL,%1,%2-%3-%4").arg(ip).arg(d.year()).arg(d.month()).arg(d.day());
    }
    // Made again from its data (a restored stack): the password comes from
    // the keychain, unless the opener hands it over first.
    auto *app = meetingApp_Tellarion_Android::instance();
    if (ip.isEmpty() || !app || !app->keychain()) {
        return;
    }
    app->keychain()->read(
        QStringLiteral("localPassword"),
        [this, ip](base::Expected<std::optional<QString>> pw) {
            // The keychain may answer after connectSocket was called with a password from the
            // form. The flag keeps the late answer from replacing that connection.
            if (m_connectAsked) {
                return;
            }
            // A failed read and a missing entry both connect with an empty password; neither stops
            // the attempt.
            connectSocket(ip, pw.ok() && pw.value().has_value() ? *pw.value() : QString());
        },
        this);
}

void TranscriptLocal::viewRemoved()
{
    // A popup may have been deleted since it was opened; its QPointer is then null and is passed
    // over.
    for (const QPointer<MessagePopup> &p : std::as_const(m_errors)) {
        if (p) {
            p->close();
        }
    }
    m_errors.clear();
    if (auto *tools = brevaxis::overlays::StenoSearchAndReport::of(stenoCtrl)) {
        tools->closeMarkupReport();
    }
    stopListening();
}

QList<MessagePopup *> TranscriptLocal::errorPopups() const
{
    QList<MessagePopup *> out;
    for (const QPointer<MessagePopup> &p : m_errors) {
        if (p && p->isVisible()) {
            out << p.data();
        }
    }
    return out;
}

void TranscriptLocal::showError(const QString &message)
{
    auto *popup = new brevaxis::overlays::ErrorPopup;
    // Another view may lie on top of this one, so the popup opens over the active view, and over
    // this screen only when there is none.
    QWidget *over = navigator() && navigator()->activeView() ? navigator()->activeView() : this;
    popup->open(over);
    popup->lbl_Message->setText(message);
    m_errors.append(popup);
}

void TranscriptLocal::saveTranscript()
{
    if (m_saving) {
        m_saving->saveTranscript(this, stenoCtrl->connBtn_hb->save_btn);
    }
}

void TranscriptLocal::onFullscreenClick()
{
    const bool enter = !b_isFullScreen();
    actionBar_hb->setVisible(!enter);
    stenoCtrl->connBtn_hb->setVisible(!enter);
    setFullScreen(enter);
}

void TranscriptLocal::exitClicked()
{
    // One question at a time: a second request while it is open changes nothing here. The closed
    // handler below clears the flag, whatever the answer was.
    if (m_exitOpen) {
        return;
    }
    m_exitOpen = true;
    btn_Exit->setDown(true);
    auto *callout = new ui::Callout;
    auto *question = new brevaxis::overlays::QuestionPopup;
    question->lbl_Message->setText(transcriptId().isEmpty()
                                       ? tr("You have not saved this transcript. \nAre you sure you want to exit without saving?")
                                       : tr("Are you sure you want to exit?"));
    question->setCaller(callout);
    callout->setContent(question);
    callout->setObjectName(QStringLiteral("exitQuestion"));
    connect(callout, &ui::Popup::closed, this, [this](bool commit, const amf::Value &data) {
        m_exitOpen = false;
        btn_Exit->setDown(false);
        // Taken and reset at every close, whatever the answer. Otherwise a "No" to closing the
        // window would leave the flag set, and a later plain Exit would close the window too.
        const bool closeWindow = std::exchange(m_closeWindowOnExit, false);
        if (commit && data.toString() == QLatin1String("Yes")) {
            // Fetched before leave(), since popping the view can take it out of its window. The
            // QPointer turns null if the window itself goes away meanwhile.
            QPointer<QWidget> window = this->window();
            leave();
            if (closeWindow && window) {
                if (auto *main = qobject_cast<ui::MainWindow *>(window.data()))
                    main->closeWithoutAsking();
            }
        }
    });
    callout->open(btn_Exit, false);
}

bool TranscriptLocal::askBeforeClosing()
{
    // Set before the call: if the question is already open, exitClicked returns at once, and a
    // "Yes" to that open question then closes the window as well.
    m_closeWindowOnExit = true;
    exitClicked();
    return true;
}

void TranscriptLocal::leave()
{
    // An id that is not empty means m_saveFlow exists, because transcriptId() returns an empty
    // string without it; the dereference below relies on this.
    if (!transcriptId().isEmpty()) {
        // Stored before: store again so the copy holds every line since. A
        // write that fails says why and keeps the screen.
        const TranscriptSaveFlow::Outcome stored = m_saveFlow->storeNow(stenoCtrl->rows()->toArray());
        if (stored.kind == TranscriptSaveFlow::Outcome::Kind::Failed) {
            showError(stored.message);
            return;
        }
    }
    if (auto *tools = brevaxis::overlays::StenoSearchAndReport::of(stenoCtrl)) {
        tools->closeMarkupReport();
    }
    // viewRemoved stops too. A second call finds no socket and only clears the password again.
    stopListening();
    if (navigator()) {
        navigator()->popView();
    }
}

void TranscriptLocal::reconnectClicked()
{
    btn_Reconnect->setDown(true);
    auto *callout = new ui::Callout;
    callout->setObjectName(QStringLiteral("reconnectCallout"));
    auto *form = new brevaxis::overlays::BrevaxLocalConnect;
    form->setCaller(callout);
    callout->setContent(form);
    // The button looks pressed for as long as the callout is open, however it gets closed.
    connect(callout, &ui::Popup::closed, this, [this] { btn_Reconnect->setDown(false); });
    callout->open(btn_Reconnect, true);
}
