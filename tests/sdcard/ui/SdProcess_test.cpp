/*
 * Runs the progress dialog modally for each job mode over sparse image files. It checks the
 * dialog's end code, its three text lines, its bar position and its painting. runDialog sets the
 * global job mode first and hands the dialog the volume. An optional callback may then adjust the
 * hooks, and the lines and bar are read after the modal run ends. The check job runs the helper
 * program with steps from KCV_PROC_HELPER_STEPS, which the tests unset when they finish.
 */
#include "sdcard/ui/SdProcess.h"

#include "common/FileFunctions.h"
#include "platform/ui/ColorConvert.h"
#include "sdcard/FatImage.h"
#include "sdcard/SdImage.h"
#include "skin/DialogLayout.h"
#include "skin/SkinPalette.h"
#include "skin/TextProgressCtrl.h"
#include "support/RunModal.h"
#include "support/TempDir.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMiB = 1048576;

// Collects the end code, the text lines and the bar position after a run.
struct DialogRun {
    int end = 0;
    QStringList lines;
    int barPos = -1;
};

DialogRun runDialog(int mode, const VolumeRef& volume, const std::function<void(CSdProcess&)>& setUp = {})
{
    g_SdJobMode = mode;
    CSdProcess dialog;
    dialog.SetDrive(volume);
    if (setUp)
        setUp(dialog);
    DialogRun run;
    run.end = kcvtest::runModal(dialog);
    run.lines = dialog.TextLines();
    run.barPos = dialog.ProgressCtrl()->GetPos();
    return run;
}

TEST(SdProcess, LinesAndBarPerJob)
{
    kcvtest::TempDir dir;
    // 13 MiB gives the fill line "13.000 / 13.000 (MByte)"; the read image is 200 sectors of 512
    // bytes with a FAT32 boot sector at its start.
    const QString fill = fatimage::makeSparse(dir, "fill.img", 13 * kMiB);
    const QString read = fatimage::makeSparse(dir, "read.img", 200 * 512);
    fatimage::writeAt(read, 0, sdimage::fat32BootSector(150, 1));
    qputenv("KCV_PROC_HELPER_STEPS", "exit 0");

    const DialogRun zero = runDialog(SD_JOB_ZERO_FILL, VolumeRef::image(fill));
    EXPECT_EQ(zero.end, 1);
    EXPECT_EQ(zero.barPos, 100);
    EXPECT_EQ(zero.lines,
              QStringList({"Formatting: 100% is under progressing.", "Progress: 13.000 / 13.000 (MByte)",
                           "Please do not remove SD Card until formatting is completed."}));

    const DialogRun test = runDialog(SD_JOB_READ_TEST, VolumeRef::image(read));
    EXPECT_EQ(test.end, 1);
    EXPECT_EQ(test.barPos, 100);
    EXPECT_EQ(test.lines,
              QStringList({"Testing : 100% is under progressing.", "Progress: 201 / 150 (Number of clusters)",
                           "Please do not remove SD Card until testing is completed."}));

    const DialogRun check = runDialog(SD_JOB_CHKDSK, VolumeRef::image(read),
                                      [](CSdProcess& d) { d.m_hooks.checkerProgram = KCV_PROC_HELPER; });
    EXPECT_EQ(check.end, 1);
    // The check reports no clusters, so its lines read 0% and 0 / 0 and the bar stays at 0.
    EXPECT_EQ(check.barPos, 0);
    EXPECT_EQ(check.lines,
              QStringList({"Testing : 0% is under progressing.", "Progress: 0 / 0 (Number of clusters)",
                           "Please do not remove SD Card until testing is completed."}));
    qunsetenv("KCV_PROC_HELPER_STEPS");
}

