#pragma once
// A popup showing one failure message with one button that dismisses it; centred
// once over the screen stack's width and height. Usage: construct, open(activeView), then
// lbl_Message->setText(...).
#include "shell/PackagePopup.h"

namespace kv3::overlays {
using ErrorPopup = PackagePopup<MessagePopup::Kind::Error, MessagePopup::ReferenceArea::ScreenStack>;
}
