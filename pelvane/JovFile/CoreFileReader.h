#pragma once
// Reader of the legacy segmented project file (little-endian, bytes through
// LegacyByteTable): a 4-byte header (0x3D, version), then segments of a
// 2-byte marker, a 4-byte length and the payload. Mesh records (FF CA) have
// the shape of a binary STL image; each is followed by its chain of support
// segments (FF CB), ended by FF DA (more segments) or FF ED (end of file).
// Open builds an index of the mesh records; every read opens the file anew,
// so the file must not change between Open and the reads (a read that finds
// it changed answers BAD_FILE and keeps what it read before).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "JovFile/SupportCoreReader.h"

class QIODevice;

namespace MeshIOInOut {

/// One non-empty support segment of a mesh record as stored: its kind from
/// the type word and its payload after the type word (bytes as stored).
struct LegacySupportSegment {
    enum Kind : int { UNKNOWN = 0, CYLINDER = 1, CONE = 2, TREE = 3, BED = 4 };
    int kind = UNKNOWN;
    std::uint32_t typeWord = 0;
    QByteArray payload;
};

class CoreFileReader {
  public:
    enum Error : int { OK = 0, CANNOT_OPEN = 1, BAD_FILE = 2, NEWER_VERSION = 3, NOT_OPEN = 4 };

    struct IndexEntry {
        /// Offset of the record's FF CA marker.
        int meshOffset = 0;
        /// Offsets of the FF CB markers of its non-empty support segments.
        std::vector<int> supportOffsets;
    };

    CoreFileReader();
    ~CoreFileReader();
    CoreFileReader(const CoreFileReader&) = delete;
    CoreFileReader& operator=(const CoreFileReader&) = delete;

    /// Opens the file by its full path and builds the index: OK,
    /// CANNOT_OPEN, or the error of ReadIndex. The path is kept only on OK.
    int Open(const QString& path);
    /// OK; BAD_FILE for a bad first byte, an unknown marker, a length that
    /// does not fit or sizes that disagree; NEWER_VERSION above 1.0.
    int ReadIndex(const QByteArray& head, QIODevice& input);
    /// Appends the corners of record index (nine floats a facet) to out,
    /// after emptying it. progress gets each new whole percent; cancel is
    /// asked after each facet and stops the read (OK is still returned).
    /// NOT_OPEN without an open file; BAD_FILE when the offset holds no
    /// mesh record (the file changed since Open) or the record is cut short.
    int ReadObject(int index, QVector<float>& out, const std::function<void(int)>& progress,
                   const std::function<void(bool&)>& cancel);
    /// The non-empty support segments of record index, in file order.
    int ReadSupports(int index, QList<LegacySupportSegment>& segments) const;
    /// A reader for each support segment of record index, in file order,
    /// owned here until the next call or destruction: cylinders, cones and
    /// trees with their entries, and a BedReader for a base record of base
    /// type 1 or more; each base record sets the manual base type as Open
    /// does. OK; NOT_OPEN without an open file; BAD_FILE for an index
    /// outside the records or a file that changed since Open.
    int ReadSupports(int index, std::vector<ISupportCoreReader*>& readers);

    const std::vector<IndexEntry>& Index() const { return index_; }
    /// The base type the last base record gave (0, 1 or 2), -1 when none.
    int LastBaseType() const { return lastBaseType_; }

  private:
    int headerSize_ = 80;
    int facetSize_ = 50;
    int majorVersion_ = 1;
    int minorVersion_ = 0;
    int markerSize_ = 6;
    std::vector<IndexEntry> index_;
    std::vector<std::unique_ptr<ISupportCoreReader>> readers_;
    qint64 fileSize_ = 0;
    QString path_;
    int progressMark_ = 0;
    int lastBaseType_ = -1;
};

}  // namespace MeshIOInOut
