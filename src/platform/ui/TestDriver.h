#pragma once
// For end-to-end tests only, off unless TELL_TEST_DRIVER=1 is in the
// environment: the running app takes commands on standard input, one a line,
// and answers each with one line on standard output that begins "driver: ".
// A test drives the unmodified app with it as a person would (clicks, typing,
// keys) and reads back what the screen shows:
//
//   wait NAME [MS]     until a visible widget is named NAME, or a visible
//                      screen or panel has the class name (or the name
//                      without package) NAME: "driver: shown NAME" or
//                      "driver: timeout NAME ..."
//   gone NAME [MS]     until no visible widget or screen is NAME
//   ready NAME [MS]    until NAME is visible and enabled: "driver: ready NAME"
//   off NAME [MS]      until NAME is visible and disabled: "driver: off NAME"
//   click NAME         a click at the middle of the visible widget NAME
//   drag NAME X,Y X,Y  a press at the first point of NAME (a scroll area's
//                      viewport; widget coordinates), a move to the second
//                      and the release there: "driver: dragged NAME"
//   type NAME TEXT     focus to NAME, then TEXT typed key by key
//   key NAME KEY       one key (Return, Enter, Escape, Tab, Space,
//                      Backspace) to NAME
//   text NAME          "driver: text NAME <its text>": label, button, line
//                      (a password line answers "<hidden>"), text area;
//                      line breaks written as "\n"
//   rows NAME          "driver: rows NAME a|b|c": the rows of the list NAME
//                      (an item view, or a widget with a "model" property)
//   choose NAME ROW    a tap on the row of the list NAME whose text is ROW
//   screen             "driver: screen <class name of the active screen>"
//   names              "driver: names ..." the visible screens' and panels'
//                      class names and the visible widgets' names
//   grab FILE          the main window as a PNG: "driver: grabbed FILE WxH"
//
// Names are matched in widget creation order; the first visible one counts.
// Waits poll every 50 ms on the app clock.
#include "clock/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QWidget;

namespace ui {

class TestDriver : public QObject {
    Q_OBJECT
public:
    // Starts the driver when the environment asks for it; otherwise nothing.
    static void startIfAsked();

private:
    explicit TestDriver(QObject *parent = nullptr);
    void readInput();
    void runNext();
    void run(const QStringList &words, const QString &rest);
    void poll(const QString &command, const QString &name, qint64 deadline);
    void answer(const QString &line);
    static QWidget *find(const QString &name);
    static QString activeScreen();
    static QString textOf(QWidget *w);

    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_buffer;
    QStringList m_queue;
    bool m_busy = false;
    clk::Timer m_poll;
};

} // namespace ui
