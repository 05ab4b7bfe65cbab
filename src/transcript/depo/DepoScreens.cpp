/*
 * Ties three screen classes to their own CLASS_NAME strings in the view registry, so a lookup by
 * name can find them afterwards.
 */
#include "DepoScreens.h"

#include "NoContent.h"
#include "TranscriptHorizontal.h"
#include "TranscriptSteno.h"
#include "ui/ViewRegistry.h"

namespace transcript {
void registerDepositionScreens()
{
    ui::registerView<brevaxis::views::TranscriptHorizontal>(brevaxis::views::TranscriptHorizontal::CLASS_NAME);
    ui::registerView<TranscriptSteno>(TranscriptSteno::CLASS_NAME);
    ui::registerView<NoContent>(NoContent::CLASS_NAME);
}
} // namespace transcript
