// STAND-IN: the least of what the start-up's neighbours do not offer yet. It
// goes as soon as the real one is there.
#pragma once

namespace standin {

// The proxy dialog arrives with the options dialogs.
void ShowNetworkSettings();

}  // namespace standin
