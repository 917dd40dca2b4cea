#pragma once
// The player's icon (icon resource 124; resources/make-icon draws it).

#include <QtGui/QIcon>

QIcon ProgramIcon();
