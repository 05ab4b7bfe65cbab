#include "MainWindow.h"

#include <QCloseEvent>
#include <QResizeEvent>

namespace ui {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    resize(kDefaultWidth, kDefaultHeight);
    setMinimumSize(320, 320);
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

} // namespace ui
