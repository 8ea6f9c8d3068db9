/*
 * Indexes a segmented project file once and then reads single records out of it by offset. Open
 * checks the header through ReadIndex, which walks the segments from front to back, tests sizes
 * and support entries on the way and stores only offsets. ReadObject and both ReadSupports need
 * the path that a successful Open leaves; they reopen the file and seek to those offsets. Indexing
 * a file and making its support readers also write the manual base type into the shared
 * SupportSetting.
 */
#include "JovFile/CoreFileReader.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

#include "Controller/Support/SupportSetting.h"
#include "JovFile/LegacyByteTable.h"
#include "JovFile/SupportCoreReader.h"

namespace MeshIOInOut {

namespace {

// Markers as they read after decoding. ReadIndex passes over the four kSkip segments by their
// length alone; kSkipDA also ends a support chain.
constexpr std::uint16_t kSkipBA = 0xFFBA;
constexpr std::uint16_t kSkipBB = 0xFFBB;
constexpr std::uint16_t kSkipBD = 0xFFBD;
constexpr std::uint16_t kSkipDA = 0xFFDA;
constexpr std::uint16_t kMesh = 0xFFCA;
constexpr std::uint16_t kSupport = 0xFFCB;
constexpr std::uint16_t kEnd = 0xFFED;

// These stand in the low half of a type word. The high half holds the bytes of one entry, or a
// bed's base type: 0x001E00F5 is a cylinder record, as 0xF5 is 245 and 0x1E is 30.
constexpr std::uint32_t kCylinderKind = 245;
constexpr std::uint32_t kConeKind = 501;
constexpr std::uint32_t kTreeKind = 757;
constexpr std::uint32_t kBedKind = 1013;

// Reads a field through the substitution; false at the end of the file.
class SegmentInput {
  public:
    explicit SegmentInput(QIODevice& device) : device_(device) {}

    bool Bytes(std::uint8_t* out, int count) {
        if (device_.read(reinterpret_cast<char*>(out), count) != count) return false;
        for (int i = 0; i < count; ++i) out[i] = LegacyByteTable::Decode(out[i]);
        return true;
    }
    // High byte first, unlike Word: the decoded bytes FF CA give 0xFFCA.
    bool Marker(std::uint16_t& marker) {
        std::uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        marker = std::uint16_t(b[0] << 8 | b[1]);
        return true;
    }
    bool Word(std::uint32_t& word) {
        std::uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        word = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
               std::uint32_t(b[3]) << 24;
        return true;
    }
    // Keeps the sign, so FF FF FF FF becomes -1 and the callers' tests for negative lengths catch
    // it.
    bool Int(qint64& value) {
        std::uint32_t word = 0;
        if (!Word(word)) return false;
        value = std::int32_t(word);
        return true;
    }
    bool Skip(qint64 count) { return count >= 0 && device_.seek(device_.pos() + count); }
    qint64 Pos() const { return device_.pos(); }
    bool Seek(qint64 offset) { return device_.seek(offset); }

