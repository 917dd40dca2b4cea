#pragma once
// Qt's own texts (the buttons and labels of its file and folder choosers, its standard buttons) in the
// program's UI language, from the translations the system's Qt installs.

#include "platform/StringTable.h"

// Loads and installs Qt's translations for the language; English needs none. Replaces what an earlier
// call installed. False when the system holds no translation for the language.
bool installQtTranslations(UiLanguage language);
