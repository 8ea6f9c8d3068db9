/*
 * Writes a 3MF package as a ZIP64 archive straight to a device. The model XML is cut into pieces
 * that worker threads generate and deflate independently, and the calling thread writes them in
 * order, so that together they form one deflate stream. Checksum and sizes are known only at the
 * end, so the model's local header is written first as a placeholder and filled in later, which
 * needs a seekable device. The two small fixed parts follow, then the central directory and the
 * end records built from the collected entries.
 */
#include "JovFile/ThreemfPackageWriter.h"

#include <QByteArray>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "JovFile/ThreemfWriter.h"

namespace JovCore {

namespace {

// The p prefix has to be declared here because objects, components, items and the build carry
// p:UUID attributes. The model element stays open until End closes it.
constexpr std::string_view kModelHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<model xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
    "unit=\"millimeter\" xml:lang=\"en-US\" "
    "xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\" "
    "xmlns:p=\"http://schemas.microsoft.com/3dmanufacturing/production/2015/06\" "
    "xmlns:b=\"http://schemas.microsoft.com/3dmanufacturing/beamlattice/2017/02\" "
    "xmlns:s=\"http://schemas.microsoft.com/3dmanufacturing/slice/2015/07\">\n";

constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "\t<Default Extension=\"jpeg\" ContentType=\"image/jpeg\" />\n"
    "\t<Default Extension=\"jpg\" ContentType=\"image/jpeg\" />\n"
    "\t<Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\" />\n"
    "\t<Default Extension=\"png\" ContentType=\"image/png\" />\n"
    "\t<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\" />\n"
    "\t<Default Extension=\"texture\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodeltexture\" />\n"
    "</Types>\n";

// The target has to name the same entry that Write stores the model under, apart from the leading
// slash. Renaming one without the other leaves the package without a reachable model.
constexpr std::string_view kRelationships =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "\t<Relationship Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\" "
    "Target=\"/3D/3dmodel.model\" Id=\"rel0\" />\n"
    "</Relationships>\n";

/// Lines (vertices, triangles, components) a piece of the model part holds
/// at most: about 2 MB of text.
constexpr std::size_t kLinesPerPiece = 32768;

std::string_view TypeName(int type) {
    switch (type) {
        case THREEMF_OTHER:
            return "other";
        case THREEMF_SUPPORT:
            return "support";
        case THREEMF_SOLIDSUPPORT:
            return "solidsupport";
        default:
            // An unknown type is written as a plain model, so the attribute always holds a valid
            // word.
            return "model";
    }
}

// Names and part numbers go into attribute values in double quotes, where a raw quote, ampersand
// or less-than sign would break the XML. The text is taken character by character, so an inserted
// "&amp;" is not escaped again.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

template <typename Integer>
void AppendInteger(std::string& out, Integer value) {
    // The longest 64-bit number takes 20 characters, so std::to_chars cannot run out of room. It
    // also ignores the locale, so no grouping signs can slip in.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, std::size_t(end - buffer));
}

void AppendCoordinate(std::string& out, float value) {
    char buffer[32];
    out.append(buffer, std::size_t(ThreemfPackageWriter::FormatCoordinate(value, buffer)));
}

/// lib3mf's test: the squares of the fields' differences from the identity
/// sum to less than 1e-7 (in single precision); such a transform is not
/// written.
bool IsIdentity(const ThreemfTransform& transform) {
    // A single field that is off by 0.0003 gives 9e-8 and still counts as identity; one off by
    // 0.0004 gives 1.6e-7 and is written.
    float sum = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const float d = transform.m[r][c] - (r == c ? 1.0f : 0.0f);
            sum += d * d;
        }
    }
    return sum < 1e-7f;
}

/// The twelve values as printf's %g gives them, the first three rows of the
/// four columns in turn.
void AppendTransform(std::string& out, const ThreemfTransform& transform) {
    // Columns are the outer loop, so the fourth column, the translation, comes last. A pure shift
    // by 5, 6, 7 is written as "1 0 0 0 1 0 0 0 1 5 6 7".
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (c != 0 || r != 0) out += ' ';
            char buffer[40];
            // Six significant digits in general format: 1234567 is written as "1.23457e+06".
            // Unlike printf, std::to_chars uses a decimal point in any locale.
            const auto end = std::to_chars(buffer, buffer + sizeof buffer,
                                           double(transform.m[r][c]), std::chars_format::general, 6)
                                 .ptr;
            out.append(buffer, std::size_t(end - buffer));
        }
    }
}

