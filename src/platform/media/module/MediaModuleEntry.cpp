// The media module's one entry point: the layer's factory.
#include "media/QtMediaFactory.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT media::MediaFactory *tell_make_media_factory()
{
    return &media::QtMediaFactory::instance();
}
