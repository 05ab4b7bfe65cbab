/*
 * Runs the guest's side of a support chat in a popup: first a question, then, once accepted, the
 * chat itself. createContent() builds both views and the TechHelp connection, whose events drive
 * the rest. The popup stays hidden until the connection is accepted, and failure, rejection or
 * closing all end in closeChat(). Since the events come from a dispatcher shared by all TechHelp
 * instances, listen() filters them by sender. fmsConnectionPath and techUserName are read while
 * the content is built, so they must be set before that.
 */
#include "TechHelpChatMobile.h"

#include "ChatWin.h"
#include "TechHelpChatSkin.h"
#include "device/ScreenOrientation.h"
#include "session/FMSEndpoint.h"
#include "session/techhelp/TechHelp.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/MobileLineObject.h"
#include "transcript/ui/ChatText.h"
#include "ui/ViewNavigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

using session::TechHelp;

namespace {
QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText); // names and lines come from servers
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

TechHelpChatMobile::TechHelpChatMobile(FMSEndpoint *endpoint, QWidget *parent) : ui::Popup(parent), m_endpoint(endpoint)
{
    setObjectName(QStringLiteral("TechHelpChatMobile"));
    setFrameShape(QFrame::NoFrame);
    resize(1000, 600);
    move(70, 300);
    if (!m_endpoint) {
        if (auto *app = meetingApp_Tellarion_Android::instance())
            m_endpoint = app->o_MediaServer;
    }
    // Open but unseen until the support application accepts the connection.
    connect(this, &ui::Popup::opened, this, [this] {
        // The popup counts as open while it is hidden. accepted() relies on this: it shows the
        // widget if isOpen() holds. If acceptance came before the opening, m_connected is already
        // true and nothing is hidden.
        if (!m_connected)
            hide();
        m_skin->setCurrentState(TechHelpChatSkin::stateFor(isEnabled(), true));
    });
    // However the popup is closed, the connection ends with it, because closeChat() is run from
    // here too.
    connect(this, &ui::Popup::closed, this, [this] {
        m_skin->setCurrentState(TechHelpChatSkin::stateFor(isEnabled(), false));
        closeChat();
    });
    m_skin = new TechHelpChatSkin(this);
}

TechHelpChatMobile::~TechHelpChatMobile()
{
    // Listeners go first, so that events raised by the disconnect no longer reach a popup that is
    // being destroyed.
    stopListening();
    if (o_TechHelp)
        o_TechHelp->disconnect();
}

