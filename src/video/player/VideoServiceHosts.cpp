/*
 * Builds the process-wide host settings on first use and keeps them.
 */
#include "VideoServiceHosts.h"

VideoServiceHosts &VideoServiceHosts::current()
{
    static VideoServiceHosts hosts;
    return hosts;
}
