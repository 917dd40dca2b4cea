/*
 * Implements MainWindowAccess with public fields that the getters return and the setters
 * overwrite, and registers itself as the current access on construction. The destructor clears the
 * registration only when it still points at this object, so another instance registered later
 * stays in place. Copying is deleted, because a copy would not register itself yet could outlive
 * the original.
 */
#pragma once
// A stand-in for the player's main window as the tools reach it: plain members, registered for the
// object's lifetime.

#include "common/MainWindowAccess.h"

namespace kcvtest {

class FakeMainWindow : public MainWindowAccess {
public:
    FakeMainWindow() { SetMainWindowAccess(this); }
    ~FakeMainWindow() override
    {
        if (GetMainWindowAccess() == this)
            SetMainWindowAccess(nullptr);
    }
    FakeMainWindow(const FakeMainWindow&) = delete;
    FakeMainWindow& operator=(const FakeMainWindow&) = delete;

    QString GetSavePathHD() const override { return savePathHD; }
    void SetSavePathHD(const QString& path) override { savePathHD = path; }
    QString GetSavePathVGA() const override { return savePathVGA; }
    void SetSavePathVGA(const QString& path) override { savePathVGA = path; }
    int GetSetupFileSize() const override { return setupFileSize; }
    void SetSetupFileSize(int bytes) override { setupFileSize = bytes; }
    int GetSetupRecordSize() const override { return setupRecordSize; }
    void SetSetupRecordSize(int bytes) override { setupRecordSize = bytes; }
    QString GetSnapshotFront() const override { return snapshotFront; }
    QString GetSnapshotRear() const override { return snapshotRear; }

    QString savePathHD;
    QString savePathVGA;
    int setupFileSize = 0;
    int setupRecordSize = 0;
    QString snapshotFront;
    QString snapshotRear;
};

}  // namespace kcvtest
