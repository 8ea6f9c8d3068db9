#include "JobFileFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ByteIO.h"
#include "Crc32.h"

namespace jovfile {
namespace {

constexpr unsigned char kMagic[8] = {'J', 'O', 'V', 'J', 'O', 'B', '\r', '\n'};

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
constexpr uint32_t kHead = FourCC("HEAD");
constexpr uint32_t kPtab = FourCC("PTAB");
constexpr uint32_t kPrev = FourCC("PREV");
constexpr uint32_t kModl = FourCC("MODL");
constexpr uint32_t kLayr = FourCC("LAYR");
constexpr uint32_t kEnd = FourCC("END ");

// Largest payload read into memory at once; a larger length is corruption.
constexpr uint64_t kMaxPayload = uint64_t(1) << 32;
// The smallest layer chunk (six i32, a u32 and four empty lists) and the end
// chunk: a layer count is bounded by the bytes left for them.
constexpr uint64_t kMinLayerChunk = kChunkHeaderSize + 7 * 4 + 4 * 4;
constexpr uint64_t kEndChunk = kChunkHeaderSize + 4;
// Payloads up to this size are read at once and then checked; a larger one
// is checked piece by piece first, so memory follows what the file holds,
// never the length it claims.
constexpr uint64_t kReadAtOnce = uint64_t(1) << 20;
// The header, a power table and the end chunk hold a few texts and numbers.
constexpr uint64_t kMaxSmallPayload = uint64_t(1) << 20;

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAt(int fd, uint64_t offset, void* data, std::size_t size) {
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Covers the type, the length and the payload, so a damaged type is caught too.
uint32_t ChunkCrcStart(uint32_t type, uint64_t length) {
    const uint32_t crc = Crc32(0, &type, sizeof(type));
    return Crc32(crc, &length, sizeof(length));
}

uint32_t ChunkCrc(uint32_t type, uint64_t length, const std::vector<unsigned char>& payload) {
    return Crc32(ChunkCrcStart(type, length), payload.data(), payload.size());
}

// The chunk CRC of the payload at offset, read in pieces of kReadAtOnce; the
// holes of a sparse file count as the zeros they read as, without reading
// them. False when the file cannot be read.
bool ChunkCrcAt(int fd, uint32_t type, uint64_t offset, uint64_t length, uint32_t& crc) {
    crc = ChunkCrcStart(type, length);
    std::vector<unsigned char> piece;
    const uint64_t end = offset + length;
    uint64_t pos = offset;
    while (pos < end) {
        // Where the next data lies; a file system without holes says here.
        uint64_t data = pos;
        const off_t found = ::lseek(fd, static_cast<off_t>(pos), SEEK_DATA);
        if (found >= 0) {
            data = static_cast<uint64_t>(found);
        } else if (errno == ENXIO) {
            data = end;  // a hole up to the end of the file
        }
        if (data > pos) {
            const uint64_t zeros = std::min(data, end) - pos;
            crc = Crc32Zeros(crc, zeros);
            pos += zeros;
            continue;
        }
        uint64_t until = end;
        const off_t hole = ::lseek(fd, static_cast<off_t>(pos), SEEK_HOLE);
        if (hole > static_cast<off_t>(pos)) until = std::min(until, static_cast<uint64_t>(hole));
        while (pos < until) {
            const std::size_t n = static_cast<std::size_t>(std::min(until - pos, kReadAtOnce));
            piece.resize(n);
            if (!ReadAt(fd, pos, piece.data(), n)) return false;
            crc = Crc32(crc, piece.data(), n);
            pos += n;
        }
    }
    return true;
}

// Checks the CRC of a chunk's payload: 0, 5 when it does not match, 2 when
// the file cannot be read. A payload of at most kReadAtOnce is read into
// payload on the way; a larger one is not read (payload is left empty).
int CheckChunk(int fd, uint32_t type, uint32_t crc, uint64_t offset, uint64_t length,
               std::vector<unsigned char>& payload) {
    payload.clear();
    if (length <= kReadAtOnce) {
        payload.resize(static_cast<std::size_t>(length));
        if (length && !ReadAt(fd, offset, payload.data(), payload.size())) return 2;
        return ChunkCrc(type, length, payload) == crc ? 0 : 5;
    }
    uint32_t actual = 0;
    if (!ChunkCrcAt(fd, type, offset, length, actual)) return 2;
    return actual == crc ? 0 : 5;
}

// A payload of a chunk whose CRC held: the bytes already read, or the file's.
bool ReadPayload(int fd, uint64_t offset, uint64_t length, std::vector<unsigned char>& payload) {
    if (payload.size() == length) return true;
    payload.resize(static_cast<std::size_t>(length));
    return ReadAt(fd, offset, payload.data(), payload.size());
}

bool DecodeLayerParameters(ByteReader& r, LayerRecord& l, uint32_t& dataCount, std::size_t& dataAt);

// The parameters of a layer chunk whose CRC held, and its compressed data's
// byte count; the data too when withData. Every list must lie inside the
// payload; the data are read only once their count has been checked so.
bool ReadLayerRecord(int fd, uint64_t offset, uint64_t length, std::vector<unsigned char>& payload,
                     bool withData, LayerRecord& l, uint64_t& dataSize) {
    // The parameters lie at the front; the data list is last.
    if (payload.size() != length) {
        payload.resize(static_cast<std::size_t>(std::min(length, kReadAtOnce)));
        if (!ReadAt(fd, offset, payload.data(), payload.size())) return false;
    }
    for (;;) {
        ByteReader r(payload.data(), payload.size());
        std::size_t dataAt = 0;
        uint32_t count = 0;
        if (DecodeLayerParameters(r, l, count, dataAt)) {
            if (count > length - dataAt) return false;
            dataSize = count;
            l.data.clear();
            if (!withData || count == 0) return true;
            if (dataAt + count <= payload.size()) {
                l.data.assign(payload.begin() + long(dataAt),
                              payload.begin() + long(dataAt + count));
                return true;
            }
            l.data.resize(count);
            return ReadAt(fd, offset + dataAt, l.data.data(), count);
        }
        // Lists longer than the first piece: the whole payload, whose CRC held.
        if (payload.size() == length) return false;
        if (!ReadPayload(fd, offset, length, payload)) return false;
    }
}

class ChunkFileWriter {
  public:
    explicit ChunkFileWriter(int fd) : fd_(fd) {}
    bool Chunk(uint32_t type, const std::vector<unsigned char>& payload) {
        ByteWriter h;
        const uint64_t length = payload.size();
        h.U32(type);
        h.U32(ChunkCrc(type, length, payload));
        h.U64(length);
        ++count_;
        size_ += kChunkHeaderSize + payload.size();
        return WriteAll(fd_, h.Bytes().data(), h.Bytes().size()) &&
               WriteAll(fd_, payload.data(), payload.size());
    }
    uint32_t Count() const { return count_; }
    uint64_t Size() const { return size_; }

  private:
    int fd_;
    uint32_t count_ = 0;
    uint64_t size_ = kFileHeaderSize;
};

std::vector<unsigned char> FileHeader(uint64_t fileSize, uint32_t chunkCount) {
    ByteWriter w;
    w.Raw(kMagic, sizeof(kMagic));
    w.U16(kFormatMajor);
    w.U16(kFormatMinor);
    w.U32(0);
    w.U64(fileSize);
    w.U32(chunkCount);
    w.U32(Crc32(0, w.Bytes().data(), w.Bytes().size()));
    return w.Bytes();
}

bool WriteContent(int fd, const JobContent& c, std::size_t layerCount,
                  const LayerPayloadSource& source) {
    // The real header goes in last, over this placeholder.
    const std::vector<unsigned char> placeholder(kFileHeaderSize, 0);
    if (!WriteAll(fd, placeholder.data(), placeholder.size())) return false;
    ChunkFileWriter w(fd);
    if (!w.Chunk(kHead, EncodeHeader(c.header))) return false;
    for (const PowerTable& t : c.powerTables) {
        if (!w.Chunk(kPtab, EncodePowerTable(t))) return false;
    }
    if (!c.preview.empty() && !w.Chunk(kPrev, c.preview)) return false;
    if (c.hasModel) {
        ByteWriter m;
        for (float v : c.model.values) m.F32(v);
        m.Raw(c.model.bytes.data(), c.model.bytes.size());
        if (!w.Chunk(kModl, m.Bytes())) return false;
    }
    std::vector<unsigned char> payload;
    for (std::size_t i = 0; i < layerCount; ++i) {
        if (!source(i, payload) || !w.Chunk(kLayr, payload)) return false;
    }
    ByteWriter end;
    end.U32(static_cast<uint32_t>(layerCount));
    if (!w.Chunk(kEnd, end.Bytes())) return false;
    const std::vector<unsigned char> header = FileHeader(w.Size(), w.Count());
    return ::pwrite(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
}

}  // namespace

std::vector<unsigned char> EncodeHeader(const JobHeader& h) {
    ByteWriter w;
    w.Text(h.toolVersion);
    w.Text(h.text2);
    w.Text(h.infoText);
    w.Text(h.versionText);
    w.I32(h.headerFlag);
    w.I32(h.layerCount);
    w.I32(h.jobValue5);
    w.I32(h.jobValue6);
    w.I32(h.jobValue7);
    w.I32(h.dcfOff);
    w.Text(h.model);
    w.I32(h.jobValue3);
    w.F32(h.layerHeight);
    w.I32(h.quality);
    w.Text(h.qualityWord);
    w.I32(h.modelValue);
    w.Text(h.fileVersion);
    for (const std::string& v : h.moduleVersions) w.Text(v);
    w.Text(h.hardwareId);
    w.Text(h.projectId);
    w.Text(h.projectKeyDigest);
    w.F64(h.printTimeSeconds);
    w.F64(h.resinAmount);
    w.U32(h.compressedTotal);
    w.Text(h.machineId);
    w.Text(h.materialId);
    return std::move(w.Bytes());
}

bool DecodeHeader(const std::vector<unsigned char>& payload, JobHeader& h) {
    ByteReader r(payload.data(), payload.size());
    h.toolVersion = r.Text();
    h.text2 = r.Text();
    h.infoText = r.Text();
    h.versionText = r.Text();
    h.headerFlag = r.I32();
    h.layerCount = r.I32();
    h.jobValue5 = r.I32();
    h.jobValue6 = r.I32();
    h.jobValue7 = r.I32();
    h.dcfOff = r.I32();
    h.model = r.Text();
    h.jobValue3 = r.I32();
    h.layerHeight = r.F32();
    h.quality = r.I32();
    h.qualityWord = r.Text();
    h.modelValue = r.I32();
    h.fileVersion = r.Text();
    for (std::string& v : h.moduleVersions) v = r.Text();
    h.hardwareId = r.Text();
    h.projectId = r.Text();
    h.projectKeyDigest = r.Text();
    h.printTimeSeconds = r.F64();
    h.resinAmount = r.F64();
    h.compressedTotal = r.U32();
    h.machineId = r.Text();
    // Format 1.0 ends here; later fields stay empty for its files.
    h.materialId.clear();
    if (!r.AtEnd()) h.materialId = r.Text();
    return !r.Failed() && h.layerCount >= 0;
}

std::vector<unsigned char> EncodePowerTable(const PowerTable& t) {
    ByteWriter w;
    w.Text(t.tableName);
    w.Text(t.powerValue);
    for (int32_t v : t.power) w.I32(v);
    w.F32(t.layerHeight);
    w.Text(t.qualityWord);
    w.U16(t.qualityFlag);
    w.U8(t.arvoFlag ? 1 : 0);
    return std::move(w.Bytes());
}

bool DecodePowerTable(const std::vector<unsigned char>& payload, PowerTable& t) {
    ByteReader r(payload.data(), payload.size());
    t.tableName = r.Text();
    t.powerValue = r.Text();
    for (int32_t& v : t.power) v = r.I32();
    t.layerHeight = r.F32();
    t.qualityWord = r.Text();
    t.qualityFlag = r.U16();
    t.arvoFlag = r.U8() != 0;
    return !r.Failed();
}

namespace {
// The parameters of a layer payload and the count of its data list, which
// begins at dataAt; false when the parameters do not fit in r's span.
bool DecodeLayerParameters(ByteReader& r, LayerRecord& l, uint32_t& dataCount,
                           std::size_t& dataAt) {
    l.layerIndex = r.I32();
    l.firstRow = r.I32();
    l.lastRow = r.I32();
    l.value5 = r.I32();
    l.value6 = r.I32();
    l.resinAmount = r.I32();
    l.powerTableIndex = r.U32();
    l.bytes = r.List<unsigned char>();
    l.shorts = r.List<uint16_t>();
    l.floats = r.List<float>();
    dataCount = r.U32();
    dataAt = r.Position();
    return !r.Failed();
}

// The layer's parameters without its data, as the layer record and header
// part 103 both write them.
void WriteLayerParameters(ByteWriter& w, const LayerRecord& l) {
    w.I32(l.layerIndex);
    w.I32(l.firstRow);
    w.I32(l.lastRow);
    w.I32(l.value5);
    w.I32(l.value6);
    w.I32(l.resinAmount);
    w.U32(l.powerTableIndex);
    w.List(l.bytes);
    w.List(l.shorts);
    w.List(l.floats);
}
}  // namespace

std::vector<unsigned char> EncodeLayer(const LayerRecord& l) {
    ByteWriter w;
    WriteLayerParameters(w, l);
    w.List(l.data);
    return std::move(w.Bytes());
}

bool DecodeLayer(const std::vector<unsigned char>& payload, LayerRecord& l) {
    ByteReader r(payload.data(), payload.size());
    uint32_t count = 0;
    std::size_t dataAt = 0;
    if (!DecodeLayerParameters(r, l, count, dataAt) || count > payload.size() - dataAt) {
        return false;
    }
    l.data.assign(payload.begin() + long(dataAt), payload.begin() + long(dataAt + count));
    return true;
}

std::vector<unsigned char> EncodeHeaderPart101(const JobContent& c) {
    return EncodeHeader(c.header);
}

std::vector<unsigned char> EncodeHeaderPart102(const JobContent& c) {
    ByteWriter w;
    w.U32(static_cast<uint32_t>(c.powerTables.size()));
    for (const PowerTable& t : c.powerTables) {
        const std::vector<unsigned char> payload = EncodePowerTable(t);
        w.U32(static_cast<uint32_t>(payload.size()));
        w.Raw(payload.data(), payload.size());
    }
    return std::move(w.Bytes());
}

std::vector<unsigned char> EncodeHeaderPart103(const std::vector<LayerRecord>& layers,
                                               const std::vector<uint64_t>& dataSizes) {
    ByteWriter w;
    w.U32(static_cast<uint32_t>(layers.size()));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        WriteLayerParameters(w, layers[i]);
        w.U64(i < dataSizes.size() ? dataSizes[i] : 0);
    }
    return std::move(w.Bytes());
}

int WriteJobFile(const std::string& path, const JobContent& content,
                 const std::vector<const LayerRecord*>& layers) {
    return WriteJobFile(path, content, layers.size(),
                        [&layers](std::size_t i, std::vector<unsigned char>& payload) {
                            payload = EncodeLayer(*layers[i]);
                            return true;
                        });
}

int WriteJobFile(const std::string& path, const JobContent& content, std::size_t layerCount,
                 const LayerPayloadSource& source) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // Beside the target: a rename only replaces a file on the same file system.
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return 4;
    bool ok = WriteContent(fd, content, layerCount, source) && ::fsync(fd) == 0;
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        std::error_code ec;
        fs::rename(name, target, ec);
        ok = !ec;
    }
    if (!ok) {
        ::unlink(name.c_str());
        return 4;
    }
    return 0;
}

