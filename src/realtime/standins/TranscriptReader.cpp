// Stand-in for the saved-transcript reader until it lands: its data is the
// saved rows, the store id and the title.
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    StandInScreen::registerStandIn(QStringLiteral("TranscriptReader"));
    return true;
}();
} // namespace
