// Where the chat panel reads the endpoint's histories.
#include "ChatWin.h"

#include "session/FMSEndpoint.h"

namespace brevaxis::views {

ChatWin::History ChatWin::endpointHistory(FMSEndpoint *endpoint)
{
    Q_UNUSED(endpoint);
    // The endpoint keeps no chat history yet: the panel shows the lines that
    // arrive while it is open.
    return {};
}

} // namespace brevaxis::views
