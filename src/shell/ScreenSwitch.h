#pragma once
// The application's answer to the session's screen requests ("SwitchView").
// Each request is judged by the screen that was active when it arrived; the
// stack changes it decides take effect once the handler that asked has
// returned, so a handler that asks twice (the meeting's first data asks at
// its state and again at its end) gets one screen, built once. A request for
// the deposition screen while that screen is showing changes nothing: the
// screen keeps its pop-overs, its full-screen mode and its transcript.
#include <QList>
#include <QObject>
#include <QString>

namespace ui {
class ViewNavigator;
}

namespace shell {

class ScreenSwitch : public QObject
{
    Q_OBJECT
public:
    explicit ScreenSwitch(ui::ViewNavigator *navigator, QObject *parent = nullptr);

    // Session class names of the screens the view names ask for; "" for a
    // view name without a screen.
    static QString screenFor(const QString &viewName);

    void request(const QString &viewName);
    // Changes still waiting for the handler to return.
    bool pending() const { return !m_pending.isEmpty(); }
    // Applies what is waiting now: when the session's call handler returns,
    // else by a posted call.
    void flush();
    // Forgets what is waiting: leaving a meeting or a new join resets the
    // stack itself.
    void cancel();

private:
    struct Change {
        bool clear = false;
        QString screen;
    };
    ui::ViewNavigator *m_navigator;
    QList<Change> m_pending;
    bool m_posted = false;
};

} // namespace shell
