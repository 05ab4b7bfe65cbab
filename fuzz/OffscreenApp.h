#pragma once
// The one GUI application a fuzz target that draws or reads pictures needs,
// made once, offscreen.
#include <QGuiApplication>

inline void makeOffscreenApp(const char *name)
{
    static int argc = 3;
    static char platform[] = "-platform", offscreen[] = "offscreen";
    static char *argv[] = {const_cast<char *>(name), platform, offscreen, nullptr};
    static QGuiApplication app(argc, argv);
}

// Fontconfig keeps its caches to the end of the process; they are not ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
