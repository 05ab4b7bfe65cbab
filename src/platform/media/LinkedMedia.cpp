// A program that links the media layer (tests, benchmarks) uses it directly
// instead of loading the media module: its link pulls this file in (the
// linker is told that tell_media_linked is needed) and the factory is
// installed before main.
#include "MediaModule.h"
#include "QtMediaFactory.h"

extern "C" {
int tell_media_linked = 1;
}

namespace {
const bool g_installed = [] {
    media::MediaModule::install(&media::QtMediaFactory::instance());
    return true;
}();
} // namespace
