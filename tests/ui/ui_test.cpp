#include <gtest/gtest.h>

#include "ui/twips.h"

TEST(Twips, SmokeAt96Dpi) { EXPECT_EQ(ui::TwipsToPixelsX(1440), 96); }
