/*
 * Checks seconds as text, whose hours run past 24 and past two digits, and as QTime, which is
 * invalid from 24 hours on.
 */
#include "Common/TimeExtension.h"

#include <gtest/gtest.h>

TEST(TimeExtension, ShowsSecondsAsHoursMinutesSeconds) {
    EXPECT_EQ(TimeExtension::SecondToString(3725), QStringLiteral("01h:02m:05s"));
    EXPECT_EQ(TimeExtension::SecondToString(360000), QStringLiteral("100h:00m:00s"));
    EXPECT_EQ(TimeExtension::SecondToString(0), QStringLiteral("00h:00m:00s"));
    EXPECT_EQ(TimeExtension::SecondToQTime(3725), QTime(1, 2, 5));
    EXPECT_FALSE(TimeExtension::SecondToQTime(24 * 3600).isValid());
}
