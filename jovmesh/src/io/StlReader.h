#pragma once
// Binary and ASCII STL files into a triangle soup.
#include <string>

#include "MeshImport.h"

namespace jovmesh::io {

/// Reads one STL file. The binary form is taken when the file's length is
/// 84 + 50 x (the count at byte 80); otherwise the text is scanned first and
/// the binary form is tried when the text gives no usable triangle. A binary
/// count that asks for more facets than the file holds gives nothing.
class StlReader {
  public:
    /// progress (may be null) receives 5 after the header and 48 at the end.
    explicit StlReader(int* progress) : progress_(progress) {}
    /// Fills out->corners; returns true when at least one triangle was read.
    bool Read(const std::string& path, ImportedSoup* out);

  private:
    void Report(int percent) const {
        if (progress_) *progress_ = percent;
    }
    int* progress_;
};

/// True when no two of the triangle's corners have the same bit pattern (the
/// mesh build would keep it).
bool HasThreeDistinctCorners(const float* corners9);

}  // namespace jovmesh::io
