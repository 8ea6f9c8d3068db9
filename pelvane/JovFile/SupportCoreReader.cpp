/*
 * Turns the bytes of support records into lists of cylinder, cone and tree entries, and checks
 * such lists for usable numbers. The three Read methods give ReadEntries an entry size and a
 * lambda; ReadEntries fetches the bytes in one device read, EntryBlock decodes them and keeps a
 * cursor, and the lambda takes fields off that cursor. The order of calls in a lambda is therefore
 * the file layout.
 */
#include "JovFile/SupportCoreReader.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "JovFile/LegacyByteTable.h"
#include "JovFile/ThreemfTypes.h"

namespace MeshIOInOut {

namespace {

constexpr int kReadFailed = 2;

// The entries of one record, read in one block and decoded field by field.
class EntryBlock {
  public:
    bool Read(QIODevice& input, qint64 bytes) {
        data_.resize(std::size_t(bytes));
        // With zero bytes there is nothing to fetch and data() may be null, so the device is left
        // alone.
        if (bytes > 0 && input.read(reinterpret_cast<char*>(data_.data()), bytes) != bytes)
            return false;
        for (std::uint8_t& byte : data_) byte = LegacyByteTable::Decode(byte);
        at_ = 0;
        return true;
    }
    // Least significant byte first: decoded bytes 01 02 00 00 give 0x0201 = 513. The cursor moves
    // without a bounds test, so a decoder must take no more than its entry's bytes.
    std::uint32_t Word() {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word |= std::uint32_t(data_[at_++]) << (8 * i);
        return word;
    }
    int Int() { return std::int32_t(Word()); }
    float Float() {
        const std::uint32_t word = Word();
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    double Double() {
        // The low half is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated.
        const std::uint64_t low = Word();
        const std::uint64_t word = low | std::uint64_t(Word()) << 32;
        double value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    QVector3D Vector() {
        // x and y go through locals since the evaluation order of constructor arguments is
        // unspecified; a single read may stay in the call.
        const float x = Float();
        const float y = Float();
        return QVector3D(x, y, Float());
    }
    void Skip(std::size_t bytes) { at_ += bytes; }

  private:
    std::vector<std::uint8_t> data_;
    std::size_t at_ = 0;
};

// Reads whole entries of entryBytes each; the ones that the device holds are
// handed to decode, in order.
template <typename Entry, typename Decode>
int ReadEntries(QIODevice& input, int count, qint64 entryBytes, QList<Entry>& entries,
                Decode decode) {
    entries.clear();
    if (count <= 0) return 0;
    EntryBlock block;
    // A sequential device has no usable size, so the full count is asked of it. Otherwise only the
    // whole entries that remain are read: with count 5, 30-byte entries and 100 bytes left,
    // available is 3, so 90 bytes are read, three entries kept and 2 returned.
    const qint64 available = input.isSequential() ? qint64(count) * entryBytes
                                                  : (input.size() - input.pos()) / entryBytes;
    const qint64 whole = std::min<qint64>(count, std::max<qint64>(available, 0));
    if (!block.Read(input, whole * entryBytes)) return kReadFailed;
    entries.reserve(int(whole));
    for (qint64 i = 0; i < whole; ++i) {
        entries.append(decode(block));
        block.Skip(2);
    }
    return whole == count ? 0 : kReadFailed;
}

}  // namespace

int CylinderReader::Read(QIODevice& input, int count) {
    // 30 = 4 for the radius + 2 x 12 for the vectors + the 2 skipped; if the fields change, this
    // size must follow or later entries are read out of step.
    return ReadEntries(input, count, 30, entries_, [](EntryBlock& in) {
        CylinderEntry entry;
        entry.radius = in.Float();
        entry.a = in.Vector();
        entry.b = in.Vector();
        return entry;
    });
}

int ConeReader::Read(QIODevice& input, int count) {
    return ReadEntries(input, count, 50, entries_, [](EntryBlock& in) {
        ConeEntry entry;
        entry.d1 = in.Double();
        entry.d2 = in.Double();
        entry.d3 = in.Double();
        entry.a = in.Vector();
        entry.b = in.Vector();
        return entry;
    });
}

int TreeReader::Read(QIODevice& input, int count) {
    // 98 = 4 + 4 x 8 + 5 x 12 + 2.
    return ReadEntries(input, count, 98, entries_, [](EntryBlock& in) {
        TreeEntry entry;
        entry.type = in.Int();
        entry.d1 = in.Double();
        entry.d2 = in.Double();
        entry.d3 = in.Double();
        entry.d4 = in.Double();
        entry.a = in.Vector();
        entry.b = in.Vector();
        entry.c = in.Vector();
        entry.d = in.Vector();
        entry.e = in.Vector();
        return entry;
    });
}

namespace {

bool Sound(double value) {
    return std::isfinite(value) && std::abs(value) <= kMostSupportExtentMm;
}

bool Sound(const QVector3D& v) {
    return Sound(v.x()) && Sound(v.y()) && Sound(v.z());
}

}  // namespace

bool EntriesAreSound(const ISupportCoreReader& reader) {
    // GetKind alone decides the static_cast, so a reader must return the kind of its own class. An
    // empty list passes.
    switch (reader.GetKind()) {
        case ISupportCoreReader::CYLINDER: {
            const auto& entries = static_cast<const CylinderReader&>(reader).GetEntries();
            return std::all_of(entries.begin(), entries.end(), [](const CylinderEntry& e) {
                return Sound(e.radius) && Sound(e.a) && Sound(e.b);
            });
        }
        case ISupportCoreReader::CONE: {
            const auto& entries = static_cast<const ConeReader&>(reader).GetEntries();
            return std::all_of(entries.begin(), entries.end(), [](const ConeEntry& e) {
                return Sound(e.d1) && Sound(e.d2) && Sound(e.d3) && Sound(e.a) && Sound(e.b);
            });
        }
        case ISupportCoreReader::TREE: {
            const auto& entries = static_cast<const TreeReader&>(reader).GetEntries();
            return std::all_of(entries.begin(), entries.end(), [](const TreeEntry& e) {
                return Sound(e.d1) && Sound(e.d2) && Sound(e.d3) && Sound(e.d4) && Sound(e.a) &&
                       Sound(e.b) && Sound(e.c) && Sound(e.d) && Sound(e.e);
            });
        }
        default:
            return true;
    }
}

}  // namespace MeshIOInOut
