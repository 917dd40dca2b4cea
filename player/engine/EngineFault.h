#pragma once
// Why the media engine could not be made. Without it nothing plays, and a user who is only shown black
// panes cannot know that a package is missing: the window tells him once which part is missing and
// which Debian packages bring it, and gives the same reason where a command needs the engine.

#include <QtCore/QString>
#include <QtCore/QStringList>

enum EngineFaultKind {
    ENGINE_FAULT_NONE,
    // The library could not be loaded (missing, unreadable, not a library).
    ENGINE_FAULT_LIBRARY,
    // The library was loaded but lacks a function the player calls: another version.
    ENGINE_FAULT_FUNCTIONS,
    // The engine refused to start and its plugin folder lacks the plugins every recording needs.
    ENGINE_FAULT_PLUGINS,
    // The engine refused to start, or to make its players, for another reason.
    ENGINE_FAULT_START,
};

struct EngineFault {
    EngineFaultKind kind = ENGINE_FAULT_NONE;
    // The library's name or path, the missing function, or the plugin folder.
    QString part;
    // The loader's or the engine's own words; may be empty (the engine gives none for missing plugins).
    QString detail;
};

// The Debian packages that bring what the fault says is missing (the names scripts/install-deps uses).
QStringList engineFaultPackages(EngineFaultKind kind);
// The box's text in the UI language: what is missing, and how to install it; empty for no fault. The
// detail is part of it only for ENGINE_FAULT_START, where nothing else names the cause.
QString engineFaultText(const EngineFault& fault);
