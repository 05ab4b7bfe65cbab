#pragma once
// The standard meeting's in-meeting menu: the screens the meeting offers now
// (NavigationEntries), shown in a callout at the menu button of the screen
// that opened it. Choosing an entry pops the active screen and pushes the
// chosen one, or leaves the meeting, then closes the callout. While shown
// the list follows the meeting's chat and participant-list switches.
//
// A new menu and callout are made at each opening (open()); closing the
// callout ends both. Opened without a meeting, the menu offers nothing and,
// on the next turn, closes and pops the active screen.
#include "ui/Callout.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class FMSEndpoint;
class QListWidget;

namespace kv3::views {

class Navigation : public QWidget {
    Q_OBJECT
public:
    explicit Navigation(QWidget *parent = nullptr);
    ~Navigation() override;

    QListWidget *li_Nav;
    // The class name, without package, of the screen that opened the menu;
    // set before the menu is shown.
    QString currentViewName;

    // The entries shown, in row order.
    QStringList ac_NavPages() const { return m_pages; }
    // The callout that holds the menu; the menu closes it after a choice.
    void setCaller(ui::Callout *callout);
    ui::Callout *caller() const { return m_caller; }

    // Opens a new menu for the screen `currentViewName` in a new callout at
    // `anchor`, not modal; gives the callout.
    static ui::Callout *open(QWidget *anchor, const QString &currentViewName);

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void setUp();
    void build();
    void chosen(int row);
    void closeCaller();
    void stopListening();

    QStringList m_pages;
    QPointer<ui::Callout> m_caller;
    QPointer<FMSEndpoint> m_listening; // the endpoint heard while shown
    bool inited = false;
    bool m_building = false;
};

} // namespace kv3::views
