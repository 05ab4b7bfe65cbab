#pragma once
// Where the app's media objects come from: the media module
// (libtell_media_module.so, over Qt Multimedia and FFmpeg), loaded on the
// first call and found as the browser engine is (base::AppModule, the
// setting TELL_MEDIA_MODULE first). A program that links the media layer
// itself (tests, benchmarks) has it installed before main and loads nothing.
//
// The module takes the clock, the stream and these interfaces from the
// program that loads it, so a program using it exports them (the link option
// of tell_media_api does that).
#include <QString>

namespace media {

class MediaFactory;

class MediaModule {
public:
    // The factory; nullptr (and error() says why) when the module cannot be
    // loaded: the app then goes on without cameras, microphones and video.
    static MediaFactory *factory();
    // Uses `factory` instead of the module (the linked layer); nullptr goes
    // back to the module.
    static void install(MediaFactory *factory);
    // A factory is at hand: installed, or the module loaded.
    static bool isLoaded();
    static QString error();
};

} // namespace media
