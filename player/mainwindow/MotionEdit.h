#pragma once
// The motion-area edit of the main window: whether the editors stand in the panes' place, the masks
// the command read and writes back, the private folder that holds the edit's snapshots, and the
// command's busy latch. The window's commands ask it whether an edit runs (most of them refuse
// then); only the motion-area command and its snapshot tick change it.

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <memory>

class QTemporaryDir;

// The reading of the busy latch's start: whole seconds of a steady clock in milliseconds.
inline double MotionBusySeconds(qint64 clockMs)
{
    return double(clockMs / 1000);
}

class MotionEdit {
public:
    BOOL IsEditing() const { return m_bMotionEdit; }
    void SetEditing(BOOL editing) { m_bMotionEdit = editing; }

    // The mask of a channel (1 front, 2 rear) as read from, and written to, the settings record.
    quint64 Mask(int channel) const { return channel == 1 ? m_nMotionMaskFront : m_nMotionMaskRear; }
    void SetMask(int channel, quint64 mask)
    {
        (channel == 1 ? m_nMotionMaskFront : m_nMotionMaskRear) = mask;
    }

    // The snapshots go to a folder of their own, never beside the recordings: a card may be
    // read-only, and files named like the snapshots there belong to the user. Made on entering the
    // edit (mode 0700), removed with its files on leaving; empty when none could be made.
    void MakeSnapshotFolder();
    void RemoveSnapshotFolder();
    // A folder the caller made and removes itself.
    void UseSnapshotFolder(const QString& folder) { m_strSnapshotFolder = folder; }
    QString SnapshotFolder() const { return m_strSnapshotFolder; }
    // The bitmap of a channel's snapshot, which the editors and the settings dialogs read.
    QString Snapshot(int channel) const { return channel == 1 ? m_strSnapshotFront : m_strSnapshotRear; }
    void SetSnapshot(int channel, const QString& path)
    {
        (channel == 1 ? m_strSnapshotFront : m_strSnapshotRear) = path;
    }

    // The command's latch: set when a press is accepted, let go once it is more than three seconds
    // old. The start is in whole seconds of the services' steady clock (MotionBusySeconds), never
    // process time, which would stretch the three seconds into minutes.
    BOOL IsBusy() const { return m_bBusy; }
    double BusySince() const { return m_dBusySince; }
    void SetBusy(BOOL busy, double since = 0);
    void ReleaseBusyAfter(double nowSeconds);

private:
    BOOL m_bMotionEdit = FALSE;
    quint64 m_nMotionMaskFront = 0;
    quint64 m_nMotionMaskRear = 0;
    QString m_strSnapshotFront;
    QString m_strSnapshotRear;
    QString m_strSnapshotFolder;
    std::shared_ptr<QTemporaryDir> m_pSnapshotDir;
    BOOL m_bBusy = FALSE;
    double m_dBusySince = 0;
};
