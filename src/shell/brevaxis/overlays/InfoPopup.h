#pragma once
// A popup showing a notice or a success with one button that dismisses it; centred
// once over the application's screen rectangle. Usage: construct, open(activeView), then
// lbl_Message->setText(...).
#include "shell/PackagePopup.h"

namespace brevaxis::overlays {
using InfoPopup = PackagePopup<MessagePopup::Kind::Info, MessagePopup::ReferenceArea::ApplicationScreen>;
}