void TechHelpChatMobile::createContent()
{
    auto *chromeRow = new QHBoxLayout(m_skin->chrome());
    chromeRow->setContentsMargins(0, 0, 0, 0);
    title_lbl = plainLabel(QStringLiteral("title_lbl"), m_skin->chrome());
    title_lbl->setText(tr("Technical Support"));
    QFont big = title_lbl->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title_lbl->setFont(big);
    chromeRow->addWidget(title_lbl);

    auto *col = new QVBoxLayout(m_skin->contentGroup());
    col->setContentsMargins(0, 0, 0, 0);
    question_vg = new QWidget(m_skin->contentGroup());
    question_vg->setObjectName(QStringLiteral("question_vg"));
    auto *q = new QVBoxLayout(question_vg);
    q->setSpacing(24);
    question_lbl = plainLabel(QStringLiteral("question_lbl"), question_vg);
    question_lbl->setWordWrap(true);
    question_lbl->setAlignment(Qt::AlignCenter);
    QFont ask = question_lbl->font();
    ask.setPointSizeF(ask.pointSizeF() * 1.5);
    question_lbl->setFont(ask);
    // The name is put into the question once, here; a later change of techUserName does not alter
    // the text. With an empty name the sentence begins "A support technician would like to chat".
    question_lbl->setText(tr("%1 would like to chat with you to help with this session. Do you accept?")
                              .arg(techUserName.isEmpty() ? tr("A support technician") : techUserName));
    auto *answers = new QHBoxLayout;
    accept_btn = button(QStringLiteral("accept_btn"), tr("Accept"), question_vg);
    deny_btn = button(QStringLiteral("deny_btn"), tr("Deny"), question_vg);
    answers->addStretch(1);
    answers->addWidget(accept_btn);
    answers->addWidget(deny_btn);
    answers->addStretch(1);
    // Both answers use the question's enlarged font, 1.5 times the label's default size.
    for (QPushButton *b : {accept_btn, deny_btn}) {
        b->setMinimumSize(160, 48);
        b->setFont(ask);
    }
    q->addStretch(1);
    q->addWidget(question_lbl);
    q->addLayout(answers);
    q->addStretch(2);
    col->addWidget(question_vg, 1);

    chat_vg = new QWidget(m_skin->contentGroup());
    chat_vg->setObjectName(QStringLiteral("chat_vg"));
    auto *c = new QVBoxLayout(chat_vg);
    c->setContentsMargins(0, 0, 0, 0);
    chatHeader_lbl = plainLabel(QStringLiteral("chatHeader_lbl"), chat_vg);
    ct_History = new ChatText(chat_vg);
    ct_History->setObjectName(QStringLiteral("ct_History"));
    textStatus_lbl = plainLabel(QStringLiteral("textStatus_lbl"), chat_vg);
    textStatus_lbl->setStyleSheet(QStringLiteral("color: #606060; font-style: italic;"));
    auto *input = new QHBoxLayout;
    chatInput_ti = new QLineEdit(chat_vg);
    chatInput_ti->setObjectName(QStringLiteral("chatInput_ti"));
    send_btn = button(QStringLiteral("send_btn"), tr("Send"), chat_vg);
    input->addWidget(chatInput_ti, 1);
    input->addWidget(send_btn);
    addOpt_hg = new QWidget(chat_vg);
    addOpt_hg->setObjectName(QStringLiteral("addOpt_hg"));
    auto *opts = new QHBoxLayout(addOpt_hg);
    opts->setContentsMargins(0, 0, 0, 0);
    auto *hint = plainLabel(QStringLiteral("addOpt_lbl"), addOpt_hg);
    hint->setText(tr("Your messages go to the support technician only."));
    opts->addWidget(hint);
    closeWindow_btn = button(QStringLiteral("closeWindow_btn"), tr("Close"), chat_vg);
    // Takes the place of the input row once the technician has left; see techDisconnected().
    closeWindow_btn->hide();
    c->addWidget(chatHeader_lbl);
    c->addWidget(ct_History, 1);
    c->addWidget(textStatus_lbl);
    c->addLayout(input);
    c->addWidget(addOpt_hg);
    c->addWidget(closeWindow_btn, 0, Qt::AlignHCenter);
    // Both views share the column and one is hidden at a time, so the visible one gets the whole
    // space.
    chat_vg->hide();
    col->addWidget(chat_vg, 1);

    connect(accept_btn, &QPushButton::clicked, this, &TechHelpChatMobile::accept);
    connect(deny_btn, &QPushButton::clicked, this, &TechHelpChatMobile::deny);
    connect(send_btn, &QPushButton::clicked, this, &TechHelpChatMobile::send);
    connect(chatInput_ti, &QLineEdit::returnPressed, this, &TechHelpChatMobile::send);
    connect(closeWindow_btn, &QPushButton::clicked, this, [this] { close(false); });

    // The connection, as a guest of the support application, held to the
    // meeting connection's rules.
    const QString name = m_endpoint ? m_endpoint->userName : QString();
    const QString id = m_endpoint ? m_endpoint->userID() : QString();
    session::SupportAddressRule rule;
    if (m_endpoint)
        rule = session::SupportAddressRule::forMeeting(*m_endpoint);
    // The 0 makes this side the guest, and the constructor starts connecting at once. The popup is
    // the QObject parent, so the connection object is deleted with it at the latest.
    o_TechHelp = new TechHelp(fmsConnectionPath, name, id, 0, {}, rule, this);
    listen();
}

