#include "VideoInput.h"

namespace media {

VideoInput::~VideoInput() = default;

} // namespace media

// The meta-object beside the class's one out-of-line function, so that any
// program using the class holds both (the media module relies on them).
#include "moc_VideoInput.cpp"
