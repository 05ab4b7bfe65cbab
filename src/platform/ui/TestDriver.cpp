/*
 * Runs text commands from standard input against the live widgets and answers on standard output.
 * readInput() cuts the input into lines and queues them, runNext() takes them in order, and run()
 * carries each out on the widget that find() returns. Commands that wait set m_busy, which holds
 * back the queue while poll() looks again at intervals; once the condition holds or the deadline
 * passes, poll() clears the flag and calls runNext() to go on. Everything happens on the event
 * loop, so the app keeps working between polls.
 */
#include "TestDriver.h"

#include "View.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace ui {

namespace {
constexpr int kPollMs = 50;
constexpr int kDefaultWaitMs = 20000;

const QHash<QString, Qt::Key> &keys()
{
    static const QHash<QString, Qt::Key> k{{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape},
                                           {"Tab", Qt::Key_Tab},       {"Space", Qt::Key_Space},   {"Backspace", Qt::Key_Backspace}};
    return k;
}

void sendKey(QWidget *w, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

bool reallyVisible(const QWidget *w)
{
    // A widget of zero width or height counts as not visible, since there is nothing of it to see
    // or click.
    return w->isVisible() && w->window()->isVisible() && !w->size().isEmpty();
}
} // namespace

void TestDriver::startIfAsked()
{
    if (qEnvironmentVariable("TELL_TEST_DRIVER") != QLatin1String("1"))
        return;
    // The application object becomes the parent and deletes the driver, so it must exist before
    // this call.
    new TestDriver(qApp);
}

TestDriver::TestDriver(QObject *parent) : QObject(parent)
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TestDriver::readInput);
    // Sent after the notifier is connected, so a test that waits for this line knows its commands
    // will be read.
    answer(QStringLiteral("ready"));
}

void TestDriver::readInput()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
        // A closed input stays readable for ever, so an enabled notifier would keep firing without
        // any data.
        m_notifier->setEnabled(false); // the test closed its end
        return;
    }
    m_buffer.append(chunk, n);
    // A read may end in the middle of a line. With "click ok\nwa" the first line is queued, and
    // "wa" stays in the buffer until its line break arrives.
    for (qsizetype nl = m_buffer.indexOf('\n'); nl >= 0; nl = m_buffer.indexOf('\n')) {
        const QString line = QString::fromUtf8(m_buffer.left(nl)).trimmed();
        m_buffer.remove(0, nl + 1);
        if (!line.isEmpty())
            m_queue.append(line);
    }
    runNext();
}

void TestDriver::runNext()
{
    // run() may set m_busy, which ends this loop with the later commands still queued. A wait that
    // is met at once calls runNext() from within; the outer loop then simply finds what is left.
    while (!m_busy && !m_queue.isEmpty()) {
        const QString line = m_queue.takeFirst();
        // "type note two words" gives four words here and "two words" as the rest.
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        // The rest after the command and its name: the text of "type" and the file of "grab".
        const QString rest = words.size() > 2 ? line.section(u' ', 2, -1, QString::SectionSkipEmpty) : QString();
        run(words, rest);
    }
}

