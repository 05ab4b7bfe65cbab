#pragma once
// The screen that stands in for a screen of a subsystem not built yet: it is
// registered under the real class name and shows one plain sentence ("Exhibit
// browser is not available in this version.") with Back, which leaves it (the
// pop-over it is in, else its screen stack). Its details and the data it was
// given are kept in lbl_Details, never shown, and written in one "stand-in
// shown" line to the log so that a run of the app can be followed. Stand-ins
// live in one marked "standins" folder per owning subsystem and are deleted
// with it.
#include "ui/View.h"

#include <functional>

class QLabel;
class QPushButton;

class StandInScreen : public ui::View {
    Q_OBJECT
public:
    using Details = std::function<QString()>;
    // `what`: the screen's name as a person reads it ("The dashboard"); by
    // default made from the class name.
    StandInScreen(const QString &className, Details details = {}, const QString &what = {});

    QLabel *lbl_Name;     // the class name, kept for the log and tests (hidden)
    QLabel *lbl_Details;  // the details and the data (hidden)
    QLabel *lbl_Missing;  // what a person reads
    QPushButton *btn_Back;

    // "<what> is not available in this version."; without `what`,
    // "Exhibit browser is not available in this version." for "ExhibitBrowser".
    static QString missingText(const QString &className, const QString &what = {});
    // Leaves the stand-in: closes the pop-over it is in, else goes back in its stack.
    void back();

    // Registers a stand-in under `className` unless a real screen has it.
    static void registerStandIn(const QString &className, Details details = {}, const QString &what = {});

    // Makes the screen registered under `className` with `data`, for a
    // pop-over rather than the navigator; a stand-in shows its data at once.
    static ui::View *createWithData(const QString &className, const amf::Value &data);

protected:
    void viewAdded() override;
    void viewActivated() override;
    void keyPressEvent(QKeyEvent *e) override;
    // Shows the details and the data again (a stand-in whose state changed).
    void showData();

private:

    Details m_details;
};
