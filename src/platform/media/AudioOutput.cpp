#include "AudioOutput.h"

namespace media {

AudioOutput::~AudioOutput() = default;

} // namespace media

// Beside the class's one out-of-line function (see VideoInput.cpp).
#include "moc_AudioOutput.cpp"
