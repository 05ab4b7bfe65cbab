/*
 * Registers the TranscriptReader view under its own class name.
 */
#include "ReaderScreens.h"

#include "TranscriptReader.h"
#include "ui/ViewRegistry.h"

namespace transcript {
void registerReaderScreen()
{
    ui::registerView<TranscriptReader>(TranscriptReader::CLASS_NAME);
}
} // namespace transcript
