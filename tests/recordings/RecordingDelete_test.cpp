/*
 * Tests deleteMatchKey, which turns a list text into a matching key, and deleteRecordingFiles,
 * which deletes each row's files and reports removed rows, kept rows and failed files.
 */
#include "recordings/RecordingDelete.h"

#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

using kcvtest::TempDir;

TEST(RecordingDelete, MatchKeyOfListTexts)
{
    // Dashes and colons go and the space becomes _; a range keeps its start plus a trailing p;
    // key-form or empty text is kept.
    const std::pair<QString, QString> cases[] = {
        {"2024-03-02 14:05:01", "20240302_140501"},
        {"2024-03-02 14:05:01~14:06:00", "20240302_140501p"},
        {"20240302_1405", "20240302_1405"},
        {"", ""},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(deleteMatchKey(text), key) << text.toStdString();
}

TEST(RecordingDelete, RowsLeaveOnlyWhenNoFileIsLeft)
{
    TempDir dir;
    const QString front = dir.write("REC0_X.AVI", "f");  // found in any case
    const QString rear = dir.write("rec1_x.avi", "r");
    const QString dat = dir.write("rec_y.dat", "d");
    const QString single = dir.write("rec_y.avi", "s");
    ASSERT_TRUE(QDir().mkpath(dir.file("rec1_z.avi")));  // a folder where a file should be
    const QString blockedFront = dir.write("rec0_z.avi", "z");

    // A file already missing counts as removed, so rows 7 and 11 leave. Row 9 stays because its
    // rear is a folder, though its front is deleted.
    const DeleteOutcome outcome = deleteRecordingFiles({
        {4, {dir.file("rec0_x.avi"), rear}},
        {7, {single, dat, dir.file("gone.avi")}},
        {9, {blockedFront, dir.file("rec1_z.avi")}},
        {11, {dir.file("never.avi")}},
    });
    EXPECT_EQ(outcome.removedRows, (QList<int>{4, 7, 11}));
    EXPECT_EQ(outcome.keptRows, QList<int>{9});
    EXPECT_EQ(outcome.failedFiles, QStringList{dir.file("rec1_z.avi")});
    EXPECT_FALSE(outcome.allRemoved());
    for (const QString& f : {front, rear, dat, single, blockedFront})
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QDir(dir.file("rec1_z.avi")).exists());
    // With no rows nothing failed, so allRemoved holds.
    EXPECT_TRUE(deleteRecordingFiles({}).allRemoved());
}
