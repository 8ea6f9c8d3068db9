/*
 * Exports small hand-made meshes through the one shared ResultArrays instance and checks the
 * layout of the arrays, the progress sink and who has to free what. ExportResult fills the arrays,
 * ReleaseSideArrays drops the colours but keeps the positions, and FreeAll drops the positions as
 * well. The instance outlives each test, so each one ends by releasing what it exported or closing
 * its progress call.
 */
#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "ResultArrays.h"

using namespace jovmesh;

TEST(ResultArrays, ExportsLiveFacetsWithColoursTexturesAndMaterials) {
    const float soup[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0,
                          1, 0, 1, 1, 5, 5, 5, 6, 5, 5, 5, 6, 5};
    float colours[27];
    for (int i = 0; i < 27; ++i) colours[i] = 1.0f;
    colours[9] = 0.0f;
    const float uv[18] = {0, 0, 0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const int materials[] = {-1, 4, -1};
    MeshModel mesh;
    mesh.buildFromSoup(3, soup, colours, uv, materials);
    // The deleted third facet must not be exported, which is why the count below is 2.
    mesh.facets[2].deleted = 1;

    ResultArrays& arrays = ResultArrays::Instance();
    unsigned count = 0;
    float* positions = nullptr;
    arrays.ExportResult(mesh, &count, &positions);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(positions, arrays.vertexArray());
    // Positions take 9 floats per facet, so this is the z of the second facet's first corner.
    EXPECT_EQ(positions[9 + 2], 1.0f);
    EXPECT_EQ(arrays.colorArray()[9], 0.0f);
    EXPECT_EQ(arrays.colorArray()[10], 1.0f);
    EXPECT_EQ(arrays.materialArray()[0], -1);
    EXPECT_EQ(arrays.materialArray()[1], 4);
    EXPECT_EQ(arrays.uvArray()[0], 0.0f);
    // Texture coordinates take 6 floats per facet, so 6 and 8 are the first coordinates of the
    // second facet's first two corners.
    EXPECT_EQ(arrays.uvArray()[6], 0.25f);
    EXPECT_EQ(arrays.uvArray()[8], 0.75f);
    arrays.ReleaseSideArrays();
    EXPECT_EQ(arrays.colorArray(), nullptr);
    EXPECT_NE(arrays.vertexArray(), nullptr);
    arrays.FreeAll();
    EXPECT_EQ(arrays.vertexArray(), nullptr);
}

TEST(ResultArrays, ProgressGoesToTheSinkOutsideACall) {
    ResultArrays& arrays = ResultArrays::Instance();
    int caller = 0;
    arrays.BeginProgress(&caller);
    arrays.Progress(30);
    EXPECT_EQ(caller, 30);
    arrays.EndProgress();
    arrays.Progress(70);
    EXPECT_EQ(caller, 30);
    arrays.BeginProgress(nullptr);
    arrays.Progress(10);  // nothing written, no crash
    arrays.EndProgress();
}

TEST(ResultArrays, ANewResultLeavesThePreviousArraysToTheirHolder) {
    const float soup[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    MeshModel mesh;
    mesh.buildFromSoup(1, soup, nullptr, nullptr, nullptr);
    ResultArrays& arrays = ResultArrays::Instance();
    unsigned count = 0;
    float* first = nullptr;
    float* second = nullptr;
    arrays.ExportResult(mesh, &count, &first);
    arrays.ReleaseSideArrays();
    arrays.ExportResult(mesh, &count, &second);
    EXPECT_NE(first, second);
    // Releasing now frees only the second result; the first stays readable.
    arrays.FreeAll();
    EXPECT_EQ(first[3], 1.0f);
    // The second export gave up the first array, so the test has to free it, with the array form
    // of delete.
    delete[] first;
}
