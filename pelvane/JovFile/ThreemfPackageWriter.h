#pragma once
// The program's own writer of a 3MF package: the model part in the layout,
// attribute order and number formats of lib3mf's writer (vertices with six
// decimals from the coordinate times 10^6 in single precision, truncated;
// transforms as printf's %g), a fresh random UUID for every object,
// component, build and item, and the package's content types and
// relationships; written as a zip archive of ZIP64 entries as lib3mf writes
// them. The model part is cut into pieces that are formatted and deflated
// on several threads at once and joined into one deflate stream, so that
// the text of a large mesh is not made on one thread.
#include <cstdint>
#include <vector>

#include "JovFile/ThreemfProgressSlot.h"

class QIODevice;

namespace JovCore {

struct ThreemfWriterObject;
struct ThreemfWriterComponent;

class ThreemfPackageWriter {
  public:
    enum class Result { kWritten, kCancelled, kDeviceFailed, kNoMemory };

    /// Borrows the tables; they must outlive the writer.
    ThreemfPackageWriter(const std::vector<ThreemfWriterObject>& objects,
                         const std::vector<ThreemfWriterComponent>& items);

    /// Writes the package to an open, seekable device at its position.
    /// progress gets 0 to 100 as the model part is written; false cancels.
    Result Write(QIODevice& device, const ThreemfProgress& progress);

    /// A coordinate as lib3mf's writer gives it; out must hold 32 chars.
    /// Returns the length.
    static int FormatCoordinate(float value, char* out);

  private:
    const std::vector<ThreemfWriterObject>& objects_;
    const std::vector<ThreemfWriterComponent>& items_;
};

}  // namespace JovCore
