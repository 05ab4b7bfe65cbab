#pragma once
// Registers the local realtime screen ("TranscriptLocal") and its connect
// form ("BrevaxLocalConnect", a screen of its own when pushed by name) with
// the application's ViewRegistry. The entry point calls it before the
// application object starts.
namespace realtime {
void registerScreens();
}