void TestDriver::run(const QStringList &words, const QString &rest)
{
    const QString command = words.value(0);
    const QString name = words.value(1);
    if (command == u"wait" || command == u"gone" || command == u"ready" || command == u"off") {
        bool ok = false;
        const int ms = words.value(2).toInt(&ok);
        // Set before poll(), which may succeed at the first look and clear it again.
        m_busy = true;
        // The deadline is an absolute time, so repeated polls do not extend it. Without a readable
        // number the wait lasts 20000 ms.
        poll(command, name, clk::Clock::instance().nowMs() + (ok ? ms : kDefaultWaitMs));
        return;
    }
    if (command == u"screen")
        return answer(QStringLiteral("screen ") + activeScreen());
    if (command == u"names") {
        QStringList names;
        for (QWidget *w : QApplication::allWidgets()) {
            if (!reallyVisible(w))
                continue;
            if (auto *view = qobject_cast<View *>(w))
                names << view->className();
            else if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"))
                names << w->objectName();
        }
        return answer(QStringLiteral("names ") + names.join(u' '));
    }
    if (command == u"grab") {
        // The visible top-level widget with the largest area counts as the main window, so a small
        // popup does not take its place; on a tie the first one stays.
        QWidget *main = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (!main || w->width() * w->height() > main->width() * main->height()))
                main = w;
        const QString file = words.value(1);
        if (!main || file.isEmpty() || !main->grab().save(file, "PNG"))
            return answer(QStringLiteral("failed grab ") + file);
        return answer(QStringLiteral("grabbed %1 %2x%3").arg(file).arg(main->width()).arg(main->height()));
    }
    // The commands below all act on a widget, so a name that matches nothing is answered here,
    // before the command word is looked at.
    QWidget *w = find(name);
    if (!w)
        return answer(QStringLiteral("no %1 (active screen %2)").arg(name, activeScreen()));
    if (command == u"click") {
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->click();
        } else {
            // Widgets that are not buttons get a real press and release at their centre: (50, 20)
            // for one of 100 by 40.
            const QPointF at = QRectF(w->rect()).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
        return answer(QStringLiteral("clicked ") + name);
    }
    if (command == u"drag") {
        auto point = [](const QString &text, bool *ok) {
            const QStringList xy = text.split(u',');
            bool okX = false, okY = false;
            // "10,20" gives the point (10, 20); "10" fails for want of a second number, and
            // "1,2,3" because it has three parts.
            const QPointF p(xy.value(0).toDouble(&okX), xy.value(1).toDouble(&okY));
            *ok = xy.size() == 2 && okX && okY;
            return p;
        };
        bool ok1 = false, ok2 = false;
        const QPointF from = point(words.value(2), &ok1), to = point(words.value(3), &ok2);
        if (!ok1 || !ok2)
            return answer(QStringLiteral("bad drag ") + name);
        // A scroll area handles the mouse through its viewport, so the events go there and the
        // points count from the viewport's corner.
        QWidget *target = w;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            target = area->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // No button causes a move, but the left one is listed as held; that is what tells a drag
        // from mere hovering.
        QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &move);
        QApplication::sendEvent(target, &release);
        return answer(QStringLiteral("dragged ") + name);
    }
    if (command == u"type") {
        // The key code of each typed character is unknown, so the widget has to take it from the
        // event's text.
        w->setFocus(Qt::OtherFocusReason);
        for (const QChar c : rest)
            sendKey(w, Qt::Key_unknown, QString(c));
        return answer(QStringLiteral("typed ") + name);
    }
    if (command == u"key") {
        if (!keys().contains(words.value(2)))
            return answer(QStringLiteral("unknown key ") + words.value(2));
        // Space carries its character so that a text field can insert it; the other keys go out
        // with empty text.
        sendKey(w, keys().value(words.value(2)), words.value(2) == u"Space" ? QStringLiteral(" ") : QString());
        return answer(QStringLiteral("pressed %1 %2").arg(name, words.value(2)));
    }
    if (command == u"text")
        return answer(QStringLiteral("text %1 %2").arg(name, textOf(w)));
    if (command == u"rows" || command == u"choose") {
        auto *view = qobject_cast<QAbstractItemView *>(w);
        // A list of its own kind offers its rows as a "model" property.
        QAbstractItemModel *model = view ? view->model() : qvariant_cast<QAbstractItemModel *>(w->property("model"));
        if (!model)
            return answer(QStringLiteral("no rows in ") + name);
        // Rows are read below the view's own root, which may be a branch of the model rather than
        // its top.
        const QModelIndex root = view ? view->rootIndex() : QModelIndex();
        QStringList rows;
        for (int r = 0; r < model->rowCount(root); ++r)
            rows << model->index(r, 0, root).data().toString().replace(u'\n', QStringLiteral("\\n"));
        if (command == u"rows")
            return answer(QStringLiteral("rows %1 %2").arg(name, rows.join(u'|')));
        // A bare "model" property can list rows, but offers no geometry to tap on.
        if (!view)
            return answer(QStringLiteral("no rows to choose in ") + name);
        // The match is exact and the first of equal rows wins. Line breaks are compared in their
        // written form, so a row of two lines is chosen as a\nb.
        const int row = int(rows.indexOf(rest));
        if (row < 0)
            return answer(QStringLiteral("no row \"%1\" in %2 (%3)").arg(rest, name, rows.join(u'|')));
        // A tap on the row, as a person makes it.
        const QModelIndex index = model->index(row, 0, root);
        // Scrolling comes first, because visualRect() depends on the scroll position and the tap
        // must land inside the viewport.
        view->scrollTo(index);
        const QPointF at = QRectF(view->visualRect(index)).center();
        QWidget *port = view->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, port->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &press);
        QApplication::sendEvent(port, &release);
        return answer(QStringLiteral("chose %1 %2").arg(name, rest));
    }
    answer(QStringLiteral("unknown command ") + command);
}

