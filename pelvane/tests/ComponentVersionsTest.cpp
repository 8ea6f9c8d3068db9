/*
 * Checks the shared list of component versions: index 11 is filled, index 12 reads as empty, and a
 * second Initialize adds no further entries.
 */
#include "Setting/ComponentVersions.h"

#include <gtest/gtest.h>

TEST(ComponentVersions, FillsTwelveEntriesAndAddsMissingOnes) {
    ComponentVersions& versions = ComponentVersions::Instance();
    versions.Initialize();
    EXPECT_EQ(versions.Get(0), "1.1.1.39");
    EXPECT_EQ(versions.Get(7), "1.8.0.1");
    EXPECT_EQ(versions.Get(10), "NA");
    EXPECT_EQ(versions.Get(11), "12.01.15.1");
    EXPECT_EQ(versions.Get(12), "");
    versions.Initialize();
    EXPECT_EQ(versions.Get(12), "");
}
