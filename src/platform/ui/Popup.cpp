/*
 * Runs a popup from opening to deletion. open() moves it into the owner's window, builds the
 * content, lists it as open and shows it; close() undoes this, reports the result and schedules
 * the deletion. The shared list keeps the opening order, and the application-wide Escape filter
 * searches it for the popup to close. Completion after the first open and closing on an outside
 * press are both deferred, so the code that caused them finishes first.
 */
#include "Popup.h"

#include "PopupBackdrop.h"

#include "clock/Clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QList>

namespace ui {

namespace {
// Open popups, in the order they were opened.
QList<QPointer<Popup>> &openPopups()
{
    static QList<QPointer<Popup>> list;
    return list;
}

// Escape, anywhere in a window, closes that window's top popup.
class EscapeCloser : public QObject {
public:
    static void install()
    {
        // One filter serves all popups. Without an application nothing is installed, and the next
        // open() tries again.
        static EscapeCloser *closer = nullptr;
        if (!closer && qApp) {
            closer = new EscapeCloser;
            closer->setParent(qApp);
            qApp->installEventFilter(closer);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        // The application filter also sees the key on its way through the QWindow, which is no
        // widget; it is let pass there and handled once it reaches a widget.
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        Popup *top = Popup::topIn(w->window());
        if (!top)
            return false;
        top->close(false);
        return true;
    }
};
} // namespace

Popup::Popup(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    hide();
}

Popup::~Popup()
{
    // The backdrop is the layer's child, not the popup's, so a popup destroyed while open has to
    // remove it itself. The pointer is null if the layer has already deleted it.
    delete m_backdrop;
    openPopups().removeAll(this);
}

Popup *Popup::topIn(const QWidget *window)
{
    auto &list = openPopups();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        Popup *p = list.at(i);
        if (p && p->isOpen() && p->isVisible() && p->window() == window)
            return p;
    }
    return nullptr;
}

QWidget *Popup::layerFor(QWidget *w)
{
    return w ? w->window() : nullptr;
}

void Popup::open(QWidget *owner, bool modal)
{
    if (m_open || !owner)
        return;
    m_owner = owner;
    QWidget *layer = layerFor(owner);
    if (modal) {
        m_backdrop = new PopupBackdrop(layer);
        m_backdrop->setGeometry(layer->rect());
        m_backdrop->show();
        m_backdrop->raise();
        layer->installEventFilter(this); // the backdrop follows the window's size
    }
    // setParent() moves a widget to (0, 0) and hides it, so a position set before opening is read
    // first and put back afterwards.
    const QPoint at = positionOnLayer();
    setParent(layer);
    move(at);
    if (!m_contentMade) {
        m_contentMade = true;
        createContent();
    }
    m_open = true;
    // Drops entries whose popup has been destroyed, which the QPointers have turned to null.
    openPopups().removeAll(nullptr);
    openPopups().append(this);
    EscapeCloser::install();
    if (m_closesOnOutsidePress && qApp)
        qApp->installEventFilter(this);
    adjustSize();
    show();
    raise();
    emit opened();
    if (!m_created) {
        clk::Clock::instance().defer(
            [this] {
                // A popup closed in the turn it was opened never gets creationComplete().
                if (!m_open || m_created)
                    return;
                m_created = true;
                adjustSize();
                creationComplete();
            },
            this);
    }
}

void Popup::close(bool commit, const amf::Value &data)
{
    if (!m_open)
        return;
    // Cleared before anything else, so a close() made from a slot of closed() returns at once and
    // the signal is sent only once.
    m_open = false;
    openPopups().removeAll(this);
    if (qApp)
        qApp->removeEventFilter(this);
    // The layer is reached through the backdrop, so its filter has to go before the backdrop is
    // deleted.
    if (m_backdrop && m_backdrop->parentWidget())
        m_backdrop->parentWidget()->removeEventFilter(this);
    hide();
    delete m_backdrop;
    m_backdrop = nullptr;
    emit closed(commit, data);
    // Deletion waits for the event loop, because close() may be running inside a handler of one of
    // the popup's own children.
    deleteLater();
}

bool Popup::eventFilter(QObject *watched, QEvent *event)
{
    if (m_backdrop && watched == m_backdrop->parentWidget() && event->type() == QEvent::Resize)
        m_backdrop->setGeometry(m_backdrop->parentWidget()->rect());
    if (m_open && m_closesOnOutsidePress && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // By where the press is, not which widget has it: a press the popup
        // does not take goes on to the widgets under it.
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        const auto over = [&at](const QWidget *x) { return x && x->isVisible() && x->rect().contains(x->mapFromGlobal(at)); };
        // The owner's own press toggles the popup itself.
        if (!over(this) && !over(m_owner) && w->window() == window())
            clk::Clock::instance().defer([self = QPointer<Popup>(this)] {
                if (self)
                    self->close(false);
            }, this);
    }
    return QFrame::eventFilter(watched, event);
}

void Popup::centerOverOwner()
{
    if (!m_owner)
        return;
    QWidget *layer = layerFor(m_owner);
    const QPoint ownerAt = m_owner->mapTo(layer, QPoint(0, 0));
    // A popup wider than its owner sticks out evenly: owner at x 100 and 200 wide, popup 300 wide,
    // gives 100 + (-100) / 2 = 50.
    moveOnLayer(ownerAt.x() + (m_owner->width() - width()) / 2, ownerAt.y() + (m_owner->height() - height()) / 2);
}

void Popup::moveOnLayer(int x, int y)
{
    move(x, y); // the popup is a direct child of its layer once open
}

QPoint Popup::positionOnLayer() const
{
    return pos();
}

} // namespace ui
