#pragma once
// For the start-up benchmark: when TELL_STARTUP_REPORT holds the moment the
// process was started (CLOCK_MONOTONIC nanoseconds, as the benchmark read it
// just before starting it), the first paint of a top-level window prints
//   first-screen ms=<since that moment> rss-kb=<resident> peak-kb=<peak>
//                installed-ms=<when install() was called, since that moment>
// on standard error and ends the program. Without the variable it does
// nothing. The app and the bare window it is compared with both use it.
//
// mark(what): with TELL_STARTUP_TRACE set as well, prints
//   startup-mark ms=<since that moment> <what>
// so that the steps between start and first screen can be timed.
class QObject;

namespace ui {

class StartupReport {
public:
    static void install();
    static void mark(const char *what);
};

} // namespace ui