/// Random version 4 UUIDs, one stream per piece.
class UuidSource {
  public:
    explicit UuidSource(std::uint64_t seed) : random_(seed) {}

    void Append(std::string& out) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::uint64_t high = random_(), low = random_();
        // Bits 12 to 15 of the high word become the thirteenth hex digit, which must be 4 for the
        // version. The top two bits of the low word become binary 10, the variant, so the
        // seventeenth digit is 8, 9, a or b.
        high = (high & ~0xF000ull) | 0x4000ull;
        low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);
        // 32 hex digits and 4 hyphens fill the array exactly; there is no terminating zero, so the
        // length is passed along when it is appended.
        char text[36];
        int k = 0;
        for (int i = 0; i < 32; ++i) {
            if (i == 8 || i == 12 || i == 16 || i == 20) text[k++] = '-';
            const std::uint64_t word = i < 16 ? high : low;
            text[k++] = kHex[(word >> (60 - 4 * (i % 16))) & 0xF];
        }
        out.append(text, sizeof text);
    }

  private:
    std::mt19937_64 random_;
};

// A unit of work for one thread: a stretch of the model part that can be generated without knowing
// the text before it. For kObjects, begin and end are a range of objects; for vertices, triangles
// and components they are a range of lines within one object. The other kinds leave both at 0.
struct Piece {
    enum Kind { kStart, kObjects, kHead, kVertices, kMiddle, kTriangles, kComponents, kTail, kEnd };
    Kind kind = kStart;
    /// The object, or the first of a range of objects.
    std::size_t object = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// One piece of the part, deflated: its bytes end on a byte boundary (a
/// sync flush), the last one with the final block.
struct Deflated {
    std::vector<unsigned char> bytes;
    std::uint32_t crc = 0;
    // The length before compression, which crc32_combine needs to join the checksums of
    // neighbouring pieces.
    std::uint64_t length = 0;
    bool failed = false;
};

// Plans the model part as a list of pieces and turns any one of them into text. Generating changes
// no member, so several threads can share one instance as long as each brings its own UUID source
// and output string. The text is the concatenation of the pieces in list order.
class ModelText {
  public:
    ModelText(const std::vector<ThreemfWriterObject>& objects,
              const std::vector<ThreemfWriterComponent>& items)
        : objects_(objects), items_(items) {}

    std::vector<Piece> Pieces() const {
        std::vector<Piece> pieces;
        pieces.push_back({Piece::kStart, 0, 0, 0});
        std::size_t groupLines = 0;
        for (std::size_t o = 0; o < objects_.size(); ++o) {
            const ThreemfWriterObject& object = objects_[o];
            const std::size_t vertices = object.vertices.size() / 3;
            const std::size_t triangles = object.triangles.size() / 3;
            // The added 1 gives even an empty object some weight, so a group cannot take in an
            // unlimited number of them.
            const std::size_t lines = vertices + triangles + object.components.size() + 1;
            if (lines <= kLinesPerPiece) {
                // A small object joins the group before it only while the sum stays within the
                // limit: 20000 and 15000 lines make 35000 and so two pieces. After a large object
                // the last piece is a kTail, so a new group starts.
                if (pieces.back().kind == Piece::kObjects && groupLines + lines <= kLinesPerPiece) {
                    pieces.back().end = o + 1;
                    groupLines += lines;
                } else {
                    pieces.push_back({Piece::kObjects, o, o, o + 1});
                    groupLines = lines;
                }
                continue;
            }
            // A large object is cut into its own run of pieces. With 40000 vertices and 80000
            // triangles it gives a head, two vertex pieces, a middle, three triangle pieces and a
            // tail, eight in all; the last triangle piece covers 65536 to 80000.
            pieces.push_back({Piece::kHead, o, 0, 0});
            const auto split = [&](Piece::Kind kind, std::size_t count) {
                for (std::size_t b = 0; b < count; b += kLinesPerPiece)
                    pieces.push_back({kind, o, b, std::min(count, b + kLinesPerPiece)});
            };
            if (object.isComponents) {
                split(Piece::kComponents, object.components.size());
            } else {
                split(Piece::kVertices, vertices);
                pieces.push_back({Piece::kMiddle, o, 0, 0});
                split(Piece::kTriangles, triangles);
            }
            pieces.push_back({Piece::kTail, o, 0, 0});
        }
        pieces.push_back({Piece::kEnd, 0, 0, 0});
        return pieces;
    }

