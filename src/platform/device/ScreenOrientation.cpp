/*
 * Holds a window to a requested orientation by watching its resize events. setAspectRatio() and
 * the event filter both lead to enforce(), which corrects the shape and emits orientationChanged()
 * when the result differs from m_last. Once the window is destroyed, enforce() does nothing.
 */
#include "ScreenOrientation.h"

#include <QEvent>
#include <QWidget>

namespace dev {

ScreenOrientation::ScreenOrientation(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
    window->installEventFilter(this);
    m_last = orientation();
}

void ScreenOrientation::setAspectRatio(const QString &aspectRatio)
{
    m_aspect = (aspectRatio == QLatin1String("landscape") || aspectRatio == QLatin1String("portrait"))
                   ? aspectRatio
                   : QStringLiteral("any");
    enforce();
}

QString ScreenOrientation::orientation() const
{
    if (!m_window)
        return QStringLiteral("landscape");
    // A square window counts as landscape.
    return m_window->height() > m_window->width() ? QStringLiteral("portrait") : QStringLiteral("landscape");
}

void ScreenOrientation::enforce()
{
    if (!m_window)
        return;
    // With "portrait" wanted, 1200x800 becomes 800x1200. A resize event delivered during this call
    // re-enters enforce(), finds the shape right and updates m_last, so the outer call does not
    // emit again.
    if (m_aspect != QLatin1String("any") && orientation() != m_aspect)
        m_window->resize(m_window->height(), m_window->width());
    const QString now = orientation();
    if (now != m_last) {
        m_last = now;
        emit orientationChanged(now);
    }
}

bool ScreenOrientation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        enforce();
    return QObject::eventFilter(watched, event);
}

} // namespace dev
