/*
 * Checks QtNameFilters turns '|'-separated description/pattern pairs into ';;'-joined Qt filters,
 * with ';' becoming spaces and pattern-less pairs dropped.
 */
#include "platform/FileFilter.h"

#include <gtest/gtest.h>

TEST(FileFilter, DescriptionAndPatternPairsBecomeNameFilters)
{
    EXPECT_EQ(QtNameFilters("Pictures|*bmp;*.png|PNG(*.png)|*.png|"),
              "Pictures (*bmp *.png);;PNG(*.png) (*.png)");
    EXPECT_EQ(QtNameFilters("All|*.*"), "All (*.*)");
    EXPECT_EQ(QtNameFilters("No patterns||Text|*.txt|"), "Text (*.txt)");
    EXPECT_EQ(QtNameFilters(""), "");
}
