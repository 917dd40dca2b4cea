/*
 * Implements the MainWindowAccess readers and writers over the window's own fields. The setters
 * only store the value and neither redraw nor save it. The snapshot getters ask the motion state
 * for pane 1 (front) and pane 2 (rear).
 */
#include "player/mainwindow/DlgControl.h"

QString CDlgControl::GetSavePathHD() const
{
    return m_strSavePathHD;
}

void CDlgControl::SetSavePathHD(const QString& path)
{
    m_strSavePathHD = path;
}

QString CDlgControl::GetSavePathVGA() const
{
    return m_strSavePathVGA;
}

void CDlgControl::SetSavePathVGA(const QString& path)
{
    m_strSavePathVGA = path;
}

int CDlgControl::GetSetupFileSize() const
{
    return m_nSetupFileSize;
}

void CDlgControl::SetSetupFileSize(int bytes)
{
    m_nSetupFileSize = bytes;
}

int CDlgControl::GetSetupRecordSize() const
{
    return m_nSetupRecordSize;
}

void CDlgControl::SetSetupRecordSize(int bytes)
{
    m_nSetupRecordSize = bytes;
}

QString CDlgControl::GetSnapshotFront() const
{
    return m_motion.Snapshot(1);
}

QString CDlgControl::GetSnapshotRear() const
{
    return m_motion.Snapshot(2);
}
