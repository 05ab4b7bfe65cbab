#pragma once
// The application's window: tablet proportions (1280x800 by default),
// resizable, in either orientation. It holds one widget (the screen stack)
// and reports closing, so the state can be saved before the process ends.
#include <QMainWindow>

namespace ui {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 800;

    explicit MainWindow(QWidget *parent = nullptr);

    bool isPortrait() const { return height() > width(); }

signals:
    void closing();
    void orientationChanged(bool portrait);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool m_portrait = false;
};

} // namespace ui
