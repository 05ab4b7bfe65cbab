#pragma once
// The application's window: tablet proportions (1280x800 by default, less
// where the screen's available area is smaller), resizable, in either
// orientation. It holds one widget (the screen stack)
// and reports closing, so the state can be saved before the process ends.
// A close guard may hold the window open (a screen that asks first); the
// screen then closes it with closeWithoutAsking() once the person agreed.
// firstFramePainted() says, on the turn after, that the first frame is on
// the display, so work that can wait for it starts then.
#include <QMainWindow>

#include <functional>

namespace ui {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 800;

    explicit MainWindow(QWidget *parent = nullptr);

    // The first size on a screen whose free area is `available` (invalid:
    // unknown): the default, made smaller to fit with room for the frame.
    static QSize firstSize(const QSize &available);

    bool isPortrait() const { return height() > width(); }
    bool hasPaintedFirstFrame() const { return m_painted; }

    // Asked when the person closes the window: true holds it open.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // Closes the window without asking the guard.
    void closeWithoutAsking();

signals:
    void closing();
    void orientationChanged(bool portrait);
    void firstFramePainted();

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

private:
    bool m_portrait = false;
    bool m_asking = true;
    bool m_painted = false;
    std::function<bool()> m_closeGuard;
};

} // namespace ui
