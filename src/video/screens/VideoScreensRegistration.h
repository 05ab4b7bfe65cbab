#pragma once
// Registers the web video player ("WVP") and the desktop-share viewer
// ("kv3.views.VTL") with the navigator's registry.
namespace video {
void registerPlayerScreens();
}
