#include "platform/QtTranslations.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace {

QString lookInLabel()
{
    return QCoreApplication::translate("QFileDialog", "Look in:");
}

}  // namespace

// The choosers' own labels follow the UI language, and switching back to English removes them again.
TEST(QtTranslations, ChoosersSpeakTheUiLanguage)
{
    ASSERT_TRUE(installQtTranslations(UiLanguage::Korean));
    const QString korean = lookInLabel();
    EXPECT_NE(korean, "Look in:");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("취소"));

    ASSERT_TRUE(installQtTranslations(UiLanguage::Japanese));
    EXPECT_NE(lookInLabel(), "Look in:");
    EXPECT_NE(lookInLabel(), korean);

    EXPECT_TRUE(installQtTranslations(UiLanguage::English));
    EXPECT_EQ(lookInLabel(), "Look in:");
}
