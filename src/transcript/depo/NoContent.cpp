/*
 * Builds a bare view: no action bar, only a filled background.
 */
#include "NoContent.h"

NoContent::NoContent() : ui::View(CLASS_NAME)
{
    setActionBarVisible(false);
    setAutoFillBackground(true);
}
