#pragma once
namespace exhibits {
// Registers the live exhibit panel ("com.brevaxis.components.Exhibits").
void registerLiveScreens();
}
