#pragma once
// The stack of screens under one action bar. Only the active (top) screen
// exists as a widget; the entries below it are kept as class name and data and
// are made again when they come back on top (see View). Changes are
// synchronous; a view that leaves the stack is deleted later, so a view may
// pop itself from its own handler.
#include "amf/AmfValue.h"
#include "ui/View.h"
#include "ui/ViewRegistry.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QStackedLayout;

namespace ui {

class ActionBar;


struct ViewEntry {
    QString className;
    amf::Value data;
};

class ViewNavigator : public QWidget {
    Q_OBJECT
public:
    using Factory = ViewRegistry::Factory;

    explicit ViewNavigator(QWidget *parent = nullptr);
    ~ViewNavigator() override;

    ActionBar *actionBar() const { return m_bar; }
    // The area the screens fill (below the action bar).
    QWidget *contentArea() const { return m_content; }

    // The first screen: pushed by pushFirstView() and popToFirstView() when
    // the stack is empty.
    void setFirstView(const QString &className, const amf::Value &data = {});
    QString firstView() const { return m_first.className; }
    amf::Value firstViewData() const { return m_first.data; }

    // Push a screen by registered class name; null (and nothing changes) when
    // the class is not registered.
    View *pushView(const QString &className, const amf::Value &data = {});
    // Push a screen made by `factory`; its class name comes from the view.
    View *pushView(const Factory &factory, const amf::Value &data = {});
    void popView();
    void popAll();
    void popToFirstView();
    View *pushFirstView();

    View *activeView() const { return m_active; }
    // Class name of the active screen without package ("" when empty).
    QString activeViewName() const;
    bool activeViewIs(const QString &localName) const { return activeViewName() == localName; }
    int length() const { return int(m_stack.size()); }

    // Every entry bottom first, the active one with its current data.
    QList<ViewEntry> entries() const;
    // Replaces the stack with `entries` (bottom first); entries whose class is
    // not registered are dropped and named in the result.
    QStringList restore(const QList<ViewEntry> &entries);

signals:
    void activeViewChanged(ui::View *view); // null when the stack became empty
    void stackChanged();

private:
    struct Entry {
        QString className;
        Factory factory; // empty: made through the registry
        amf::Value data;
    };
    View *make(const Entry &e);
    void leaveActive();
    View *showTop();
    void hostChrome(View *view);

    ActionBar *m_bar;
    QWidget *m_content;
    QStackedLayout *m_layout;
    QList<Entry> m_stack;
    QPointer<View> m_active;
    ViewEntry m_first;
};

} // namespace ui