void TechHelpChatMobile::listen()
{
    // Maps each event to a member function without parameters. The events carry just their type,
    // so the handlers fetch the news from o_TechHelp themselves.
    const std::pair<QString, void (TechHelpChatMobile::*)()> events[] = {
        {TechHelp::CONNECTION_ACCEPTED, &TechHelpChatMobile::accepted},
        {TechHelp::CONNECTION_FAILED, &TechHelpChatMobile::closeChat},
        {TechHelp::CONNECTION_REJECTED, &TechHelpChatMobile::closeChat},
        {TechHelp::TECH_DISCONNECTED, &TechHelpChatMobile::techDisconnected},
        {TechHelp::MESSAGE_RECEIVED, &TechHelpChatMobile::messageReceived},
        {TechHelp::CHAT_STATUS_CHANGE, &TechHelpChatMobile::statusChanged},
    };
    // The dispatcher is the class's: only this popup's own connection counts.
    for (const auto &[type, handler] : events) {
        o_TechHelp->addEventListener(type, this, [this, h = handler](const session::SessionEvent &) {
            // Another TechHelp instance may be announcing the same event type; without this test
            // its messages and disconnects would act on this popup.
            if (o_TechHelp && TechHelp::announcing() == o_TechHelp)
                (this->*h)();
        });
    }
}

void TechHelpChatMobile::stopListening()
{
    // The dispatcher is shared, so removal goes by listener: other objects' listeners stay
    // registered.
    TechHelp::eventDispatcher().removeListenersOf(this);
}

void TechHelpChatMobile::accepted()
{
    // Set even when the popup is not open yet, so that the opened handler later leaves it visible.
    m_connected = true;
    // The account's time mask; an account without one keeps "L:NN A".
    if (auto *app = meetingApp_Tellarion_Android::instance()) {
        const QString mask = app->o_accountSettings[u"Acc_TimeMask"].toString();
        if (!mask.isEmpty())
            o_TechHelp->setTimeMask(mask);
    }
    if (isOpen())
        show();
}

void TechHelpChatMobile::accept()
{
    // The answer goes to the support application before the view changes. From here on the
    // question is gone and cannot be answered a second time.
    o_TechHelp->sendHelpRequestResponse(true);
    chatHeader_lbl->setText(QStringLiteral("Currently chatting with ") + techUserName);
    question_vg->hide(); // hidden widgets leave the layout
    chat_vg->show();
    chatInput_ti->setFocus();
    // The device has not turned: the signal is sent again with the present orientation, so that
    // its listeners run once more now that the chat view is showing.
    if (auto *app = meetingApp_Tellarion_Android::instance(); app && app->orientation())
        emit app->orientation()->orientationChanged(app->orientation()->orientation());
}

void TechHelpChatMobile::deny()
{
    // The order matters: closing leads to closeChat(), which disconnects, and an answer given
    // after that would have no connection to travel on.
    o_TechHelp->sendHelpRequestResponse(false);
    close(false);
}

QString TechHelpChatMobile::rowText(const QString &newestLine)
{
    QString text = newestLine;
    // Removes these exact tags and leaves other text alone: "<b>Ann:</b> hi" becomes "Ann: hi". It
    // is done before the length test, so the tags do not count towards the limit and the cut
    // cannot fall inside one.
    text.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    if (text.size() > brevaxis::views::ChatWin::kRowMaxChars)
        text = text.left(brevaxis::views::ChatWin::kRowMaxChars) + QStringLiteral("…");
    return text;
}

QString TechHelpChatMobile::statusText(const QString &status)
{
    QString text = status;
    // Keeps the status on one line. Each line-end character becomes one space, so "a\r\nb" turns
    // into "a", two spaces and "b", and the length tested below is unchanged.
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    if (text.size() > kStatusMaxChars)
        text = text.left(kStatusMaxChars) + QStringLiteral("…");
    return text;
}

