#include "sdcard/SdJobs.h"

#include "FatImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(SdCheckFsck, CheckerVerdictGivesTheEndCode)
{
    kcvtest::TempDir dir;
    const QString clean = dir.file("clean.img");
    const fatimage::ToolResult made =
        fatimage::runTool("/usr/sbin/mkfs.fat", {"-C", "-F", "32", clean, "40000"});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    // The dirty flag in the boot sector, as a volume removed while mounted leaves it.
    const QString dirty = dir.write("dirty.img", kcvtest::readAll(clean));
    ASSERT_TRUE(fatimage::writeAt(dirty, 65, QByteArray("\x01", 1)));
    const QString zeros = fatimage::makeSparse(dir, "zeros.img", 4 * 1048576);

    const std::pair<QString, int> cases[] = {{clean, 1}, {dirty, 2}, {zeros, 2}, {dir.file("none.img"), 3}};
    for (const auto& [path, end] : cases) {
        SdJobState state;
        RunCardCheck(VolumeRef::image(path), &state, {.pump = [] {}});
        EXPECT_TRUE(state.done);
        EXPECT_EQ(SdJobEndCode(SD_JOB_CHKDSK, state), end) << path.toStdString();
    }
    // Read-only check: the damaged volume is left as it was.
    EXPECT_EQ(fatimage::readAt(dirty, 65, 1), QByteArray("\x01", 1));
}

}  // namespace
