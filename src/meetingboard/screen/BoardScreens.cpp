/*
 * Loops over two names and registers the same view class under each of them.
 */
#include "BoardScreens.h"

#include "WhiteboardView.h"
#include "ui/ViewRegistry.h"

namespace meetingboard {

void registerScreens()
{
    for (const char *name : {kv3::views::WhiteboardView::CLASS_NAME, "WhiteboardView"})
        ui::registerView<kv3::views::WhiteboardView>(QString::fromLatin1(name));
}

} // namespace meetingboard
