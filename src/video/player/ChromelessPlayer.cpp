/*
 * Decides which player a container gets: that of an installed factory, else the web view's;
 * setting an empty factory brings back the default.
 */
#include "ChromelessPlayer.h"

#include "WebChromelessPlayer.h"

namespace {
ChromelessPlayer::Factory &installed()
{
    static ChromelessPlayer::Factory f;
    return f;
}
} // namespace

ChromelessPlayer *ChromelessPlayer::create(QWidget *container)
{
    if (installed())
        return installed()(container);
    return new WebChromelessPlayer(container);
}

void ChromelessPlayer::setFactory(Factory factory)
{
    installed() = std::move(factory);
}