namespace {

// Checks the file header of the open file fd of size bytes: 0 with its
// chunk count, or the result code.
int ReadFileHeader(int fd, uint64_t size, uint32_t& chunkCount) {
    unsigned char head[kFileHeaderSize] = {};
    const std::size_t headRead =
        size < kFileHeaderSize ? static_cast<std::size_t>(size) : kFileHeaderSize;
    if (!ReadAt(fd, 0, head, headRead)) return size == 0 ? 3 : 2;
    if (std::memcmp(head, kMagic, headRead < 8 ? headRead : 8) != 0 || headRead == 0) {
        return 3;
    }
    if (headRead < kFileHeaderSize) return 4;
    ByteReader hr(head, kFileHeaderSize);
    hr.U64();  // magic
    const uint16_t major = hr.U16();
    hr.U16();  // minor: later minors only append
    hr.U32();  // flags
    const uint64_t recordedSize = hr.U64();
    chunkCount = hr.U32();
    const uint32_t headerCrc = hr.U32();
    if (Crc32(0, head, kFileHeaderSize - 4) != headerCrc) return 5;
    if (major > kFormatMajor) return 1;
    if (major < 1) return 5;
    if (recordedSize != size) return 4;
    // Every chunk has at least its own header.
    if (chunkCount > (size - kFileHeaderSize) / kChunkHeaderSize) return 5;
    return 0;
}

// The walk over the chunks of an open job file, which fills the job's
// content and layer lists. Each step gives 0 or the result code.
class ChunkWalk {
  public:
    ChunkWalk(OpenedJob& job, uint32_t chunkCount)
        : job_(job), content_(job.content), chunkCount_(chunkCount) {}

