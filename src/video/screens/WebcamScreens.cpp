#include "WebcamScreens.h"

#include "TranscriptWebcams.h"
#include "Webcams.h"
#include "ui/ViewRegistry.h"
#include "video/overlays/CamControls.h"
#include "video/overlays/MicControls.h"
#include "video/overlays/depo/CamControls.h"
#include "video/overlays/depo/MicControls.h"

namespace video {

// Literal names: this may run while the program loads, before the classes'
// own name constants are made.
void registerWebcamScreens()
{
    ui::registerView<Webcams>(QStringLiteral("Webcams"));
    ui::registerView<TranscriptWebcams>(QStringLiteral("TranscriptWebcams"));
    ui::registerView<kv3::overlays::CamControls>(QStringLiteral("kv3.overlays.CamControls"));
    ui::registerView<kv3::overlays::MicControls>(QStringLiteral("kv3.overlays.MicControls"));
    ui::registerView<brevaxis::overlays::CamControls>(QStringLiteral("com.brevaxis.overlays.CamControls"));
    ui::registerView<brevaxis::overlays::MicControls>(QStringLiteral("com.brevaxis.overlays.MicControls"));
}

} // namespace video
