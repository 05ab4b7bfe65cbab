#pragma once
// The waiting room of a standard meeting: no action bar, one information
// label. It stays until the session asks for another screen.
#include "ui/View.h"

class QLabel;

namespace kv3::views {

class MeetingWaitForHost : public ui::View {
    Q_OBJECT
public:
    MeetingWaitForHost();
    QLabel *lbl_InfoMessage;
};

} // namespace kv3::views
