#pragma once
// The words of an ASCII STL text: every "vertex" word inside a facet is
// followed by three numbers. Large texts are read in blocks whose pieces the
// threads parse at once.
#include <cstddef>
#include <cstdio>
#include <vector>

namespace jovmesh::io {

/// Appends three floats per vertex until the end of the file or the first
/// word after "vertex" that is not a number (the vertex in progress is then
/// dropped). A word holding "facet" opens a facet, one holding "endfacet"
/// closes it; words are separated by blanks (space, tab to carriage return).
/// sizeHint (the file's size, or 0) only sizes the read buffer.
void ReadAsciiStlVertices(std::FILE* file, std::size_t sizeHint, std::vector<float>* vertices);

}  // namespace jovmesh::io
