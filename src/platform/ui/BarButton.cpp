/*
 * Shows a push button as a picture only, while its text stays the source of the picture's name and
 * of the default tooltip. Every paint asks for the name again, so nothing here has to be refreshed
 * when the text changes.
 */
#include "BarButton.h"

#include "BarIcons.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

namespace ui {

namespace {
constexpr int kPicture = 24;
}

BarButton::BarButton(const QString &text, PictureFor pictureFor, QWidget *parent)
    : QPushButton(text, parent), m_pictureFor(std::move(pictureFor))
{
    setFocusPolicy(Qt::NoFocus);
}

BarButton::BarButton(const QString &text, const QString &picture, QWidget *parent)
    : BarButton(text, [picture](const QString &) { return picture; }, parent)
{
}

QSize BarButton::sizeHint() const
{
    // The text plays no part in the size: 24 + 22 by 24 + 12 gives 46 x 36.
    return QSize(kPicture + 22, kPicture + 12);
}

bool BarButton::event(QEvent *e)
{
    // A tooltip set on the button wins; it goes to the base class below.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), text(), this);
        return true;
    }
    return QPushButton::event(e);
}

void BarButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear(); // the face shows the picture; the text is the name
    // A disabled button takes the disabled text colour, so a drawn picture dims with it.
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    option.icon = BarIcons::icon(pictureName(), ink, kPicture);
    option.iconSize = QSize(kPicture, kPicture);
    p.drawControl(QStyle::CE_PushButton, option);
}

} // namespace ui
