/*
 * Creates one shared notifier on first use and returns it to every caller.
 */
#include "LineModeNotifier.h"

LineModeNotifier &LineModeNotifier::instance()
{
    static LineModeNotifier notifier;
    return notifier;
}
