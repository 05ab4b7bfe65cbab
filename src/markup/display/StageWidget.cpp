/*
 * Connects a QWidget to a stage in both directions. Mouse and key events become pointer and key
 * calls on m_stage, and the regions the stage repaints come back through a listener as update()
 * requests, after which paintEvent() copies that part of the picture to the screen.
 */
#include "StageWidget.h"

#include "display/Stage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace markup {

namespace {
PointerEvent::Fields keysOf(const QInputEvent &event)
{
    PointerEvent::Fields f;
    f.ctrlKey = event.modifiers().testFlag(Qt::ControlModifier);
    f.altKey = event.modifiers().testFlag(Qt::AltModifier);
    f.shiftKey = event.modifiers().testFlag(Qt::ShiftModifier);
    return f;
}
} // namespace

StageWidget::StageWidget(Stage &stage, QWidget *parent) : QWidget(parent), m_stage(stage)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The listener captures this, so the destructor has to clear it: the stage lives on and would
    // otherwise call into a destroyed widget.
    m_stage.setRepaintListener([this](const QRegion &region) { update(region); });
}

StageWidget::~StageWidget()
{
    m_stage.setRepaintListener({});
}

QSize StageWidget::sizeHint() const
{
    return m_stage.size();
}

void StageWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent promises Qt that every pixel gets painted, so this fill covers the area
    // the picture does not reach when the widget is larger than the stage.
    painter.fillRect(event->rect(), palette().window());
    painter.drawImage(event->rect().topLeft(), m_stage.picture(), event->rect());
}

void StageWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_stage.pointerMove(event->position());
    m_stage.pointerDown(event->position(), keysOf(*event));
}

void StageWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_stage.pointerMove(event->position());
}

void StageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only after a left press seen here, which keeps the stage's down and up
    // calls paired.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_stage.pointerUp(event->position(), keysOf(*event));
}

void StageWidget::keyPressEvent(QKeyEvent *event)
{
    // Shortcuts with Ctrl or Alt are the window's, not typed text.
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    m_stage.keyDown(event->key(), shortcut ? QString() : event->text());
    event->accept();
}

} // namespace markup