void TechHelpChatMobile::addRow(const QString &text)
{
    // The empty timestamp gives the row no time of its own; ChatWin fills the same field in its
    // rows.
    ct_History->lineAdd(MobileLineObject(amf::Value::record({{"timestamp", ""}, {"buffer", text}})));
}

void TechHelpChatMobile::messageReceived()
{
    // Reads the last line of the log, so it has to run while the event is being dispatched: after
    // a further message, newestLine() would return that one instead.
    addRow(rowText(o_TechHelp->newestLine()));
}

void TechHelpChatMobile::statusChanged()
{
    textStatus_lbl->setText(statusText(o_TechHelp->currentChatStatus()));
}

void TechHelpChatMobile::techDisconnected()
{
    // The line end leads the row's buffer and is dropped in display.
    addRow(u'\n' + techUserName + QStringLiteral(" has disconnected."));
    // A typing notice from the departed technician would otherwise stay on screen. The popup
    // itself remains open so that the log can still be read, and the Close button is now the way
    // out offered in the chat view.
    textStatus_lbl->clear();
    chatInput_ti->hide();
    send_btn->hide();
    addOpt_hg->hide();
    closeWindow_btn->show();
}

void TechHelpChatMobile::send()
{
    // isHidden() tells whether the field itself was hidden, as techDisconnected() does, and is not
    // affected by a hidden parent. After that nothing more is sent.
    if (chatInput_ti->isHidden())
        return;
    const QString text = chatInput_ti->text();
    // Just the empty text is held back; a text of spaces is passed on to sendMessage().
    if (text.isEmpty())
        return;
    o_TechHelp->sendMessage(text);
    chatInput_ti->clear();
}

void TechHelpChatMobile::closeChat()
{
    // Closing from here can emit closed, whose handler calls this method again. The flag, set
    // before anything else happens, ends that second pass. It is not reset in this code, so a
    // popup closes its chat once.
    if (m_closing)
        return;
    m_closing = true;
    stopListening();
    // The popup may be closed before createContent() has made the connection.
    if (o_TechHelp)
        o_TechHelp->disconnect();
    close(false);
}

void TechHelpChatMobile::changeEvent(QEvent *e)
{
    // An enabled change can arrive before the constructor has created the skin, hence the null
    // test.
    if (e->type() == QEvent::EnabledChange && m_skin)
        m_skin->setCurrentState(TechHelpChatSkin::stateFor(isEnabled(), isOpen()));
    ui::Popup::changeEvent(e);
}

int TechHelpChatMobile::dragLimit() const
{
    auto *app = meetingApp_Tellarion_Android::instance();
    // The height to move in is the navigator's, else the parent's, else the popup's own, which
    // leaves no room to drag. In an area 1000 high, a popup 600 high may go down to 400; in one
    // 500 high the limit is 0 rather than -100.
    const int area = app && app->navigator() ? app->navigator()->height() : (parentWidget() ? parentWidget()->height() : height());
    return qMax(0, area - height());
}

void TechHelpChatMobile::mousePressEvent(QMouseEvent *e)
{
    m_dragging = e->button() == Qt::LeftButton;
    // Keeps the distance between pointer and popup top, so the popup does not jump when the drag
    // begins. Pressed at 350 with the top at 300, the offset is 50; a pointer at 420 then asks for
    // a top of 370, which the move handler holds between 0 and dragLimit().
    m_dragOffset = int(e->globalPosition().y()) - y();
    ui::Popup::mousePressEvent(e);
}

void TechHelpChatMobile::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging)
        moveOnLayer(0, qBound(0, int(e->globalPosition().y()) - m_dragOffset, dragLimit()));
    ui::Popup::mouseMoveEvent(e);
}

void TechHelpChatMobile::mouseReleaseEvent(QMouseEvent *e)
{
    // Ends the drag on the release of any button, not just the left one.
    m_dragging = false;
    ui::Popup::mouseReleaseEvent(e);
}

} // namespace brevaxis::overlays