TEST(SdProcess, EndsItselfWithTheJobsEndCode)
{
    kcvtest::TempDir dir;
    const QString image = fatimage::makeSparse(dir, "card.img", kMiB);
    const VolumeRef missing = VolumeRef::image(dir.file("none.img"));
    const VolumeRef card = VolumeRef::image(image);
    auto checker = [](const char* steps, int limitMs) {
        return [=](CSdProcess& d) {
            qputenv("KCV_PROC_HELPER_STEPS", steps);
            d.m_hooks.checkerProgram = KCV_PROC_HELPER;
            d.m_hooks.checkTimeLimitMs = limitMs;
        };
    };
    struct Case {
        const char* what;
        int mode;
        VolumeRef volume;
        std::function<void(CSdProcess&)> setUp;
        int end;
    };
    const Case cases[] = {
        {"zero-fill without volume", SD_JOB_ZERO_FILL, missing, {}, 2},
        {"read test without volume", SD_JOB_READ_TEST, missing, {}, 2},
        {"check finds problems", SD_JOB_CHKDSK, card, checker("exit 1", 5000), 2},
        {"check fails", SD_JOB_CHKDSK, card, checker("exit 4", 5000), 3},
        {"check hangs", SD_JOB_CHKDSK, card, checker("sleep 30000", 300), 3},
    };
    // End codes: 1 when the job finished, 2 for a missing volume or a check that found problems,
    // and 3 for a check that failed or ran past its time limit (here a 300 ms limit against a 30 s
    // sleep).
    for (const Case& c : cases)
        EXPECT_EQ(runDialog(c.mode, c.volume, c.setUp).end, c.end) << c.what;
    // None of these runs leaves a chkdsk result in the global.
    EXPECT_EQ(g_ChkdskResult, CHKDSK_RESULT_NONE);
    qunsetenv("KCV_PROC_HELPER_STEPS");
}

TEST(SdProcess, EscAndCloseDoNotStopTheJob)
{
    kcvtest::TempDir dir;
    const QString image = fatimage::makeSparse(dir, "card.img", 13 * kMiB);
    int blocks = 0;
    bool stayedOpen = true;
    const DialogRun run = runDialog(SD_JOB_ZERO_FILL, VolumeRef::image(image), [&](CSdProcess& d) {
        // On the third pump call it sends Esc, close() and a system close; every pump call after
        // that checks that the dialog is still visible.
        d.m_hooks.pump = [&blocks, &stayedOpen, &d] {
            if (++blocks == 3) {
                QTest::keyClick(&d, Qt::Key_Escape);
                d.close();
                PostMessage(&d, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            PumpMessages();
            stayedOpen = stayedOpen && d.isVisible();
        };
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(run.end, 1);
    // The 13 MiB fill takes 13 * 8 + 1 = 105 pump calls, eight per MiB plus one, so the job ran to
    // its end despite the close attempts.
    EXPECT_EQ(blocks, 13 * 8 + 1);
}

TEST(SdProcess, PaintsTheLinesInTheTextRectangle)
{
    g_SdJobMode = SD_JOB_READ_TEST;
    CSdProcess dialog;
    // Lays the dialog out without a modal run, and timer 1 is killed before the layout and first
    // paint are checked.
    dialog.OnInitDialog();
    dialog.KillTimer(1);
    EXPECT_EQ(dialog.GetClientWidget()->size(), QSize(DialogUnitsToPixelsX(275), DialogUnitsToPixelsY(80)));
    const RECT text = dialog.TextRect();
    EXPECT_EQ(text.left, 10);
    EXPECT_EQ(text.top, 10);
    EXPECT_EQ(text.right, dialog.m_rcClient.right - 10);
    // The text rectangle is inset 10 px from the client's left, top and right edges, and its
    // bottom leaves room for the progress bar plus 20 px.
    EXPECT_EQ(text.bottom, dialog.m_rcClient.bottom - dialog.ProgressCtrl()->height() - 20);
    const QImage image = dialog.GetClientWidget()->grab().toImage();
    auto inkRows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = text.left; x < text.right; ++x)
                if (image.pixel(x, y) != toQColor(g_ColorBack).rgb()) {
                    ++rows;
                    break;
                }
        return rows;
    };
    // The rectangle is cut into three equal bands, one per text line. Each band must have more
    // than three rows holding a pixel that is not the background colour.
    const int third = (text.bottom - text.top) / 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(inkRows(text.top + i * third, text.top + (i + 1) * third), 3) << "line " << i;
    EXPECT_EQ(dialog.ProgressCtrl()->geometry(), toQRect(DialogControlRect(7, 61, 267, 14)));
}

}  // namespace
