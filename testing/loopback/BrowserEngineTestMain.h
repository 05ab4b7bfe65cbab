#pragma once
// main() for a QtTest that runs the browser engine in the test process:
// the engine's sandbox off (it refuses to run as root inside it), no GPU,
// shared GL contexts, and the one address-checker report the engine's own
// code always triggers left out.
#include <QApplication>
#include <QtTest>

#define TELL_BROWSER_ENGINE_TEST_MAIN(TestClass)                                                              \
    extern "C" const char *__asan_default_options()                                                          \
    {                                                                                                        \
        /* The engine frees some objects through a base of another size. */                                 \
        return "new_delete_type_mismatch=0";                                                                 \
    }                                                                                                        \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                                         \
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");                                 \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        QApplication app(argc, argv);                                                                        \
        TestClass t;                                                                                         \
        return QTest::qExec(&t, argc, argv);                                                                 \
    }