    // Appends the piece's text to out without clearing it. A group runs the same helpers over full
    // ranges that a split object spreads over several pieces, so both ways give the same markup
    // apart from the random UUIDs.
    void Generate(const Piece& piece, UuidSource& uuids, std::string& out) const {
        switch (piece.kind) {
            case Piece::kStart:
                out += kModelHead;
                out += objects_.empty() ? "\t<resources></resources>\n" : "\t<resources>\n";
                break;
            case Piece::kObjects:
                for (std::size_t o = piece.begin; o < piece.end; ++o) {
                    const ThreemfWriterObject& object = objects_[o];
                    Head(o, uuids, out);
                    if (object.isComponents) {
                        Components(object, 0, object.components.size(), uuids, out);
                    } else {
                        Vertices(object, 0, object.vertices.size() / 3, out);
                        Middle(object, out);
                        Triangles(object, 0, object.triangles.size() / 3, out);
                    }
                    Tail(object, out);
                }
                break;
            case Piece::kHead:
                Head(piece.object, uuids, out);
                break;
            case Piece::kVertices:
                Vertices(objects_[piece.object], piece.begin, piece.end, out);
                break;
            case Piece::kMiddle:
                Middle(objects_[piece.object], out);
                break;
            case Piece::kTriangles:
                Triangles(objects_[piece.object], piece.begin, piece.end, out);
                break;
            case Piece::kComponents:
                Components(objects_[piece.object], piece.begin, piece.end, uuids, out);
                break;
            case Piece::kTail:
                Tail(objects_[piece.object], out);
                break;
            case Piece::kEnd:
                End(uuids, out);
                break;
        }
    }

  private:
    /// The object's start tag and the opening of its mesh's vertices or of
    /// its components.
    void Head(std::size_t o, UuidSource& uuids, std::string& out) const {
        const ThreemfWriterObject& object = objects_[o];
        out += "\t\t<object id=\"";
        // Ids in the file start at 1 while the writer's object indices start at 0. Components and
        // build items add the same 1 to their references, so the three places must change
        // together.
        AppendInteger(out, o + 1);
        out += '"';
        if (!object.name.empty()) {
            out += " name=\"";
            AppendEscaped(out, object.name);
            out += '"';
        }
        if (!object.partNumber.empty()) {
            out += " partnumber=\"";
            AppendEscaped(out, object.partNumber);
            out += '"';
        }
        out += " type=\"";
        out += TypeName(object.type);
        out += "\" p:UUID=\"";
        uuids.Append(out);
        out += "\">\n";
        if (object.isComponents) {
            // An empty list is opened and closed here in one line. Tail tests the same condition
            // and leaves out the end tag, so both tests have to agree or the XML is no longer
            // balanced.
            out += object.components.empty() ? "\t\t\t<components></components>\n"
                                             : "\t\t\t<components>\n";
        } else {
            out += "\t\t\t<mesh>\n";
            out += object.vertices.empty() ? "\t\t\t\t<vertices></vertices>\n"
                                           : "\t\t\t\t<vertices>\n";
        }
    }

    static void Vertices(const ThreemfWriterObject& object, std::size_t begin, std::size_t end,
                         std::string& out) {
        for (std::size_t v = begin; v < end; ++v) {
            const float* xyz = object.vertices.data() + 3 * v;
            out += "\t\t\t\t\t<vertex x=\"";
            AppendCoordinate(out, xyz[0]);
            out += "\" y=\"";
            AppendCoordinate(out, xyz[1]);
            out += "\" z=\"";
            AppendCoordinate(out, xyz[2]);
            out += "\" />\n";
        }
    }

    // Closes the vertices that Head left open and opens the triangles that Tail will close. Vertex
    // pieces therefore have to lie between Head and this text, and triangle pieces between this
    // text and Tail.
    static void Middle(const ThreemfWriterObject& object, std::string& out) {
        if (!object.vertices.empty()) out += "\t\t\t\t</vertices>\n";
        out += object.triangles.empty() ? "\t\t\t\t<triangles></triangles>\n"
                                        : "\t\t\t\t<triangles>\n";
    }

