/*
 * Checks that the desktop, data and program folders come from HOME, XDG_DATA_HOME and the
 * executable's folder, and that the data folder exists without a trailing slash.
 */
#include "platform/StandardFolders.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

TEST(StandardFolders, FoldersComeFromTheUsersTree)
{
    EXPECT_EQ(desktopFolder(), qEnvironmentVariable("HOME") + "/Desktop");
    const QString data = appDataFolder();
    EXPECT_TRUE(data.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/")) << data.toStdString();
    EXPECT_FALSE(data.endsWith('/'));
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
}
