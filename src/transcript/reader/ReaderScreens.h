#pragma once
// Registers the saved-transcript reader ("TranscriptReader") with the
// application's ViewRegistry; the entry point calls it before the
// application object starts.
namespace transcript {
void registerReaderScreen();
}