    static void Triangles(const ThreemfWriterObject& object, std::size_t begin, std::size_t end,
                          std::string& out) {
        for (std::size_t t = begin; t < end; ++t) {
            const std::uint32_t* corners = object.triangles.data() + 3 * t;
            out += "\t\t\t\t\t<triangle v1=\"";
            AppendInteger(out, corners[0]);
            out += "\" v2=\"";
            AppendInteger(out, corners[1]);
            out += "\" v3=\"";
            AppendInteger(out, corners[2]);
            out += "\" />\n";
        }
    }

    static void Components(const ThreemfWriterObject& object, std::size_t begin, std::size_t end,
                           UuidSource& uuids, std::string& out) {
        for (std::size_t c = begin; c < end; ++c) {
            const ThreemfWriterComponent& component = object.components[c];
            out += "\t\t\t\t<component objectid=\"";
            AppendInteger(out, component.object + 1);
            out += '"';
            // The attribute is left out for a transform that is practically the identity, which is
            // what a 3MF reader assumes when it is absent.
            if (!IsIdentity(component.transform)) {
                out += " transform=\"";
                AppendTransform(out, component.transform);
                out += '"';
            }
            out += " p:UUID=\"";
            uuids.Append(out);
            out += "\" />\n";
        }
    }

    static void Tail(const ThreemfWriterObject& object, std::string& out) {
        if (object.isComponents) {
            if (!object.components.empty()) out += "\t\t\t</components>\n";
        } else {
            if (!object.triangles.empty()) out += "\t\t\t\t</triangles>\n";
            out += "\t\t\t</mesh>\n";
        }
        out += "\t\t</object>\n";
    }

    // Writes the build section and closes the model. With no objects the resources were already
    // closed by the start piece, and with no items the build is closed on its own line, so each
    // end tag is written under the opposite condition.
    void End(UuidSource& uuids, std::string& out) const {
        if (!objects_.empty()) out += "\t</resources>\n";
        out += "\t<build p:UUID=\"";
        uuids.Append(out);
        out += items_.empty() ? "\"></build>\n" : "\">\n";
        for (const ThreemfWriterComponent& item : items_) {
            out += "\t\t<item objectid=\"";
            AppendInteger(out, item.object + 1);
            out += "\" p:UUID=\"";
            uuids.Append(out);
            out += '"';
            if (!IsIdentity(item.transform)) {
                out += " transform=\"";
                AppendTransform(out, item.transform);
                out += '"';
            }
            out += " />\n";
        }
        if (!items_.empty()) out += "\t</build>\n";
        out += "</model>\n";
    }

    // Held by reference, so the caller's vectors must outlive this object and must not change
    // while threads generate text.
    const std::vector<ThreemfWriterObject>& objects_;
    const std::vector<ThreemfWriterComponent>& items_;
};

// Compresses one text on its own, with a fresh dictionary, so that pieces need nothing from one
// another. A piece that is not last ends in a sync flush, which leaves the stream open on a byte
// boundary and lets the next piece follow directly. Only the last one writes the final block that
// ends the stream.
Deflated Deflate(const std::string& text, bool last) {
    Deflated result;
    result.length = text.size();
    result.crc = std::uint32_t(
        crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), text.size()));
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits ask zlib for raw deflate data without its own header and checksum, as
    // zip entries require. A header in front of each piece would also break the joined stream.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        result.failed = true;
        return result;
    }
    // Room for the whole piece and the flush's marker, grown if need be.
    result.bytes.resize(deflateBound(&stream, uLong(text.size())) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t used = 0;
    for (;;) {
        // The output position is worked out again on each pass, because growing the vector may
        // have moved its memory.
        stream.next_out = result.bytes.data() + used;
        stream.avail_out = uInt(result.bytes.size() - used);
        const int status = deflate(&stream, flush);
        used = result.bytes.size() - stream.avail_out;
        if (status == Z_STREAM_ERROR) {
            result.failed = true;
            break;
        }
        // Done once all input is taken and the flush had room to finish.
        if (last ? status == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0)) break;
        // Reached when the output was too small. Doubling keeps the bytes written so far, and the
        // next call continues with the same flush mode, as zlib demands for an unfinished flush.
        result.bytes.resize(result.bytes.size() * 2);
    }
    result.bytes.resize(used);
    deflateEnd(&stream);
    return result;
}

