#pragma once
// A web-service result handler that runs only while its owner lives: a form
// or joiner may be gone (its screen popped, its attempt ended) before the
// answer of a call it sent arrives.
#include "shell/webservice/AMFRemote.h"

#include <QPointer>
#include <utility>

namespace entry {

template <class Owner, class Fn>
AMFRemote::ResultHandler guarded(Owner *owner, Fn fn)
{
    return [alive = QPointer<Owner>(owner), fn = std::move(fn)](const AMFResultEvent &e) {
        if (alive)
            fn(e);
    };
}

} // namespace entry
