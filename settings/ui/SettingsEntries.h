#pragma once
// The two dialogs of the Setting command, each run modally over the main window.

#include <QtCore/QString>

class QWidget;

// Runs the create-settings dialog for a card root. 1 when a settings file was written (the open
// model, the settings paths and the main window's two sizes then describe it), 2 otherwise.
int RunCreateSetupDialog(const QString& root, QWidget* parent = nullptr);

// Runs the settings dialog for the open model. 1 after OK or Init wrote the file, 2 after Cancel,
// -1 when it could not open (no model, the file not openable); nothing is shown then.
int RunSettingsDialog(QWidget* parent = nullptr);
