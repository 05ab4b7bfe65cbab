#pragma once
// One screen of the screen stack. A view is made by the navigator from its
// class name (through the ViewRegistry) or a factory, given its data, and lives
// only while it is the active screen: pushing another screen over it removes
// and destroys it, and popping back makes a new one from the same class name
// and data. A view that keeps state across that round trip writes it into its
// data (setData), which is also what is saved across runs.
//
// Notifications, in order: viewAdded() once the view is in the display,
// viewActivated() when it becomes the active screen; viewDeactivated() when
// another screen is about to cover it or it is popped, viewRemoved() when it
// leaves the display. Screens subscribe to events in added/activated and
// unsubscribe in deactivated/removed.
#include "amf/AmfValue.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

class ViewNavigator;

class View : public QWidget {
    Q_OBJECT
public:
    // `className` is the full class name, package included ("kv3.views.VTL").
    explicit View(const QString &className, QWidget *parent = nullptr);
    ~View() override;

    QString className() const { return m_className; }
    QString localName() const; // class name without package

    const amf::Value &data() const { return m_data; }
    void setData(const amf::Value &data) { m_data = data; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool actionBarVisible() const { return m_actionBarVisible; }
    void setActionBarVisible(bool visible);

    // Controls the action bar shows while this view is active. The view keeps
    // ownership; the bar only hosts them.
    void setNavigationContent(QList<QWidget *> widgets);
    void setTitleContent(QList<QWidget *> widgets);
    void setActionContent(QList<QWidget *> widgets);
    QList<QWidget *> navigationContent() const { return live(m_navigation); }
    QList<QWidget *> titleContent() const { return live(m_titleContent); }
    QList<QWidget *> actionContent() const { return live(m_action); }

    // The navigator that shows this view (null before it is pushed).
    ViewNavigator *navigator() const { return m_navigator; }
    bool isActive() const { return m_active; }
    // The person closes the window while this is the active screen: true when
    // the screen asks first (it closes the window itself if the answer is to
    // leave), false to let the window close.
    virtual bool askBeforeClosing() { return false; }

signals:
    void added();
    void activated();
    void deactivated();
    void removed();
    void chromeChanged(); // title, action bar visibility or bar content changed

protected:
    virtual void viewAdded() {}
    virtual void viewActivated() {}
    virtual void viewDeactivated() {}
    virtual void viewRemoved() {}

private:
    friend class ViewNavigator;
    void notifyAdded();
    void notifyActivated();
    void notifyDeactivated();
    void notifyRemoved();

    QString m_className;
    amf::Value m_data;
    QString m_title;
    bool m_actionBarVisible = true;
    bool m_active = false;
    bool m_inDisplay = false;
    // The bar may outlive or predecease the view; either way no dangling pointer.
    using Hosted = QList<QPointer<QWidget>>;
    static QList<QWidget *> live(const Hosted &list);
    static Hosted track(const QList<QWidget *> &widgets);
    Hosted m_navigation;
    Hosted m_titleContent;
    Hosted m_action;
    ViewNavigator *m_navigator = nullptr; // set while the navigator shows this view
};

} // namespace ui
