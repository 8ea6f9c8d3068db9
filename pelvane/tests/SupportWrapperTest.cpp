#include "Controller/Support/SupportWrapper.h"

#include <QFile>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

TEST(SupportWrapper, AMissingLibraryIsReportedAndEveryLookupIsNull) {
    SupportWrapper missing(TestLibraryPath("no_such_support"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.Resolve<void (*)()>("SP3_Create"), nullptr);
    SupportWrapper empty(NoExportsLibraryPath());
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_EQ(empty.Resolve<void (*)()>("SP3_Release"), nullptr);
    EXPECT_NE(empty.Resolve<int (*)()>("jov_test_library_marker"), nullptr);
}

TEST(SupportWrapper, TheProgramsBindingLooksInTheApplicationFolder) {
    SupportWrapper& binding = SupportWrapper::Instance();
    EXPECT_EQ(&binding, &SupportWrapper::Instance());
    EXPECT_EQ(binding.IsLoaded(), QFile::exists(PathCombine(GetApplicationDirPath(),
                                                            QStringLiteral("libjovsupport.so"))));
}
