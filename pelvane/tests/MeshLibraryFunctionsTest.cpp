/*
 * Checks how a table of function pointers is filled from a mesh library at run time: from none,
 * from one without exports and from the real one.
 */
#include "Common/MeshLibraryFunctions.h"

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

TEST(MeshLibraryFunctions, AMissingLibraryLeavesEveryPointerNull) {
    MeshLibraryFunctions table(TestLibraryPath("no_such_mesh"));
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.meshReduce, nullptr);
    EXPECT_EQ(table.importStep, nullptr);
    EXPECT_EQ(table.freeAllArray, nullptr);
    // A library can load and still lack a function, so IsLoaded() alone does not make a pointer
    // callable.
    MeshLibraryFunctions empty(NoExportsLibraryPath());
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_EQ(empty.modelRepair, nullptr);
    EXPECT_EQ(empty.saveObj, nullptr);
}

TEST(MeshLibraryFunctions, TheRealLibraryFillsAllButTheColourRelease) {
    MeshLibraryFunctions& table = MeshLibraryFunctions::Shared();
    EXPECT_EQ(&table, &MeshLibraryFunctions::Shared());
    ASSERT_TRUE(table.IsLoaded());
    // The functions have different types, so each pointer is cast to const void* to fit in one
    // list.
    for (const void* pointer : {reinterpret_cast<const void*>(table.meshReduce),
                                reinterpret_cast<const void*>(table.modelRepair),
                                reinterpret_cast<const void*>(table.preprocessFromFile),
                                reinterpret_cast<const void*>(table.separate),
                                reinterpret_cast<const void*>(table.importStep),
                                reinterpret_cast<const void*>(table.importIges),
                                reinterpret_cast<const void*>(table.saveObj),
                                reinterpret_cast<const void*>(table.freeVertexArray),
                                reinterpret_cast<const void*>(table.freeAllArray)}) {
        EXPECT_NE(pointer, nullptr);
    }
    EXPECT_EQ(table.freeColorArray, nullptr);
    // The library must come from the application's own folder, not from a copy elsewhere on the
    // system.
    EXPECT_TRUE(table.library->fileName().startsWith(GetApplicationDirPath()));
}
