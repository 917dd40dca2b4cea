/*
 * Manages the motion edit's temporary snapshot folder, whose files last as long as the held
 * QTemporaryDir does, and the edit's busy latch.
 */
#include "player/mainwindow/MotionEdit.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

void MotionEdit::MakeSnapshotFolder()
{
    auto dir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kcv-motion-XXXXXX"));
    // A folder that cannot be made leaves every path empty, none of them half-set.
    if (!dir->isValid()) {
        RemoveSnapshotFolder();
        return;
    }
    m_pSnapshotDir = dir;
    m_strSnapshotFolder = dir->path() + QLatin1Char('/');
    m_strSnapshotFront = m_strSnapshotFolder + QStringLiteral("Image1.bmp");
    m_strSnapshotRear = m_strSnapshotFolder + QStringLiteral("Image2.bmp");
}

void MotionEdit::RemoveSnapshotFolder()
{
    m_pSnapshotDir.reset();
    m_strSnapshotFolder.clear();
    m_strSnapshotFront.clear();
    m_strSnapshotRear.clear();
}

void MotionEdit::SetBusy(BOOL busy, double since)
{
    m_bBusy = busy;
    if (busy)
        m_dBusySince = since;
}

void MotionEdit::ReleaseBusyAfter(double nowSeconds)
{
    // The wait must be strictly more than three seconds: busy since 10, a call at 13 keeps the
    // latch and a call at 14 clears it.
    if (m_bBusy && nowSeconds - m_dBusySince > 3)
        m_bBusy = FALSE;
}
