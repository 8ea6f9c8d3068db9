#pragma once
// STL reading, binary and ASCII, into one import array (9 floats a
// triangle: the three corner positions, triangles in file order).
//
// Binary image: 80-byte header, facet count n (32-bit little-endian), then
// n records of 50 bytes (normal, three corners, 16-bit attribute). A file is
// binary exactly when it is 84 + 50 n bytes long; the check counts in 64
// bits and refuses counts of 2^31 or more.
#include <QDataStream>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

#include "JovFile/FileLoadBase.h"

class StlLoader : public FileLoadBase {
    Q_OBJECT

  public:
    /// DetectType results.
    enum StlType { NOT_STL = 0, ASCII_STL = 1, BINARY_STL = 2 };

    StlLoader() = default;

    /// 0 on success or cancel, 1 when the file is not a readable STL file,
    /// 8196 when memory is short. output must be an
    /// ImportOutputDataVertexList: one array is appended to it (else 0 and
    /// nothing is read). Emits signalImportCancel(0) after a cancel.
    int LoadFile(QString path, ImportOutputDataBase* output) override;

    /// 0 not STL (unreadable, or no regular file), 1 ASCII, 2 binary. ASCII
    /// starts with "solid" and a space, a tab or the line's end.
    static int DetectType(QString path);

    /// Reads the "vertex" lines of an ASCII file; progress goes out through
    /// loader's signalLoadPercentage, at most 99 until the final 100. 0; 1
    /// (out emptied, no 100) when the text ends inside a facet, after its
    /// "facet" line and before its "endfacet" or the solid's end; 8196 when
    /// the size estimate (193 bytes a facet) does not fit memory.
    static int LoadAscii(FileLoadBase* loader, QString path, QVector<float>* out, bool memoryCheck);

    /// Reads a binary image that starts at position 0 of the stream's device
    /// into out (resized to 9 n floats). progress, when set, gets the whole
    /// percent each time it changes and stops the reading by returning
    /// false. 0 (also after a stop), 8196 when memory is short or the array
    /// would not fit, 1 when the count is 2^31 or more or the data is shorter
    /// than the count says (out is then empty).
    static int LoadBinary(QDataStream* stream, QVector<float>* out, bool memoryCheck,
                          const std::function<bool(int)>& progress);

  private:
    bool memoryCheck_ = true;
};

/// The binary size test on an image in memory.
bool IsBinaryStlBuffer(const std::vector<char>& bytes);

/// Whether a binary image of size bytes may hold count facets: the 64-bit
/// equality 84 + 50 count == size and count below 2^31.
bool IsBinaryStlSize(quint64 size, quint32 count);
