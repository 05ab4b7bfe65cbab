#pragma once
// Screen classes by full class name, so that the navigator can make a screen
// from a name: pushes by name, and the restore of a saved stack across runs.
// Each subsystem registers its screens once at start (ViewRegistry::add).
#include <QHash>
#include <QString>
#include <functional>

namespace ui {

class View;

class ViewRegistry {
public:
    using Factory = std::function<View *()>;

    static ViewRegistry &instance();

    void add(const QString &className, Factory factory);
    bool contains(const QString &className) const { return m_factories.contains(className); }
    // A new view of that class, or null for a class nobody registered.
    View *create(const QString &className) const;

private:
    QHash<QString, Factory> m_factories;
};

// Registers class T (made with no arguments) under `className`.
template <typename T>
void registerView(const QString &className)
{
    ViewRegistry::instance().add(className, [] { return new T(); });
}

} // namespace ui
