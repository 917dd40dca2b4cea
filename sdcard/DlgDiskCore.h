#pragma once
// The SD card dialog without its window: the card list, Format (backup to the desktop, the format
// itself on one exclusive open, restore, the answer 616 or 617) and SD Check (error and speed test,
// answers 621 to 626). Every card is reached through the card access; only volumes the removable
// device guard accepts are written, and a refusal leaves the card and the copies as they were.

#include "platform/CardAccess.h"
#include "platform/WinTypes.h"
#include "sdcard/DlgDiskView.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One row of the card list.
struct CardRow {
    QString name;    // "LABEL (mount root)", or for a volume without a mount "LABEL (device node)"
    QString root;    // mount root ending in '/'; empty for a volume without a mount (Format only)
    QString device;  // kernel name of its block device ("sdb1"); empty when unknown
    ULONGLONG total = 0;
    ULONGLONG used = 0;
    ULONGLONG free = 0;
    bool mounted() const { return !root.isEmpty(); }
    // Columns 1 to 3 as the list shows them (empty without a mount).
    QStringList sizeTexts() const;
};

class DlgDiskCore {
public:
    DlgDiskCore(IDlgDiskView* view, CardAccess* access);

    // On entry the current source root; the root of the chosen card once it is accepted.
    QString m_root;
    // The model of the device open in the main window.
    int m_modelCode = 0;
    DWORD m_recordFileSizes[2] = {52428800, 0};
    // Where the backups go; the user's desktop folder unless a test says otherwise.
    QString m_desktop;

    // Reads the card list again; the row to preselect comes from the device of the last Format or
    // SD Check, else from the mount root that m_root lies in (-1 when none).
    void FillRows();
    const QList<CardRow>& Rows() const { return m_rows; }
    int PreselectedRow() const { return m_preselected; }

    // OK, Enter, Space and double-click: TRUE with m_root set when exactly one row with a mount is
    // selected.
    BOOL Accept(const QList<int>& selectedRows);
    void OnFormat(const QList<int>& selectedRows);
    void OnSdCheck(const QList<int>& selectedRows);

    // The message of a refusal by the card access.
    static QString AccessMessage(const CardAccess::Result& result);
    // The answer to a finished SD Check job.
    static QString CheckResultText(int mode, int endCode);

    bool IsBusy() const { return m_busy; }

private:
    const CardRow* chosenRow(const QList<int>& selectedRows);
    // The one selected row, pinned and reachable for reading (and with write, writing); false after
    // telling the user why not.
    bool chooseCard(const QList<int>& selectedRows, bool write, CardRow* row, VolumeRef* ref);
    // Mounts the volume again; false when that is refused or gives no root.
    bool mountAgain(const VolumeRef& ref, QString* root);
    void refreshLocalSetup(const QString& oldRoot, const QString& newRoot);

    IDlgDiskView* m_view;
    CardAccess* m_access;
    QList<CardRow> m_rows;
    int m_preselected = -1;
    QString m_lastDevice;
    bool m_busy = false;
};
