// A bare Qt window: the least a Qt Widgets program does to put a screen up,
// timed the same way as the app (StartupReport), at the app's window size
// (its backing store alone is 4 MB at 1280 x 800). Qt's own defaults only:
// none of the app's heap settings.
#include "ui/MainWindow.h"
#include "ui/StartupReport.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    ui::StartupReport::mark("main");
    QApplication app(argc, argv);
    ui::StartupReport::mark("application");
    ui::StartupReport::install();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setCentralWidget(new QLabel(QStringLiteral("Welcome")));
    window.resize(ui::MainWindow::kDefaultWidth, ui::MainWindow::kDefaultHeight);
    window.show();
    return app.exec();
}
