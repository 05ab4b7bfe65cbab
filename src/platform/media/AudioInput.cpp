#include "AudioInput.h"

namespace media {

AudioInput::~AudioInput() = default;

} // namespace media

// Beside the class's one out-of-line function (see VideoInput.cpp).
#include "moc_AudioInput.cpp"
