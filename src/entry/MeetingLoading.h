#pragma once
// The lookup screen of a standard meeting, pushed with {domain, meeting}: no
// action bar, a busy indicator and an information label while it searches
// the data server; then the join form for one meeting found, the meeting list
// for several, or, for none, the first screen with "No meetings were found.".
// A fault shows its text (the network text for a failed connection) and the
// screen stays.
//
// It searches once: it notes the search in its data, and when it is made
// again (the user went back from what it opened) it goes back further
// instead of opening the same result again.
#include "ui/View.h"

class QLabel;

namespace ui {
class BusyIndicator;
}

namespace entry {

class MeetingLookup;

class MeetingLoading : public ui::View {
    Q_OBJECT
public:
    static constexpr const char *kJoinView = "MeetingJoin";
    static constexpr const char *kListView = "MeetingList";

    MeetingLoading();

    ui::BusyIndicator *busy;
    QLabel *lbl_Info;

protected:
    void viewAdded() override;

private:
    void leadOn(const QString &view, const amf::Value &data);
    void leave(bool nothingFound);

    MeetingLookup *m_lookup = nullptr;
};

} // namespace entry
