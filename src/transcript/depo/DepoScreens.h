#pragma once
// Registers the deposition screen and its panes' screens by class name.
namespace transcript {
void registerDepositionScreens();
}
