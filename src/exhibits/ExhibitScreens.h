#pragma once
// Registers the exhibit screens: the exhibit browser (also made for the
// deposition's exhibits pop-over) and the saved-exhibit viewer.
namespace exhibits {
void registerScreens();
}