  private:
    QIODevice& device_;
};

// Apart from BED, a kind counts only when the entry size agrees. A plain count of 245 has a high
// half of 0, so it ends as UNKNOWN and means 245 older cylinders.
int KindOf(std::uint32_t typeWord) {
    switch (typeWord & 0xFFFF) {
        case kCylinderKind:
            if (typeWord >> 16 == 30) return LegacySupportSegment::CYLINDER;
            break;
        case kConeKind:
            if (typeWord >> 16 == 50) return LegacySupportSegment::CONE;
            break;
        case kTreeKind:
            if (typeWord >> 16 == 98) return LegacySupportSegment::TREE;
            break;
        case kBedKind:
            return LegacySupportSegment::BED;
        default:
            break;
    }
    // The older cylinder form: the type word is the count.
    return LegacySupportSegment::UNKNOWN;
}

// A high half of 0 or 1 is the base type itself and a larger one becomes 2, so 7 gives 2. The
// setting changes at once, even if the file later proves damaged.
void ApplyBaseType(std::uint32_t typeWord, int& lastBaseType) {
    const std::uint32_t high = typeWord >> 16;
    lastBaseType = high == 0 ? 0 : high == 1 ? 1 : 2;
    SupportSetting::Instance().SetManualBaseType(lastBaseType);
}

// Reads the count entries of a record from the device's position and checks
// their values: a support of infinite or absurd size makes the file damaged.
bool RecordValuesAreSound(QIODevice& device, int kind, std::uint32_t count) {
    std::unique_ptr<ISupportCoreReader> reader;
    switch (kind) {
        case LegacySupportSegment::CONE:
            reader = std::make_unique<ConeReader>();
            break;
        case LegacySupportSegment::TREE:
            reader = std::make_unique<TreeReader>();
            break;
        case LegacySupportSegment::CYLINDER:
        case LegacySupportSegment::UNKNOWN:
            reader = std::make_unique<CylinderReader>();
            break;
        default:
            return true;
    }
    // ReadIndex compares the sizes before it calls this, so count is bounded by a 32-bit segment
    // length and fits an int.
    return reader->Read(device, int(count)) == 0 && MeshIOInOut::EntriesAreSound(*reader);
}

}  // namespace

CoreFileReader::CoreFileReader() = default;

CoreFileReader::~CoreFileReader() = default;

int CoreFileReader::Open(const QString& path) {
    // Dropped first, so that after a failed Open the reads answer NOT_OPEN instead of using the
    // former file.
    path_.clear();
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    QFile file(fullPath);
    if (!QFileInfo(fullPath).isFile() || !file.open(QIODevice::ReadOnly)) return CANNOT_OPEN;
    // ReadIndex measures each length against this, so it must be set before that call. Reading the
    // 4 header bytes leaves the device at the first segment.
    fileSize_ = file.size();
    const QByteArray head = file.read(4);
    const int error = ReadIndex(head, file);
    if (error != OK) return error;
    path_ = fullPath;
    return OK;
}

int CoreFileReader::ReadIndex(const QByteArray& head, QIODevice& device) {
    if (head.size() < 4 || std::uint8_t(head[0]) != 0x3D) return BAD_FILE;
    const std::uint8_t version = std::uint8_t(head[1]);
    // The low half of the byte is the major version, the high half the minor: 0x01 gives 16, equal
    // to the limit for 1.0, while 0x11 gives 17 and is refused.
    if ((version & 0x0F) * 16 + (version >> 4) > majorVersion_ * 16 + minorVersion_) {
        return NEWER_VERSION;
    }
    index_.clear();
    SegmentInput in(device);
    for (;;) {
        const qint64 markerOffset = in.Pos();
        std::uint16_t marker = 0;
        qint64 length = 0;
        if (!in.Marker(marker) || !in.Int(length)) return BAD_FILE;
        // Tested before the skips, since seeking past the end of a file can succeed and would hide
        // a segment cut short.
        if (length < 0 || in.Pos() + length > fileSize_) return BAD_FILE;
        switch (marker) {
            case kSkipBA:
            case kSkipBB:
            case kSkipBD:
            case kSkipDA:
                if (!in.Skip(length)) return BAD_FILE;
                continue;
            // A support segment met here does not follow a mesh record directly; it ends the walk
            // with the records found so far, possibly none.
            case kSupport:
                return OK;
            case kMesh:
                break;
            default:
                return BAD_FILE;
        }
        IndexEntry entry;
        entry.meshOffset = int(markerOffset);
        qint64 facets = 0;
        if (!in.Skip(headerSize_) || !in.Int(facets)) return BAD_FILE;
        // The facet count fixes the size: 2 facets need 80 + 4 + 2 * 50 = 184 bytes.
        if (facets < 0 || length != headerSize_ + 4 + qint64(facetSize_) * facets) {
            return BAD_FILE;
        }
        if (!in.Skip(qint64(facetSize_) * facets)) return BAD_FILE;

        // The chain of support segments.
        if (!in.Marker(marker) || marker != kSupport) return BAD_FILE;
        for (;;) {
            // The marker has been read already, by the mesh step above or at the foot of this
            // loop, so the segment starts 2 bytes back.
            const qint64 supportOffset = in.Pos() - 2;
            qint64 size = 0;
            if (!in.Int(size) || size < 0 || in.Pos() + size > fileSize_) return BAD_FILE;
            // An empty segment is only a link in the chain and gets no offset, which lets the
            // later reads demand at least 4 bytes.
            if (size != 0) {
                entry.supportOffsets.push_back(int(supportOffset));
                std::uint32_t typeWord = 0;
                if (size < 4 || !in.Word(typeWord)) return BAD_FILE;
                const int kind = KindOf(typeWord);
                qint64 expected = 0;
                std::uint32_t count = 0;
                switch (kind) {
                    case LegacySupportSegment::CYLINDER:
                    case LegacySupportSegment::CONE:
                    case LegacySupportSegment::TREE:
                        if (size < 8 || !in.Word(count)) return BAD_FILE;
                        // Type word and count take 8 bytes, so 2 cylinders give 8 + 30 * 2 = 68.
                        // The product is 64-bit, so a huge count cannot wrap round to a size that
                        // fits.
                        expected = 8 + qint64(typeWord >> 16) * count;
                        break;
                    case LegacySupportSegment::BED:
                        // The type word and its 4 bytes must lie inside the
                        // segment; whatever follows them there is skipped.
                        if (size < 8) return BAD_FILE;
                        ApplyBaseType(typeWord, lastBaseType_);
                        expected = size;
                        break;
                    default:
                        // Without a separate count, 2 older cylinders give 4 + 30 * 2 = 64.
                        expected = 4 + 30 * qint64(typeWord);
                        break;
                }
                if (size != expected) return BAD_FILE;
                if (!RecordValuesAreSound(
                        device, kind, kind == LegacySupportSegment::UNKNOWN ? typeWord : count)) {
                    return BAD_FILE;
                }
                // Skips what is left of the payload. The distance from the marker includes the 6
                // bytes of marker and length, which come off: a bed of size 20 has had 4 bytes
                // read and skips 16.
                if (!in.Skip(size - (in.Pos() - supportOffset - markerSize_))) return BAD_FILE;
            }
            if (!in.Marker(marker)) return BAD_FILE;
            if (marker == kSupport) continue;
            if (marker == kSkipDA || marker == kEnd) break;
            return BAD_FILE;
        }
        index_.push_back(entry);
        if (marker == kEnd) return OK;
        // FF DA has a length of its own, so its marker is given back for the outer loop to read
        // and skip the whole segment; otherwise that length would be taken for a marker.
        if (!in.Seek(in.Pos() - 2)) return BAD_FILE;
    }
}

int CoreFileReader::ReadObject(int index, QVector<float>& out,
                               const std::function<void(int)>& progress,
                               const std::function<void(bool&)>& cancel) {
    if (path_.isEmpty()) return NOT_OPEN;
    progressMark_ = 0;
    if (index < 0 || index >= int(index_.size())) return BAD_FILE;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(index_[std::size_t(index)].meshOffset)) {
        return BAD_FILE;
    }
    SegmentInput in(file);
    std::uint16_t marker = 0;
    std::uint32_t length = 0;
    if (!in.Marker(marker) || marker != kMesh) return BAD_FILE;
    out.clear();
    qint64 facets = 0;
    if (!in.Word(length) || !in.Skip(headerSize_) || !in.Int(facets) || facets < 0) {
        return BAD_FILE;
    }
    // Nine floats a facet can exceed an int for a large count, so the reservation is capped;
    // append still grows past it.
    if (facets > 0) out.reserve(int(std::min<qint64>(facets * 9, 1 << 28)));
    // Facets are read in blocks; each keeps its 12-byte normal and 2-byte
    // attribute unread.
    constexpr qint64 kBlockFacets = 4096;
    QByteArray block;
    for (qint64 done = 0; done < facets;) {
        const qint64 count = std::min(kBlockFacets, facets - done);
        block = file.read(count * facetSize_);
        if (block.size() != count * facetSize_) return BAD_FILE;
        for (qint64 k = 0; k < count; ++k, ++done) {
            // The block comes straight from the file, so its bytes are decoded here. Stepping over
            // the normal leaves the nine corner floats in bytes 12 to 47 of the facet.
            const auto* facet =
                reinterpret_cast<const std::uint8_t*>(block.constData()) + k * facetSize_ + 12;
            for (int c = 0; c < 9; ++c) {
                std::uint8_t bytes[4];
                for (int b = 0; b < 4; ++b) bytes[b] = LegacyByteTable::Decode(facet[c * 4 + b]);
                const std::uint32_t word = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                           std::uint32_t(bytes[2]) << 16 |
                                           std::uint32_t(bytes[3]) << 24;
                float value;
                std::memcpy(&value, &word, sizeof value);
                out.append(value);
            }
            const int percent = int(float(done + 1) / float(facets) * 100.0f);
            // Many facets of a large mesh share a percent, which is reported once; a mesh of 3
            // facets reports 33, 66 and 100.
            if (percent > progressMark_) {
                progressMark_ = percent;
                if (progress) progress(percent);
            }
            bool stop = false;
            if (cancel) cancel(stop);
            // out keeps the facets up to and including this one, and OK does not tell a stopped
            // read from a full one.
            if (stop) return OK;
        }
    }
    return OK;
}

