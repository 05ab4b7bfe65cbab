#include "MainWindow.h"

#include "clock/Clock.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QResizeEvent>

namespace ui {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    // The offscreen platform's screen is a made-up 800x600: headless runs
    // keep the default size.
    QSize available;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (QScreen *s = QGuiApplication::primaryScreen())
            available = s->availableGeometry().size();
    resize(firstSize(available));
    setMinimumSize(320, 320);
}

QSize MainWindow::firstSize(const QSize &available)
{
    const QSize preferred(kDefaultWidth, kDefaultHeight);
    if (!available.isValid() || available.isEmpty())
        return preferred;
    // Room for the window manager's frame and title bar.
    const QSize room = available - QSize(16, 48);
    return preferred.boundedTo(room).expandedTo(QSize(320, 320));
}

void MainWindow::closeWithoutAsking()
{
    m_asking = false;
    close();
    m_asking = true;
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (m_asking && m_closeGuard && m_closeGuard()) {
        e->ignore();
        return;
    }
    emit closing();
    QMainWindow::closeEvent(e);
}

void MainWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    const bool portrait = isPortrait();
    if (portrait != m_portrait) {
        m_portrait = portrait;
        emit orientationChanged(portrait);
    }
}

bool MainWindow::event(QEvent *e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // This paint is flushed to the display before the next turn.
        clk::Clock::instance().defer([this] { emit firstFramePainted(); }, this);
    }
    return handled;
}

} // namespace ui
