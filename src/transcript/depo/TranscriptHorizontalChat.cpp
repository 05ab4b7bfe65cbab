// The deposition screen's chat preview and full chat. Chat lines are plain
// text: the preview shows the sender's name bold in a label of its own and the
// rest as it came; nothing of a line is read as markup.
#include "TranscriptHorizontal.h"

#include "session/FMSEndpoint.h"
#include "session/ui/ChatWin.h"
#include "session/ui/TechHelpChatMobile.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/mobile/uicomponents/HugeCallout.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::views {

namespace {
// A preview line shows at most this much of a (possibly huge) message.
constexpr int kPreviewMaxChars = 2000;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}
} // namespace

void TranscriptHorizontal::chatPreview(const QString &message)
{
    if (co_fullChatWin && co_fullChatWin->isOpen())
        return;
    // Lines are laid out once a frame, and only the newest kPreviewRows of
    // them: a flood of chat costs a few rows per frame, not a layout per line.
    m_previewPending.append(message.left(kPreviewMaxChars + 1000));
    if (m_previewPending.size() > kPreviewRows)
        m_previewPending.remove(0, m_previewPending.size() - kPreviewRows);
    if (!m_previewFrame.isActive())
        m_previewFrame = clk::Clock::instance().singleShot(kPreviewFrameMs, [this] { showPreviewLines(); }, this);
}

void TranscriptHorizontal::showPreviewLines()
{
    const QStringList pending = std::exchange(m_previewPending, {});
    if (pending.isEmpty() || (co_fullChatWin && co_fullChatWin->isOpen()))
        return;
    if (!co_chatPrev) {
        co_chatPrev = new ui::Callout;
        co_chatPrev->setObjectName(QStringLiteral("co_chatPrev"));
        vg_chatPrev = new QWidget;
        auto *col = new QVBoxLayout(vg_chatPrev);
        col->setContentsMargins(10, 10, 10, 10);
        co_chatPrev->setContent(vg_chatPrev);
        co_chatPrev->setVerticalPosition(ui::CalloutPosition::After);
        co_chatPrev->setHorizontalPosition(ui::CalloutPosition::End);
        co_chatPrev->setKeepBelow(actionBar);
        co_chatPrev->open(btn_expandChat, false);
    }
    for (const QString &message : pending) {
        const DepoScreenRules::PreviewLine line = DepoScreenRules::previewLine(message);
        auto *row = new QWidget(vg_chatPrev);
        row->setObjectName(QStringLiteral("previewLine"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        QLabel *name = plainLabel(line.boldName, row);
        name->setObjectName(QStringLiteral("previewName"));
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        QString text = line.text.trimmed();
        if (text.size() > kPreviewMaxChars)
            text = text.left(kPreviewMaxChars) + QStringLiteral("…");
        QLabel *body = plainLabel(text, row);
        body->setObjectName(QStringLiteral("previewText"));
        body->setWordWrap(true);
        body->setMaximumWidth(520);
        h->addWidget(name, 0, Qt::AlignTop);
        h->addWidget(body, 1);
        vg_chatPrev->layout()->addWidget(row);
    }
    // The oldest rows past the newest kPreviewRows go.
    const QList<QWidget *> rows = vg_chatPrev->findChildren<QWidget *>(QStringLiteral("previewLine"), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i + kPreviewRows < rows.size(); ++i)
        delete rows[i];
    vg_chatPrev->adjustSize();
    co_chatPrev->adjustSize();
    co_chatPrev->updatePlacement();
    // 5000 ms after the last line, repeating until a tick finds nothing open.
    m_expire = clk::Clock::instance().repeating(kPreviewExpireMs, [this] { hideChatPreview(); }, this);
}

void TranscriptHorizontal::hideChatPreview()
{
    m_previewPending.clear();
    m_previewFrame.stop();
    if (co_chatPrev) {
        co_chatPrev->close(false);
        co_chatPrev = nullptr;
        vg_chatPrev = nullptr;
    } else {
        m_expire.stop();
    }
}

QStringList TranscriptHorizontal::previewLines() const
{
    QStringList out;
    if (!vg_chatPrev)
        return out;
    for (QWidget *row : vg_chatPrev->findChildren<QWidget *>(QStringLiteral("previewLine"), Qt::FindDirectChildrenOnly)) {
        out << row->findChild<QLabel *>(QStringLiteral("previewName"))->text()
                   + row->findChild<QLabel *>(QStringLiteral("previewText"))->text();
    }
    return out;
}

void TranscriptHorizontal::openChat()
{
    if (co_fullChatWin) {
        closeFullChat();
        return;
    }
    FMSEndpoint *ep = endpoint();
    co_fullChatWin = new mobile::uicomponents::HugeCallout;
    co_fullChatWin->setObjectName(QStringLiteral("co_fullChatWin"));
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *bar = new QWidget(box);
    bar->setObjectName(QStringLiteral("chatActionBar"));
    bar->setAutoFillBackground(true);
    auto *barRow = new QHBoxLayout(bar);
    lbl_ChatTitle->setParent(bar);
    lbl_ChatTitle->setText(QStringLiteral("Chat: ") + (ep ? ep->chatGroupName : QString()));
    lbl_ChatTitle->show();
    styleBar(bar, {lbl_ChatTitle});
    auto *close = new QPushButton(tr("Close"), bar);
    close->setObjectName(QStringLiteral("btn_CloseChat"));
    barRow->addWidget(lbl_ChatTitle, 1);
    barRow->addWidget(close);
    col->addWidget(bar);
    m_fullChatWin = new ChatWin(ep, lbl_ChatTitle, box);
    col->addWidget(m_fullChatWin, 1);
    co_fullChatWin->setContent(box);
    connect(close, &QPushButton::clicked, this, &TranscriptHorizontal::closeFullChat);
    co_fullChatWin->open(btn_expandChat, false);
    m_fullChatWin->start();
}

void TranscriptHorizontal::closeFullChat()
{
    if (m_fullChatWin)
        m_fullChatWin->cleanup();
    if (lbl_ChatTitle && co_fullChatWin) {
        // The title label is the screen's, made once: keep it.
        lbl_ChatTitle->hide();
        lbl_ChatTitle->setParent(this);
    }
    if (co_fullChatWin)
        co_fullChatWin->close(false);
    co_fullChatWin = nullptr;
    m_fullChatWin = nullptr;
}

// A help session from the media server replaces any earlier help chat: the
// tech-support chat popup, as wide as the screens, centred over the active
// screen and not modal. It shows itself once the support application
// accepts its connection.
void TranscriptHorizontal::openTechHelp(const amf::Value &data)
{
    if (o_TechHelpWin)
        o_TechHelpWin->close(false);
    auto *app = meetingApp_Tellarion_Android::instance();
    ui::ViewNavigator *nav = app ? app->navigator() : nullptr;
    QWidget *over = nav && nav->activeView() ? nav->activeView() : static_cast<QWidget *>(this);
    auto *chat = new overlays::TechHelpChatMobile(endpoint());
    o_TechHelpWin = chat;
    chat->setFixedSize(nav ? nav->width() : 1000, 600);
    chat->fmsConnectionPath = data[u"s_TechHelpPath"].toString();
    chat->techUserName = data[u"s_TechUserName"].toString();
    chat->open(over, false);
    chat->centerOverOwner();
}

} // namespace brevaxis::views
