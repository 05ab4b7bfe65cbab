/*
 * Finds the one factory that the app's media objects come from and remembers it for the life of
 * the process. All calls share one State: an installed factory wins, then one loaded earlier, and
 * only then is the module looked up, once. A failed lookup leaves its reason in State for error()
 * to report.
 */
#include "MediaModule.h"

#include "MediaFactory.h"
#include "base/AppModule.h"

#include <QDebug>

namespace media {

namespace {

struct State {
    MediaFactory *installed = nullptr;
    MediaFactory *loaded = nullptr;
    bool tried = false;
    QString error;
};

State &state()
{
    static State s;
    return s;
}

using FactoryMaker = MediaFactory *(*)();

MediaFactory *loadModule(State &s)
{
    // Set before the lookup, so that a failure counts as a try too: later calls to factory()
    // return nullptr at once and the error text stays.
    s.tried = true;
#ifdef TELL_MEDIA_MODULE_PATH
    const base::AppModule module{"TELL_MEDIA_MODULE", QStringLiteral(TELL_MEDIA_MODULE_NAME),
                                 QStringLiteral(TELL_MEDIA_INSTALL_DIR), QStringLiteral(TELL_MEDIA_MODULE_PATH)};
#else
    const base::AppModule module{"TELL_MEDIA_MODULE", QString(), QString(), QString()};
#endif
    auto make = reinterpret_cast<FactoryMaker>(module.resolve("tell_make_media_factory", &s.error));
    if (make)
        s.loaded = make();
    if (!s.loaded) {
        if (s.error.isEmpty())
            s.error = QStringLiteral("the media module made no factory");
        qWarning().noquote() << "media: module not loaded:" << s.error;
    }
    return s.loaded;
}

} // namespace

MediaFactory *MediaModule::factory()
{
    State &s = state();
    if (s.installed)
        return s.installed;
    if (s.loaded || s.tried)
        return s.loaded;
    return loadModule(s);
}

void MediaModule::install(MediaFactory *factory)
{
    // A module loaded earlier stays in `loaded`, so install(nullptr) brings it back without a
    // second load.
    state().installed = factory;
}

bool MediaModule::isLoaded()
{
    return state().installed || state().loaded;
}

QString MediaModule::error()
{
    return state().error;
}

} // namespace media
