/*
 * Keeps a stack of screen descriptions and builds a widget for the top one alone. pushView and
 * popView follow the same path: leaveActive saves the shown view's data into its entry and takes
 * the widget down, m_stack is changed, and showTop builds the new top, fills the action bar from
 * it and emits the change signals. leaveActive must run before the stack is altered, because it
 * writes into the last entry. m_active is a guarded pointer that is null while no view is shown.
 */
#include "ViewNavigator.h"

#include "ActionBar.h"
#include "ClassName.h"
#include "View.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui {

ViewNavigator::ViewNavigator(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new ActionBar(this);
    outer->addWidget(m_bar);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("viewContent"));
    m_layout = new QStackedLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content, 1);
}

ViewNavigator::~ViewNavigator()
{
    if (m_active) {
        m_active->notifyDeactivated();
        m_active->notifyRemoved();
    }
}

void ViewNavigator::setFirstView(const QString &className, const amf::Value &data)
{
    m_first = {className, data};
}

View *ViewNavigator::make(const Entry &e)
{
    View *v = e.factory ? e.factory() : ViewRegistry::instance().create(e.className);
    if (v)
        v->setData(e.data);
    return v;
}

void ViewNavigator::leaveActive()
{
    View *old = m_active;
    if (!old)
        return;
    old->notifyDeactivated();
    // The names match for the entry that showTop built, since it stores the view's own name there,
    // so a rebuilt view gets this data back.
    if (!m_stack.isEmpty() && m_stack.last().className == old->className())
        m_stack.last().data = old->data(); // keep what the view wrote into its data
    m_bar->setNavigationContent({});
    m_bar->setTitleContent({});
    m_bar->setActionContent({});
    // Must come before notifyRemoved: m_active still points at the old view, so a chromeChanged
    // from its removal handler would otherwise refill the bar.
    disconnect(old, &View::chromeChanged, this, nullptr);
    old->notifyRemoved();
    m_layout->removeWidget(old);
    old->hide();
    old->setParent(nullptr);
    old->m_navigator = nullptr;
    m_active = nullptr;
    old->deleteLater();
}

View *ViewNavigator::showTop()
{
    while (!m_stack.isEmpty()) {
        View *v = make(m_stack.last());
        if (!v) {
            m_stack.removeLast(); // its class is gone: drop the entry
            continue;
        }
        // A factory push has an empty name until here; leaveActive needs the real one to match the
        // entry.
        m_stack.last().className = v->className();
        v->m_navigator = this;
        m_layout->addWidget(v);
        m_layout->setCurrentWidget(v);
        m_active = v;
        hostChrome(v);
        connect(v, &View::chromeChanged, this, [this, v] {
            if (m_active == v)
                hostChrome(v);
        });
        v->show();
        v->notifyAdded();
        // notifyAdded may itself push or pop; then another view is active, and this one must not
        // be told that it is.
        if (m_active == v)
            v->notifyActivated();
        break;
    }
    emit activeViewChanged(m_active);
    emit stackChanged();
    return m_active;
}

void ViewNavigator::hostChrome(View *view)
{
    m_bar->setVisible(view->actionBarVisible());
    m_bar->setTitle(view->title());
    m_bar->setNavigationContent(view->navigationContent());
    m_bar->setTitleContent(view->titleContent());
    m_bar->setActionContent(view->actionContent());
}

View *ViewNavigator::pushView(const QString &className, const amf::Value &data)
{
    if (!ViewRegistry::instance().contains(className))
        return nullptr;
    leaveActive();
    m_stack.append({className, {}, data});
    return showTop();
}

View *ViewNavigator::pushView(const Factory &factory, const amf::Value &data)
{
    if (!factory)
        return nullptr;
    leaveActive();
    m_stack.append({QString(), factory, data});
    return showTop();
}

void ViewNavigator::popView()
{
    if (m_stack.isEmpty())
        return;
    leaveActive();
    m_stack.removeLast();
    showTop();
}

void ViewNavigator::popAll()
{
    leaveActive();
    m_stack.clear();
    // leaveActive empties the bar's content but not its title, and with no showTop to follow, the
    // title and both signals are handled here.
    m_bar->setTitle(QString());
    emit activeViewChanged(nullptr);
    emit stackChanged();
}

void ViewNavigator::popToFirstView()
{
    // A single entry already on show is left untouched; an empty stack goes on to pushFirstView
    // below.
    if (m_stack.size() <= 1 && m_active)
        return;
    leaveActive();
    while (m_stack.size() > 1)
        m_stack.removeLast();
    if (m_stack.isEmpty()) {
        pushFirstView();
        return;
    }
    showTop();
}

View *ViewNavigator::pushFirstView()
{
    if (m_first.className.isEmpty())
        return nullptr;
    return pushView(m_first.className, m_first.data);
}

QString ViewNavigator::activeViewName() const
{
    return m_active ? m_active->localName() : QString();
}

QList<ViewEntry> ViewNavigator::entries() const
{
    QList<ViewEntry> out;
    out.reserve(m_stack.size());
    for (const Entry &e : m_stack)
        out.append({e.className, e.data});
    // The stored copy is brought up to date when the view leaves, so the live data replaces it in
    // the result.
    if (m_active && !out.isEmpty())
        out.last().data = m_active->data();
    return out;
}

QStringList ViewNavigator::restore(const QList<ViewEntry> &entries)
{
    leaveActive();
    m_stack.clear();
    QStringList dropped;
    for (const ViewEntry &e : entries) {
        if (ViewRegistry::instance().contains(e.className))
            m_stack.append({e.className, {}, e.data});
        else
            dropped.append(e.className);
    }
    showTop();
    return dropped;
}

} // namespace ui
