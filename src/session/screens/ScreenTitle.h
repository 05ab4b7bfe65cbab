#pragma once
// The title label of a standard-meeting screen in the action bar's text
// colour, while the account skin gives the screens a colour of their own.
class QLabel;

namespace kv3::views {

void colourTitleFromSkin(QLabel *title);

} // namespace kv3::views
