#pragma once
// Creating a settings file from a model's factory defaults: the model buttons of the create-settings
// dialog and what a press does, without the dialog.

#include "settings/SetupFile.h"

#include <QtCore/QByteArray>

class CStructSetup;

struct CreateSetupButton {
    UINT id;
    int modelCode;     // the file written is the model's settings file, of the model table's size
    const char* type;  // the registry value "Type"
};

// The button of a control id, or null for an id that is no model button (OK among them).
const CreateSetupButton* FindCreateSetupButton(UINT buttonId);

// The file a model button writes, from the store's defaults: the chosen 101 entry, always the
// country-82 102 default, the two 301 variants, the first 129 bytes of 302, the serialized 304
// default, and for the QHD button the 306 default with model byte 81. Empty for other ids.
QByteArray CreateSetupBytes(const CStructSetup& store, UINT buttonId);

// Writes the button's file into root's Setup folder (created when missing; an existing folder or
// file is reused whatever its case, and an existing file is replaced). Then stores "Type" and hands
// the model and root to identification (TakeCreatedSetup: g_ModelCode, g_IsQhdModel for the QHD
// button, g_DvrSetupPath and g_SetupPath). On failure
// nothing but the folder changes and errorText says why; for an id without a model nothing happens.
// result.bytes is the size written, from which the dialog sets the main window's two sizes.
SetupFileResult CreateSetupFile(const QString& root, UINT buttonId);
