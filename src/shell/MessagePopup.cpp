/*
 * Builds a message box in stages and keeps its look in step with whether it is enabled. The
 * constructor fixes the name and frame colour, createContent makes the label and button, and
 * creationComplete sizes and centres the box in the area that referenceArea picks. That order
 * matters, because the box can only be measured once the caller's text is in the label.
 */
#include "MessagePopup.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MessagePopup::MessagePopup(Kind kind, ReferenceArea area, const QString &skinName, QWidget *parent)
    : ui::Popup(parent), m_kind(kind), m_area(area), m_app(meetingApp_Tellarion_Android::instance())
{
    // The style sheet below selects by this name, so the frame and background apply to the popup
    // itself and not to the widgets inside it.
    setObjectName(skinName);
    move(70, 300);
    const QString frame = kind == Kind::Error ? QStringLiteral("#b03030") : QStringLiteral("#2f6fb0");
    setStyleSheet(QStringLiteral("#%1 { background: #ffffff; border: 2px solid %2; border-radius: 8px; }"
                                 "#%1 QLabel { color: #202020; }")
                      .arg(skinName, frame));
}

void MessagePopup::createContent()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(16);
    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setTextFormat(Qt::PlainText); // messages come from servers and files
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    col->addWidget(lbl_Message);
    btn_Close = new QPushButton(QStringLiteral("OK"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    col->addWidget(btn_Close, 0, Qt::AlignHCenter);
    connect(btn_Close, &QPushButton::clicked, this, [this] { close(false, {}); });
}

QRect MessagePopup::referenceArea() const
{
    // Falls back from the screen stack to the window, then the parent, then a fixed 1280 by 800,
    // so there is an area to centre on even without an application object.
    if (m_app && m_area == ReferenceArea::ScreenStack && m_app->navigator())
        return QRect(QPoint(0, 0), m_app->navigator()->size());
    if (m_app && m_app->window())
        return m_app->window()->rect();
    return parentWidget() ? parentWidget()->rect() : QRect(0, 0, 1280, 800);
}

void MessagePopup::creationComplete()
{
    const QRect area = referenceArea();
    i_ScreenWidth = area.width();
    // The content never grows wider than the reference area.
    setMaximumWidth(qMax(200, i_ScreenWidth - 40));
    // Comes after the width limit, so that the wrapped size is the one centred: a 400 by 200 popup
    // in a 1280 by 800 area lands at 440, 300.
    adjustSize();
    moveOnLayer(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
}

QString MessagePopup::skinState() const
{
    const bool closedState = !isOpen();
    if (!isEnabled())
        return closedState ? QStringLiteral("disabledAndClosed") : QStringLiteral("disabled");
    return closedState ? QStringLiteral("closed") : QStringLiteral("normal");
}

void MessagePopup::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        auto *fx = graphicsEffect();
        // An effect is made only when none is set; setting null later makes Qt delete it.
        if (!isEnabled() && !fx) {
            auto *o = new QGraphicsOpacityEffect(this);
            o->setOpacity(0.5);
            setGraphicsEffect(o);
        } else if (isEnabled() && fx) {
            setGraphicsEffect(nullptr);
        }
    }
    ui::Popup::changeEvent(e);
}
