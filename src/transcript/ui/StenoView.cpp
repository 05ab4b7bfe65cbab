/*
 * Keeps the full-screen flag and signals only when its value really changes.
 */
#include "StenoView.h"

StenoView::StenoView(const QString &className, QWidget *parent) : ui::View(className, parent) {}

void StenoView::setFullScreen(bool on)
{
    if (m_isFullScreen == on) {
        return;
    }
    m_isFullScreen = on;
    emit fullScreenChanged(on);
}
