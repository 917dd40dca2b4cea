// The SD card dialog's format sequence on a sparse image that mkfs.fat labelled, checked by
// fsck.fat and mtools.

#include "sdcard/DlgDiskCore.h"

#include "CardMachine.h"
#include "FatImage.h"
#include "common/ProgramState.h"
#include "platform/RawVolume.h"

#include <gtest/gtest.h>

namespace {

// A view that answers questions from a queue and records what it is told and which jobs it runs;
// once the queue is empty, every question gets IDCANCEL.
class ScriptedView : public IDlgDiskView {
public:
    QList<int> answers;
    QStringList told;
    QStringList jobs;

    int Ask(UINT, UINT, int) override { return answers.isEmpty() ? IDCANCEL : answers.takeFirst(); }
    void Tell(const QString& text) override { told << text; }
    // Stands in for the zero-fill with its first MiB, written through the volume the format holds.
    int RunJob(int mode, RawVolume* open, const VolumeRef&) override
    {
        // The job entry records whether the format handed over its open volume, which the raw case
        // expects; the result is 1 after a successful write and 2 otherwise.
        jobs << QString("job %1 on %2").arg(mode).arg(open ? "the open volume" : "its own open");
        const QByteArray zeros(1 << 20, '\0');
        return open && open->write(0, zeros.constData(), std::size_t(zeros.size())) ? 1 : 2;
    }
    void PauseAndStop() override {}
    void Wait(int) override {}
};

TEST(DlgDiskFormatOracle, FastAndRawKeepTheLabelAndLeaveACleanFileSystem)
{
    struct Case {
        const char* what;
        int answer;
        QStringList jobs;
    };
    // Going by the case names, IDOK takes the fast format, which runs no job, and IDNO takes the
    // raw one, which must run job 0 on the volume the format already holds.
    const Case cases[] = {
        {"fast", IDOK, {}},
        {"raw", IDNO, {"job 0 on the open volume"}},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        kcvtest::CardMachine machine;
        // mkfs.fat writes a FAT32 file system labelled MYCARD into card A's image before the
        // dialog sees it.
        const fatimage::ToolResult made =
            fatimage::runTool("/usr/sbin/mkfs.fat", {"-F", "32", "-n", "MYCARD", machine.imageA});
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
        kcvtest::TempDir remounted;
        machine.access.cards["sdb1"].nextRoot = remounted.path() + "/";

        ScriptedView view;
        view.answers = {c.answer};
        DlgDiskCore core(&view, &machine.access);
        core.m_desktop = machine.desktop;
        core.FillRows();
        core.OnFormat({0});
        EXPECT_EQ(view.told, QStringList({"Format complete"})) << c.what;
        EXPECT_EQ(view.jobs, c.jobs) << c.what;

        // Whichever path ran, mtools must still find the MYCARD label, and fsck.fat -n must exit
        // with 0.
        const fatimage::ToolResult label =
            fatimage::runTool("/usr/bin/mlabel", {"-s", "-i", machine.imageA, "::"});
        EXPECT_TRUE(label.output.contains("MYCARD")) << c.what << ": " << label.output.toStdString();
        const fatimage::ToolResult fsck = fatimage::runTool("/usr/sbin/fsck.fat", {"-n", machine.imageA});
        EXPECT_EQ(fsck.exitCode, 0) << c.what << ": " << fsck.output.toStdString();
    }
}

}  // namespace
