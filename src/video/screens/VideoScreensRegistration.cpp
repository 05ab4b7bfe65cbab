/*
 * Pairs two screen classes with their own CLASS_NAME strings, so that key and class stay together.
 */
#include "VideoScreensRegistration.h"

#include "VTL.h"
#include "WVP.h"
#include "ui/ViewRegistry.h"

namespace video {

void registerPlayerScreens()
{
    ui::registerView<WVP>(QString::fromLatin1(WVP::CLASS_NAME));
    ui::registerView<kv3::views::VTL>(QString::fromLatin1(kv3::views::VTL::CLASS_NAME));
}

} // namespace video
