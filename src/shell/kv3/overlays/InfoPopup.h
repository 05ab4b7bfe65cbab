#pragma once
// A popup showing a notice or a success with one button that dismisses it; centred
// once over the screen stack's width and height. Usage: construct, open(activeView), then
// lbl_Message->setText(...).
#include "shell/PackagePopup.h"

namespace kv3::overlays {
using InfoPopup = PackagePopup<MessagePopup::Kind::Info, MessagePopup::ReferenceArea::ScreenStack>;
}
