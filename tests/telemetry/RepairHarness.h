#pragma once
// Runs the AVI repair the way the player calls it and checks what must hold for every run:
// the source is unchanged and nothing but the target appears in the folder.

#include "platform/WinTypes.h"
#include "support/AviCheck.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>
#include <vector>

struct RepairOutcome {
    BOOL result = FALSE;
    bool targetExists = false;
    QByteArray output;
    kcvtest::AviReport report;
    int pumpCalls = 0;
};

// The structural checker's findings on the target, printable by the test framework.
std::vector<std::string> errorsOf(const RepairOutcome& outcome);

// Repairs sourcePath into targetPath (options 1, 1, 0, 1).
RepairOutcome runRepair(const QString& sourcePath, const QString& targetPath);
// Writes bytes into a fresh folder and repairs them.
RepairOutcome runRepair(const QByteArray& source);