// Little-endian fields of the zip records.
void Put16(QByteArray& out, std::uint32_t value) {
    // The bytes are taken out by shifting, so the order in the file does not depend on the
    // machine's own byte order.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void Put32(QByteArray& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put64(QByteArray& out, std::uint64_t value) {
    Put32(out, std::uint32_t(value & 0xFFFFFFFFu));
    Put32(out, std::uint32_t(value >> 32));
}

// What the zip directory has to know about one stored part. The values are filled in while the
// part is written and used again at the end for its central record; offset is the device position
// of its local header.
struct Entry {
    QByteArray name;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

constexpr std::uint32_t kVersion = 45;  // ZIP64
constexpr std::uint32_t kDeflated = 8;
// In a 32-bit size or offset field this value tells the reader to take the real number from the
// ZIP64 data instead.
constexpr std::uint32_t kUnknown32 = 0xFFFFFFFFu;

// Has the same length for the same name whatever the sizes are, because sizes are stored as fixed
// 64-bit fields: 30 bytes, the name and a 20-byte extra field. For the 16 characters of the
// model's name that is 66 bytes. Write relies on this when it overwrites the placeholder.
QByteArray LocalHeader(const Entry& entry) {
    QByteArray out;
    Put32(out, 0x04034b50u);
    Put16(out, kVersion);
    Put16(out, 0);  // flags
    Put16(out, kDeflated);
    Put16(out, 0);  // time
    Put16(out, 0);  // date
    Put32(out, entry.crc);
    Put32(out, kUnknown32);
    Put32(out, kUnknown32);
    Put16(out, std::uint32_t(entry.name.size()));
    // The extra field counts its own 4-byte heading as well: 4 bytes plus two 64-bit sizes make
    // 20.
    Put16(out, 20);
    out.append(entry.name);
    Put16(out, 1);  // ZIP64 extra: sizes
    Put16(out, 16);
    Put64(out, entry.size);
    Put64(out, entry.compressed);
    return out;
}

// Repeats the local header's values for the directory and adds where that header starts. The extra
// field is 28 bytes here, 4 for its heading and 24 for three numbers, whose order of size,
// compressed size and offset is fixed by the ZIP64 format.
QByteArray CentralRecord(const Entry& entry) {
    QByteArray out;
    Put32(out, 0x02014b50u);
    Put16(out, kVersion);
    Put16(out, kVersion);
    Put16(out, 0);
    Put16(out, kDeflated);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, entry.crc);
    Put32(out, kUnknown32);
    Put32(out, kUnknown32);
    Put16(out, std::uint32_t(entry.name.size()));
    Put16(out, 28);
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, 0x80);
    Put32(out, kUnknown32);
    out.append(entry.name);
    Put16(out, 1);
    Put16(out, 24);
    Put64(out, entry.size);
    Put64(out, entry.compressed);
    Put64(out, entry.offset);
    return out;
}

class DeviceOut {
  public:
    explicit DeviceOut(QIODevice& device) : device_(device) {}

    // A device may take fewer bytes than offered, so the rest is offered again, at most 1 GiB at a
    // time. A return of 0 counts as failure, since the loop might otherwise never end.
    bool Write(const char* data, std::uint64_t size) {
        while (size > 0) {
            const qint64 n = device_.write(data, qint64(std::min<std::uint64_t>(size, 1u << 30)));
            if (n <= 0) return false;
            data += n;
            size -= std::uint64_t(n);
        }
        return true;
    }
    bool Write(const QByteArray& bytes) {
        return Write(bytes.constData(), std::uint64_t(bytes.size()));
    }
    std::uint64_t Position() const { return std::uint64_t(device_.pos()); }
    bool Seek(std::uint64_t position) { return device_.seek(qint64(position)); }

  private:
    QIODevice& device_;
};

}  // namespace