    /// Every chunk after the file header, in file order (a header-only open
    /// stops before the model and the layers), then the completeness checks.
    int Run();

  private:
    /// One chunk's payload by its type; the header must come first.
    int ReadChunk(uint32_t type, uint64_t offset, uint64_t payloadOffset, uint64_t length);
    /// The header: the layer lists are sized once their count fits the file.
    int ReadHead(uint64_t payloadOffset, uint64_t length);
    /// A layer's parameters, at an index of the header's count not seen yet.
    int ReadLayer(uint64_t offset, uint64_t payloadOffset, uint64_t length);
    /// A full open: the end chunk, the chunk count and every layer are there.
    int CheckComplete() const;

    OpenedJob& job_;
    JobContent& content_;
    const uint32_t chunkCount_;
    bool haveHead_ = false, haveEnd_ = false;
    uint32_t endCount_ = 0;
    std::vector<bool> seen_;
    uint32_t chunks_ = 0;
    std::vector<unsigned char> payload_;
};

int ChunkWalk::Run() {
    const int fd = job_.fd;
    const uint64_t size = job_.fileSize;
    uint64_t offset = kFileHeaderSize;
    while (offset < size) {
        if (size - offset < kChunkHeaderSize) return 4;
        unsigned char ch[kChunkHeaderSize];
        if (!ReadAt(fd, offset, ch, sizeof(ch))) return 2;
        ByteReader cr(ch, sizeof(ch));
        const uint32_t type = cr.U32();
        const uint32_t crc = cr.U32();
        const uint64_t length = cr.U64();
        if (length > size - offset - kChunkHeaderSize) return 4;
        if (length > kMaxPayload) return 5;
        ++chunks_;
        if (haveEnd_) return 5;  // nothing may follow the end chunk
        const uint64_t payloadOffset = offset + kChunkHeaderSize;
        // A header-only open stops before the model and the layers.
        if (job_.headerOnly && (type == kModl || type == kLayr || type == kEnd)) break;
        if ((type == kHead || type == kPtab || type == kEnd) && length > kMaxSmallPayload) {
            return 5;
        }
        // Nothing is sized by the length before the payload's CRC holds.
        const int checked = CheckChunk(fd, type, crc, payloadOffset, length, payload_);
        if (checked != 0) return checked;
        if (type != kLayr && !ReadPayload(fd, payloadOffset, length, payload_)) return 2;
        const int read = ReadChunk(type, offset, payloadOffset, length);
        if (read != 0) return read;
        offset = payloadOffset + length;
    }
    if (!haveHead_) return 5;
    if (job_.headerOnly) {
        job_.layers.clear();
        return 0;
    }
    return CheckComplete();
}

int ChunkWalk::ReadChunk(uint32_t type, uint64_t offset, uint64_t payloadOffset, uint64_t length) {
    if (type == kHead) return ReadHead(payloadOffset, length);
    if (!haveHead_) return 5;  // the header comes first
    if (type == kPtab) {
        PowerTable t;
        if (!DecodePowerTable(payload_, t)) return 5;
        content_.powerTables.push_back(std::move(t));
    } else if (type == kPrev) {
        content_.preview = payload_;
    } else if (type == kModl) {
        ByteReader mr(payload_.data(), payload_.size());
        for (float& v : content_.model.values) v = mr.F32();
        if (mr.Failed()) return 5;
        content_.model.bytes = mr.Rest();
        content_.hasModel = true;
    } else if (type == kLayr) {
        return ReadLayer(offset, payloadOffset, length);
    } else if (type == kEnd) {
        ByteReader er(payload_.data(), payload_.size());
        endCount_ = er.U32();
        if (er.Failed()) return 5;
        haveEnd_ = true;
    }
    return 0;
}

int ChunkWalk::ReadHead(uint64_t payloadOffset, uint64_t length) {
    if (haveHead_ || !DecodeHeader(payload_, content_.header)) return 5;
    haveHead_ = true;
    // Checked before anything is sized by it: the layers and the end
    // chunk must fit in what follows, and be counted in the header.
    const auto layerCount = static_cast<uint64_t>(content_.header.layerCount);
    const uint64_t rest = job_.fileSize - payloadOffset - length;
    if (layerCount + 2 > chunkCount_) return 5;
    if (rest < kEndChunk || layerCount > (rest - kEndChunk) / kMinLayerChunk) return 5;
    seen_.assign(static_cast<std::size_t>(content_.header.layerCount), false);
    job_.layers.assign(seen_.size(), LayerLocation{});
    if (!job_.headerOnly) {
        job_.layerParameters.assign(seen_.size(), LayerRecord{});
        job_.layerDataSizes.assign(seen_.size(), 0);
    }
    return 0;
}

int ChunkWalk::ReadLayer(uint64_t offset, uint64_t payloadOffset, uint64_t length) {
    LayerRecord l;
    uint64_t dataSize = 0;
    if (!ReadLayerRecord(job_.fd, payloadOffset, length, payload_, false, l, dataSize)) return 5;
    if (l.layerIndex < 0 || static_cast<std::size_t>(l.layerIndex) >= seen_.size() ||
        seen_[static_cast<std::size_t>(l.layerIndex)]) {
        return 5;
    }
    if (l.powerTableIndex != kNoPowerTable && l.powerTableIndex >= content_.powerTables.size()) {
        return 5;
    }
    const auto index = static_cast<std::size_t>(l.layerIndex);
    seen_[index] = true;
    job_.layers[index] = {offset, length};
    job_.layerDataSizes[index] = dataSize;
    job_.layerParameters[index] = std::move(l);
    return 0;
}

int ChunkWalk::CheckComplete() const {
    if (!haveEnd_ || chunks_ != chunkCount_) return 5;
    if (endCount_ != static_cast<uint32_t>(content_.header.layerCount)) return 5;
    for (bool s : seen_) {
        if (!s) return 5;
    }
    return 0;
}

}  // namespace