int CoreFileReader::ReadSupports(int index, QList<LegacySupportSegment>& segments) const {
    segments.clear();
    if (path_.isEmpty()) return NOT_OPEN;
    if (index < 0 || index >= int(index_.size())) return BAD_FILE;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return BAD_FILE;
    SegmentInput in(file);
    for (int offset : index_[std::size_t(index)].supportOffsets) {
        std::uint16_t marker = 0;
        qint64 size = 0;
        LegacySupportSegment segment;
        if (!in.Seek(offset) || !in.Marker(marker) || marker != kSupport || !in.Int(size) ||
            size < 4 || !in.Word(segment.typeWord)) {
            return BAD_FILE;
        }
        segment.kind = KindOf(segment.typeWord);
        // The older form is reported as a cylinder too, but its typeWord is the count and its
        // payload starts with the entries, where the newer payload starts with a 4-byte count.
        if (segment.kind == LegacySupportSegment::UNKNOWN)
            segment.kind = LegacySupportSegment::CYLINDER;
        segment.payload = file.read(size - 4);
        if (segment.payload.size() != size - 4) return BAD_FILE;
        segments.append(segment);
    }
    return OK;
}

int CoreFileReader::ReadSupports(int index, std::vector<ISupportCoreReader*>& readers) {
    readers.clear();
    if (path_.isEmpty()) return NOT_OPEN;
    // Destroys the readers of the previous call, so the pointers it gave out dangle from here on.
    readers_.clear();
    if (index < 0 || index >= int(index_.size())) return BAD_FILE;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return BAD_FILE;
    SegmentInput in(file);
    int result = OK;
    for (int offset : index_[std::size_t(index)].supportOffsets) {
        std::uint16_t marker = 0;
        qint64 size = 0;
        std::uint32_t typeWord = 0;
        if (!in.Seek(offset) || !in.Marker(marker) || marker != kSupport || !in.Int(size) ||
            size < 4 || !in.Word(typeWord)) {
            result = BAD_FILE;
            break;
        }
        std::unique_ptr<ISupportCoreReader> reader;
        std::uint32_t count = 0;
        qint64 entryBytes = 0;
        qint64 headBytes = 8;
        switch (KindOf(typeWord)) {
            case LegacySupportSegment::CYLINDER:
                reader = std::make_unique<CylinderReader>();
                entryBytes = 30;
                break;
            case LegacySupportSegment::CONE:
                reader = std::make_unique<ConeReader>();
                entryBytes = 50;
                break;
            case LegacySupportSegment::TREE:
                reader = std::make_unique<TreeReader>();
                entryBytes = 98;
                break;
            case LegacySupportSegment::BED:
                ApplyBaseType(typeWord, lastBaseType_);
                // Base type 0 yields no reader, though the setting has been updated by then.
                if (lastBaseType_ == 0) continue;
                reader = std::make_unique<BedReader>(typeWord >> 16 != 1);
                break;
            default:
                // The older cylinder form: the type word is the count.
                reader = std::make_unique<CylinderReader>();
                entryBytes = 30;
                headBytes = 4;
                count = typeWord;
                break;
        }
        // A bed leaves entryBytes at 0, so it passes by both checks and is read with a count of 0.
        if (entryBytes > 0 && headBytes == 8 && (size < 8 || !in.Word(count))) {
            result = BAD_FILE;
            break;
        }
        // The entries must lie inside their segment, as Open found them.
        if (entryBytes > 0 && qint64(count) * entryBytes > size - headBytes) {
            result = BAD_FILE;
            break;
        }
        if (reader->GetKind() == ISupportCoreReader::UNKNOWN) continue;
        if (reader->Read(file, int(count)) != OK) {
            result = BAD_FILE;
            break;
        }
        readers_.push_back(std::move(reader));
    }
    // Also reached after a break, so the readers made before a failure go out together with
    // BAD_FILE.
    for (const auto& reader : readers_) readers.push_back(reader.get());
    return result;
}

}  // namespace MeshIOInOut
