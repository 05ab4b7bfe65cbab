#include "Video.h"

namespace media {

Video::~Video() = default;

} // namespace media

// Beside the class's one out-of-line function (see VideoInput.cpp).
#include "moc_Video.cpp"
