#include "MainWindow.h"

#include <QCloseEvent>
#include <QResizeEvent>

namespace ui {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    resize(kDefaultWidth, kDefaultHeight);
    setMinimumSize(320, 320);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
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
