/*
 * Returns the build-defined KCV_PROGRAM_VERSION text; the build fails when it is not defined.
 */
#include "platform/ProgramVersion.h"

#ifndef KCV_PROGRAM_VERSION
#error "KCV_PROGRAM_VERSION is set by platform/CMakeLists.txt"
#endif

QString programVersion()
{
    return QStringLiteral(KCV_PROGRAM_VERSION);
}