int OpenJobFile(const std::string& path, bool headerOnly, OpenedJob& job) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 99 : 2;
    if (!S_ISREG(st.st_mode)) return 2;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 2;
    OpenedJob opened;
    opened.fd = fd;
    opened.headerOnly = headerOnly;
    auto fail = [&](int code) {
        ::close(fd);
        return code;
    };
    if (::fstat(fd, &st) != 0) return fail(2);
    opened.fileSize = static_cast<uint64_t>(st.st_size);
    uint32_t chunkCount = 0;
    const int header = ReadFileHeader(fd, opened.fileSize, chunkCount);
    if (header != 0) return fail(header);
    const int chunks = ChunkWalk(opened, chunkCount).Run();
    if (chunks != 0) return fail(chunks);
    CloseJob(job);
    job = std::move(opened);
    return 0;
}

void CloseJob(OpenedJob& job) {
    if (job.fd >= 0) ::close(job.fd);
    job = OpenedJob{};
}

int ReadLayerChunk(const OpenedJob& job, int layerIndex, LayerRecord& layer) {
    const LayerLocation& loc = job.layers[static_cast<std::size_t>(layerIndex)];
    unsigned char ch[kChunkHeaderSize];
    if (!ReadAt(job.fd, loc.offset, ch, sizeof(ch))) return 5;
    ByteReader cr(ch, sizeof(ch));
    const uint32_t type = cr.U32();
    const uint32_t crc = cr.U32();
    const uint64_t length = cr.U64();
    if (type != kLayr || length != loc.length) return 5;
    // The file may have changed since it was opened: checked as at the open.
    const uint64_t payloadOffset = loc.offset + kChunkHeaderSize;
    std::vector<unsigned char> payload;
    if (CheckChunk(job.fd, type, crc, payloadOffset, length, payload) != 0) return 5;
    LayerRecord l;
    uint64_t dataSize = 0;
    if (!ReadLayerRecord(job.fd, payloadOffset, length, payload, true, l, dataSize) ||
        l.layerIndex != layerIndex) {
        return 5;
    }
    layer = std::move(l);
    return 0;
}

}  // namespace jovfile
