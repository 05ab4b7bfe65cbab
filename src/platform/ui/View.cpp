/*
 * Keeps a screen's title, bar content and life-cycle state, and announces changes to them. Each
 * notify method updates its flag first, then calls the virtual hook, then emits the signal, so the
 * hook and the listeners already see the new state.
 */
#include "View.h"

#include "ClassName.h"
#include "ViewNavigator.h"

namespace ui {

View::View(const QString &className, QWidget *parent) : QWidget(parent), m_className(className) {}

View::~View()
{
    // Bar content that the action bar hosted belongs to the view.
    for (auto *list : {&m_navigation, &m_titleContent, &m_action}) {
        for (const QPointer<QWidget> &w : *list) {
            // Widgets that are still children go with the QWidget destructor; those reparented
            // elsewhere must be deleted here. One already destroyed reads as null and is skipped.
            if (w && w->parent() != this)
                delete w.data();
        }
    }
}

QList<QWidget *> View::live(const Hosted &list)
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : list) {
        if (w)
            out.append(w);
    }
    return out;
}

View::Hosted View::track(const QList<QWidget *> &widgets)
{
    Hosted out;
    for (QWidget *w : widgets)
        out.append(w);
    return out;
}

QString View::localName() const
{
    return classNameWithoutPackage(m_className);
}

void View::setTitle(const QString &title)
{
    m_title = title;
    emit chromeChanged();
}

void View::setActionBarVisible(bool visible)
{
    m_actionBarVisible = visible;
    emit chromeChanged();
}

void View::setNavigationContent(QList<QWidget *> widgets)
{
    // Replacing the list only stops tracking the former widgets; it does not delete them.
    m_navigation = track(widgets);
    emit chromeChanged();
}

void View::setTitleContent(QList<QWidget *> widgets)
{
    m_titleContent = track(widgets);
    emit chromeChanged();
}

void View::setActionContent(QList<QWidget *> widgets)
{
    m_action = track(widgets);
    emit chromeChanged();
}

void View::notifyAdded()
{
    m_inDisplay = true;
    viewAdded();
    emit added();
}

void View::notifyActivated()
{
    m_active = true;
    viewActivated();
    emit activated();
}

void View::notifyDeactivated()
{
    // A second call, or one without a prior activation, does nothing, so the hook and signal run
    // once per activation.
    if (!m_active)
        return;
    m_active = false;
    viewDeactivated();
    emit deactivated();
}

void View::notifyRemoved()
{
    if (!m_inDisplay)
        return;
    m_inDisplay = false;
    viewRemoved();
    emit removed();
}

} // namespace ui
