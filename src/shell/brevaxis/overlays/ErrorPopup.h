#pragma once
// A popup showing one failure message with one button that dismisses it; centred
// once over the application's screen rectangle. Usage: construct, open(activeView), then
// lbl_Message->setText(...).
#include "shell/PackagePopup.h"

namespace brevaxis::overlays {
using ErrorPopup = PackagePopup<MessagePopup::Kind::Error, MessagePopup::ReferenceArea::ApplicationScreen>;
}
