#pragma once
// Small mesh helpers for the core tests.
#include <vector>

#include "MeshModel.h"
#include "testing/MeshFixtures.h"

namespace jovmesh::test {

/// Builds a mesh from a fixture soup with buildFromSoup.
MeshModel Build(const jov::testing::Soup& soup);
/// The soup with triangle t's corners 0 and 1 swapped.
void FlipTriangle(jov::testing::Soup& soup, std::size_t t);
/// The soup without triangle t.
void RemoveTriangle(jov::testing::Soup& soup, std::size_t t);
/// The live facets of a mesh as a soup.
jov::testing::Soup LiveSoup(const MeshModel& mesh);

}  // namespace jovmesh::test