void TestDriver::poll(const QString &command, const QString &name, qint64 deadline)
{
    QWidget *w = find(name);
    // "off" needs a visible widget that is disabled, so one that has disappeared meets "gone" but
    // not "off".
    const bool done = command == u"gone"    ? !w
                      : command == u"ready" ? w && w->isEnabled()
                      : command == u"off"   ? w && !w->isEnabled()
                                            : w != nullptr;
    // Tested before the deadline, so even a wait of 0 ms gets one look.
    if (done) {
        // Cleared before runNext(), whose loop would otherwise stop at once.
        m_busy = false;
        answer((command == u"wait" ? QStringLiteral("shown") : command) + u' ' + name);
        return runNext();
    }
    if (clk::Clock::instance().nowMs() >= deadline) {
        m_busy = false;
        answer(QStringLiteral("timeout %1 (active screen %2)").arg(name, activeScreen()));
        return runNext();
    }
    // The strings are captured by value, since the references passed in may be gone when the timer
    // fires.
    m_poll = clk::Clock::instance().singleShot(kPollMs, [this, command, name, deadline] { poll(command, name, deadline); }, this);
}

void TestDriver::answer(const QString &line)
{
    std::fprintf(stdout, "driver: %s\n", qPrintable(line));
    // Output to a pipe is buffered, so without the flush a test could wait for an answer that has
    // not left the process.
    std::fflush(stdout);
}

QWidget *TestDriver::find(const QString &name)
{
    // An empty name would otherwise match the first visible widget that has no object name.
    if (name.isEmpty())
        return nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        if (!reallyVisible(w))
            continue;
        if (w->objectName() == name)
            return w;
        // Screens, and the panels laid over them, by their class names.
        if (auto *view = qobject_cast<View *>(w); view && (view->className() == name || view->localName() == name))
            return w;
    }
    return nullptr;
}

QString TestDriver::activeScreen()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *view = qobject_cast<View *>(w); view && view->isActive() && reallyVisible(view))
            return view->className();
    return QStringLiteral("(none)");
}

QString TestDriver::textOf(QWidget *w)
{
    // Stays empty for a widget of another kind. A line edit shows its text only in Normal echo
    // mode.
    QString text;
    if (auto *label = qobject_cast<QLabel *>(w))
        text = label->text();
    else if (auto *line = qobject_cast<QLineEdit *>(w))
        text = line->echoMode() == QLineEdit::Normal ? line->text() : QStringLiteral("<hidden>");
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        text = button->text();
    else if (auto *area = qobject_cast<QTextEdit *>(w))
        text = area->toPlainText();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        text = plain->toPlainText();
    // A raw line break would split the answer, which has to stay on one line.
    return text.replace(u'\n', QStringLiteral("\\n"));
}

} // namespace ui
