#pragma once
// A component on the popup layer of a window: placed over an owner widget,
// above everything else in its window, without a modal backdrop unless asked
// for, so the screen beneath keeps receiving input outside the popup.
//
// The content is built when the popup is first opened (createContent), so
// members made there exist as soon as open() returns. creationComplete() runs
// once, on the next turn of the event loop after the first open, when the
// caller has filled the content in the same turn; popups centre themselves
// there. close() hides the popup, takes it off the layer, emits closed() with
// the commit flag and data, and deletes it later.
//
// Escape closes the popup opened last that is still open in the active
// window (as a cancel: commit false), one popup a key press.
#include "amf/AmfValue.h"

#include <QFrame>
#include <QPointer>

namespace ui {

class Popup : public QFrame {
    Q_OBJECT
public:
    explicit Popup(QWidget *parent = nullptr);
    ~Popup() override;

    // Opens over `owner` (any widget of the window). A modal popup puts a
    // translucent backdrop under itself that swallows input.
    void open(QWidget *owner, bool modal = false);
    void close(bool commit = false, const amf::Value &data = {});
    bool isOpen() const { return m_open; }
    QWidget *owner() const { return m_owner; }
    bool isModal() const { return m_backdrop != nullptr; }

    // Centres the popup over its owner.
    void centerOverOwner();
    // Position in the coordinates of the popup layer (the owner's window).
    void moveOnLayer(int x, int y);
    QPoint positionOnLayer() const;
    // The widget popups of `w`'s window are parented to.
    static QWidget *layerFor(QWidget *w);
    // The popup opened last that is still open in `window`, or null.
    static Popup *topIn(const QWidget *window);
    // A press anywhere outside the popup and its owner closes it (a menu).
    void setClosesOnOutsidePress(bool on) { m_closesOnOutsidePress = on; }

signals:
    void opened();
    void closed(bool commit, const amf::Value &data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void createContent() {}
    virtual void creationComplete() {}
    bool isCreated() const { return m_created; }

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_backdrop; // a child of the layer, which may delete it first
    bool m_open = false;
    bool m_contentMade = false;
    bool m_created = false;
    bool m_closesOnOutsidePress = false;
};

} // namespace ui
