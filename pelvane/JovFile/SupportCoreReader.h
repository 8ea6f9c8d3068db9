#pragma once
// The readers of the support records that a legacy project file keeps after
// each mesh record: one reader a non-empty support segment, built by
// CoreFileReader::ReadSupports. Every value is read through LegacyByteTable
// and assembled little-endian; each entry ends with 2 bytes that are skipped.
#include <QList>
#include <QVector3D>

class QIODevice;

namespace MeshIOInOut {

/// 30 bytes: radius, point A, vector B.
struct CylinderEntry {
    float radius = 0;
    QVector3D a;
    QVector3D b;
};

/// 50 bytes: three values, point A, vector B.
struct ConeEntry {
    double d1 = 0, d2 = 0, d3 = 0;
    QVector3D a;
    QVector3D b;
};

/// 98 bytes: type (3 trunk, 4 branch), four values, five vectors.
struct TreeEntry {
    int type = 0;
    double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    QVector3D a, b, c, d, e;
};

class ISupportCoreReader {
  public:
    enum Kind : int { UNKNOWN = 0, CYLINDER = 1, CONE = 2, TREE = 3, BED = 4 };

    virtual ~ISupportCoreReader() = default;
    /// Reads count entries from the device's position, replacing the list.
    /// 0; 2 when the device ends first (the entries before stay).
    virtual int Read(QIODevice& input, int count) = 0;
    virtual int GetKind() const = 0;
};

class CylinderReader : public ISupportCoreReader {
  public:
    int Read(QIODevice& input, int count) override;
    int GetKind() const override { return CYLINDER; }
    const QList<CylinderEntry>& GetEntries() const { return entries_; }

  private:
    QList<CylinderEntry> entries_;
};

class ConeReader : public ISupportCoreReader {
  public:
    int Read(QIODevice& input, int count) override;
    int GetKind() const override { return CONE; }
    const QList<ConeEntry>& GetEntries() const { return entries_; }

  private:
    QList<ConeEntry> entries_;
};

class TreeReader : public ISupportCoreReader {
  public:
    int Read(QIODevice& input, int count) override;
    int GetKind() const override { return TREE; }
    const QList<TreeEntry>& GetEntries() const { return entries_; }

  private:
    QList<TreeEntry> entries_;
};

/// A base record; reads nothing.
class BedReader : public ISupportCoreReader {
  public:
    explicit BedReader(bool brim) : brim_(brim) {}
    int Read(QIODevice&, int) override { return 0; }
    int GetKind() const override { return BED; }
    /// Set for a base type of 2 or more (a brim).
    bool IsBrim() const { return brim_; }

  private:
    bool brim_ = false;
};

/// A record of no known kind; reads nothing.
class UnknownReader : public ISupportCoreReader {
  public:
    int Read(QIODevice&, int) override { return 0; }
    int GetKind() const override { return UNKNOWN; }
};

/// True when every value of the reader's entries is a finite number no
/// larger in size than kMostSupportExtentMm (readers without entries are).
bool EntriesAreSound(const ISupportCoreReader& reader);

}  // namespace MeshIOInOut
