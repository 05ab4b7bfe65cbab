#pragma once
// The screen that stands in for a screen of a subsystem not built yet: it is
// registered under the real class name, shows that name, a line of details
// and the data it was given, and writes one "stand-in shown" line to the log
// so that a run of the app can be followed. Stand-ins live in one marked
// "standins" folder per owning subsystem and are deleted with it.
#include "ui/View.h"

#include <functional>

class QLabel;

class StandInScreen : public ui::View {
    Q_OBJECT
public:
    using Details = std::function<QString()>;
    StandInScreen(const QString &className, Details details = {});

    QLabel *lbl_Name;
    QLabel *lbl_Details;

    // Registers a stand-in under `className` unless a real screen has it.
    static void registerStandIn(const QString &className, Details details = {});

    // Makes the screen registered under `className` with `data`, for a
    // pop-over rather than the navigator; a stand-in shows its data at once.
    static ui::View *createWithData(const QString &className, const amf::Value &data);

protected:
    void viewAdded() override;
    // Shows the details and the data again (a stand-in whose state changed).
    void showData();

private:

    Details m_details;
};
