#pragma once
// The font configuration, loaded before the first window asks for a font.
//
// Fontconfig's own start reads, besides the configuration, every template file of its configuration
// folder (conf.avail) to describe them to its listing tool: about as many files again, parsed as XML,
// of which the programs use nothing. This loads the configuration alone, as fontconfig would, and makes
// it the current one; the fonts found and the settings they are drawn with are the same.

// Call before the first font is made (before the application object is). Where the configuration
// cannot be loaded so (no configuration file, no cache folder named), nothing is done and fontconfig
// starts on its own at the first font, as before.
void loadFontConfiguration();