int ThreemfPackageWriter::FormatCoordinate(float value, char* out) {
    // lib3mf's own conversion: the value times 10^6 in single precision,
    // truncated to a 64-bit integer (the integer's lowest value for
    // not-a-number), written with six decimals, or "0".
    const float scaled = value * 1000000.0f;
    // This is 2 to the power of 63. The comparison fails for not-a-number and for infinities too,
    // so the cast to an integer is made only when the value fits; outside that range it would be
    // undefined.
    constexpr float kLimit = 9.2233720368547758e18f;
    const std::int64_t units = std::fabs(scaled) < kLimit
                                   ? std::int64_t(scaled)
                                   : std::numeric_limits<std::int64_t>::min();
    if (units == 0) {
        out[0] = '0';
        return 1;
    }
    // The sign is removed in unsigned arithmetic because the lowest 64-bit integer has no positive
    // counterpart, and negating it as a signed number would overflow.
    const std::uint64_t magnitude =
        units < 0 ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    char* at = out;
    if (value < 0) *at++ = '-';
    at = std::to_chars(at, out + 24, magnitude / 1000000u).ptr;
    *at++ = '.';
    std::uint64_t fraction = magnitude % 1000000u;
    // The six digits are filled in from the right, which keeps leading zeros: 1.0625 leaves a
    // fraction of 62500, written as "062500".
    for (int k = 5; k >= 0; --k) {
        at[k] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return int(at + 6 - out);
}

ThreemfPackageWriter::ThreemfPackageWriter(const std::vector<ThreemfWriterObject>& objects,
                                           const std::vector<ThreemfWriterComponent>& items)
    : objects_(objects), items_(items) {}

// Returns at the first failure or cancellation and leaves on the device what was written until
// then, so discarding a partial file is up to the caller. The device has to be open for writing
// and able to seek back to the first header.
ThreemfPackageWriter::Result ThreemfPackageWriter::Write(QIODevice& device,
                                                         const ThreemfProgress& progress) {
    DeviceOut out(device);
    std::vector<Entry> entries;
    try {
        const ModelText text(objects_, items_);
        const std::vector<Piece> pieces = text.Pieces();

        Entry model;
        model.name = QByteArrayLiteral("3D/3dmodel.model");
        model.offset = out.Position();
        const QByteArray placeholder = LocalHeader(model);
        if (!out.Write(placeholder)) return Result::kDeviceFailed;

        // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
        // assumed; more than eight are not used. Two pieces per thread make a batch of at most 16,
        // which bounds how much compressed data waits in memory.
        const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        const std::size_t batch = 2 * std::size_t(threads);
        const std::uint64_t seed =
            std::random_device()() ^ (std::uint64_t(std::random_device()()) << 32);
        std::vector<Deflated> done(batch);
        int lastPercent = -1;
        for (std::size_t first = 0; first < pieces.size(); first += batch) {
            const std::size_t last = std::min(pieces.size(), first + batch);
            // The workers draw piece numbers from this shared counter, so a thread with a quick
            // piece simply takes the next. Each number is handed out once, and so each slot of
            // done has a single writer.
            std::atomic<std::size_t> next{first};
            std::atomic<bool> noMemory{false};
            const auto work = [&] {
                std::string buffer;
                for (std::size_t i; (i = next++) < last;) {
                    try {
                        buffer.clear();
                        // The seed depends on the piece's number and not on the thread, so pieces
                        // use separate streams and no generator is shared between threads.
                        UuidSource uuids(seed + 0x9E3779B97F4A7C15ull * (i + 1));
                        text.Generate(pieces[i], uuids, buffer);
                        done[i - first] = Deflate(buffer, i + 1 == pieces.size());
                    } catch (const std::bad_alloc&) {
                        // An exception that leaves a thread's function would end the program, so
                        // it is turned into a flag here and looked at after the join.
                        noMemory = true;
                    }
                }
            };
            std::vector<std::thread> pool;
            // The calling thread works too, hence one helper fewer. The piece list holds at least
            // the start and the end, and a batch has at least one piece, so the subtraction cannot
            // go below zero.
            const std::size_t helpers = std::min<std::size_t>(threads, last - first) - 1;
            for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
            work();
            // All helpers must have finished before the results are read or the batch is left,
            // since they use its local variables by reference.
            for (std::thread& thread : pool) thread.join();
            if (noMemory) return Result::kNoMemory;
            // Pieces are written in list order whatever order the threads finished in; the deflate
            // stream and the combined checksum both depend on it.
            for (std::size_t i = first; i < last; ++i) {
                Deflated& piece = done[i - first];
                if (piece.failed) return Result::kNoMemory;
                if (!out.Write(reinterpret_cast<const char*>(piece.bytes.data()),
                               piece.bytes.size())) {
                    return Result::kDeviceFailed;
                }
                // Joins the checksum of everything before with that of this piece, as if the text
                // had been summed in one run. The piece's uncompressed length goes in, not the
                // number of bytes written.
                model.crc =
                    std::uint32_t(crc32_combine(model.crc, piece.crc, z_off_t(piece.length)));
                model.size += piece.length;
                model.compressed += piece.bytes.size();
                // Frees the piece's buffer at once instead of keeping it until the slot is filled
                // again.
                piece = Deflated();
            }
            // Progress moves per batch: 40 pieces in batches of 16 report 40, 80 and 100. The
            // callback is asked only when the number changes, so cancelling takes effect between
            // batches.
            const int percent = int(100 * last / pieces.size());
            if (progress && percent != lastPercent) {
                lastPercent = percent;
                if (!progress(percent)) return Result::kCancelled;
            }
        }
        const std::uint64_t end = out.Position();
        // Now that checksum and sizes are known, the placeholder is overwritten by a header of
        // equal length. The position then goes back to the end of the data; otherwise the next
        // entry would overwrite the compressed model.
        if (!out.Seek(model.offset) || !out.Write(LocalHeader(model)) || !out.Seek(end))
            return Result::kDeviceFailed;
        entries.push_back(model);

        for (const auto& [name, part] :
             {std::pair{QByteArrayLiteral("[Content_Types].xml"), kContentTypes},
              std::pair{QByteArrayLiteral("_rels/.rels"), kRelationships}}) {
            // These texts are short enough to be deflated in one go as a last piece, so their
            // sizes are known before the header is written and no second pass is needed.
            const Deflated deflated = Deflate(std::string(part), true);
            if (deflated.failed) return Result::kNoMemory;
            Entry entry;
            entry.name = name;
            entry.crc = deflated.crc;
            entry.size = deflated.length;
            entry.compressed = deflated.bytes.size();
            entry.offset = out.Position();
            if (!out.Write(LocalHeader(entry)) ||
                !out.Write(reinterpret_cast<const char*>(deflated.bytes.data()),
                           deflated.bytes.size())) {
                return Result::kDeviceFailed;
            }
            entries.push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        return Result::kNoMemory;
    }

    // The directory starts where the last part ended. The tail is built in memory first, because
    // the records after it need its size and the position behind it.
    const std::uint64_t directory = out.Position();
    QByteArray tail;
    for (const Entry& entry : entries) tail.append(CentralRecord(entry));
    const std::uint64_t directorySize = std::uint64_t(tail.size());
    const std::uint64_t zip64End = directory + directorySize;
    Put32(tail, 0x06064b50u);
    // The ZIP64 end record gives its own size without the signature and this field: 56 bytes in
    // all, less 12, make 44.
    Put64(tail, 44);
    Put16(tail, kVersion);
    Put16(tail, kVersion);
    Put32(tail, 0);
    Put32(tail, 0);
    Put64(tail, entries.size());
    Put64(tail, entries.size());
    Put64(tail, directorySize);
    Put64(tail, directory);
    Put32(tail, 0x07064b50u);
    Put32(tail, 0);
    // The locator points to the ZIP64 end record, which lies directly behind the directory. A
    // reader finds the locator from the ordinary end record that follows it.
    Put64(tail, zip64End);
    Put32(tail, 1);
    Put32(tail, 0x06054b50u);
    Put16(tail, 0);
    Put16(tail, 0);
    Put16(tail, std::uint32_t(entries.size()));
    Put16(tail, std::uint32_t(entries.size()));
    Put32(tail, std::uint32_t(directorySize));
    // The directory's offset is marked as unknown in the ordinary end record, which sends the
    // reader to the ZIP64 record. Archives beyond 4 GiB are thus written in the same way as small
    // ones.
    Put32(tail, kUnknown32);
    Put16(tail, 0);
    if (!out.Write(tail)) return Result::kDeviceFailed;
    return Result::kWritten;
}

}  // namespace JovCore
