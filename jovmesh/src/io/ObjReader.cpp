/*
 * Reads OBJ text line by line into a triangle soup without shared vertices. Vertex and texture
 * lines fill growing tables, and a face line looks its corners up there, so it can name only
 * records that stand above it. Three-cornered faces are appended directly; larger ones drop
 * repeated neighbours and go through the splitter first. Each facet extends corners, colour bytes,
 * texcoords and materials together, which keeps the four arrays in step. A face rejected for its
 * indices ends the import with an empty result.
 */
#include "ObjReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "TextNumbers.h"

namespace jovmesh::io {
namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// White-space separated words of one line.
class LineWords {
  public:
    explicit LineWords(std::string_view line) : line_(line) {}
    bool Next(std::string_view* word) {
        while (pos_ < line_.size() && IsSpace(line_[pos_])) ++pos_;
        if (pos_ >= line_.size()) return false;
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !IsSpace(line_[pos_])) ++pos_;
        *word = line_.substr(start, pos_ - start);
        return true;
    }

  private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

/// Reads numbers as a formatted stream does: after the first failure every
/// further read fails too and keeps the caller's default.
class NumberSequence {
  public:
    // Shares the word cursor with the caller, so reading starts after the keyword already taken
    // from the line.
    explicit NumberSequence(LineWords* words) : words_(words) {}
    bool Read(double* value) { return ReadAs(value, &ParseDoubleWord); }
    bool Read(float* value) { return ReadAs(value, &ParseFloatWord); }

  private:
    template <typename Real>
    bool ReadAs(Real* value, bool (*parse)(std::string_view, Real*)) {
        std::string_view word;
        Real parsed = 0;
        // The order matters: once failed_ is set no further word is consumed, and a word that does
        // not parse leaves *value alone.
        if (failed_ || !words_->Next(&word) || !parse(word, &parsed)) {
            failed_ = true;
            return false;
        }
        *value = parsed;
        return true;
    }

    LineWords* words_;
    bool failed_ = false;
};

/// Low eight bits of the truncation of value x 255 (0 for NaN).
std::uint8_t ColourByte(double value) {
    // 1.0 gives 255 and 0.5 gives 127. Values outside 0 to 1 wrap instead of clamping: 2.0 gives
    // 510 and then 254, while -0.1 gives -25 and then 231. Reducing in floating point first keeps
    // the cast within the range of a byte.
    const double scaled = std::trunc(value * 255.0);
    if (std::isnan(scaled) || std::isinf(scaled)) return 0;
    double low = std::fmod(scaled, 256.0);
    if (low < 0) low += 256.0;
    return static_cast<std::uint8_t>(low);
}

// Numbers as written in the file, counted from 1; -1 stands for an absent one.
struct FaceCorner {
    int vertexNumber;
    int texNumber;
};

struct ObjState {
    std::vector<float> positions;       // 3 per vertex
    std::vector<std::uint8_t> colours;  // 3 per vertex
    std::vector<double> texcoords;      // 2 per record
    // Number of "usemtl" lines seen so far minus one, so facets before the first such line get -1.
    long long materialCounter = -1;
    ImportedSoup* out = nullptr;
};

// Copies one triangle out of the tables. The vertex indices are zero-based and must already be
// checked, since the position and colour lookups here do not test them.
void AppendFacet(ObjState& state, const int vertex[3], const int uv[3]) {
    ImportedSoup& out = *state.out;
    // One corner without a texture index makes the whole facet untextured: its material becomes -1
    // and its three coordinate pairs 0, 0.
    const bool textured = uv[0] >= 0 && uv[1] >= 0 && uv[2] >= 0;
    const int material = textured ? static_cast<std::int16_t>(state.materialCounter) : -1;
    for (int k = 0; k < 3; ++k) {
        const std::size_t v = static_cast<std::size_t>(vertex[k]);
        out.corners.insert(out.corners.end(), &state.positions[3 * v], &state.positions[3 * v] + 3);
        out.colorBytes.insert(out.colorBytes.end(), &state.colours[3 * v],
                              &state.colours[3 * v] + 3);
        float u = 0, w = 0;
        // A triangulator record of six zeros may name a texture coordinate
        // that was never read: it reads as 0, 0.
        if (material >= 0 && static_cast<std::size_t>(uv[k]) < state.texcoords.size() / 2) {
            u = NarrowToFloat(state.texcoords[2 * uv[k]]);
            w = NarrowToFloat(state.texcoords[2 * uv[k] + 1]);
        }
        out.texcoords.push_back(u);
        out.texcoords.push_back(w);
    }
    out.materials.push_back(material);
}

// "7/3/2" gives vertex 7 and texture 3, and the third part is not used. "7//2" and "7" both give
// texture -1. A token with more than three parts is refused, and ReadFace then leaves that corner
// out.
bool ParseFaceCorner(std::string_view token, FaceCorner* corner) {
    const std::vector<std::string> parts = SplitByDelimiter(std::string(token), "/");
    if (parts.empty() || parts.size() > 3) return false;
    auto number = [](const std::string& part) { return part.empty() ? -1 : AtoiPrefix(part); };
    corner->vertexNumber = number(parts[0]);
    corner->texNumber = parts.size() >= 2 ? number(parts[1]) : -1;
    return true;
}

/// Handles one "f" line; false when it names a record that does not exist.
bool ReadFace(ObjState& state, LineWords& words, PolygonFaceSplitter splitter) {
    std::vector<FaceCorner> corners;
    std::string_view token;
    while (words.Next(&token)) {
        FaceCorner corner;
        if (ParseFaceCorner(token, &corner)) corners.push_back(corner);
    }
    // A face with too few corners is skipped without failing the file.
    if (corners.size() < 3) return true;
    const long long vertexCount = static_cast<long long>(state.positions.size() / 3);
    const long long texCount = static_cast<long long>(state.texcoords.size() / 2);
    for (const FaceCorner& c : corners) {
        // Widened before the subtraction, so even the smallest int cannot overflow. A vertex
        // number of 0 or below falls under zero here and is rejected, which means relative indices
        // fail the import.
        const long long v = static_cast<long long>(c.vertexNumber) - 1;
        const long long t = static_cast<long long>(c.texNumber) - 1;
        if (v < 0 || v >= vertexCount) return false;
        // Only the upper end is tested: a negative t is a corner without texture, which
        // AppendFacet handles.
        if (t >= texCount) return false;
    }
    if (corners.size() == 3) {
        int vertex[3], uv[3];
        for (int k = 0; k < 3; ++k) {
            vertex[k] = corners[k].vertexNumber - 1;
            // The vertex number is known to be at least 1 by now, but the texture number has no
            // lower check, hence the wider type.
            uv[k] = static_cast<int>(static_cast<long long>(corners[k].texNumber) - 1);
        }
        AppendFacet(state, vertex, uv);
        return true;
    }
    std::vector<PolygonFaceCorner> ring;
    ring.reserve(corners.size());
    for (const FaceCorner& c : corners) {
        const int v = c.vertexNumber - 1;
        PolygonFaceCorner corner{state.positions[3 * v], state.positions[3 * v + 1],
                                 state.positions[3 * v + 2], v,
                                 static_cast<int>(static_cast<long long>(c.texNumber) - 1)};
        // Drops a corner lying within 1e-6 on each axis of the last one kept, so a run of repeated
        // points reaches the splitter as one corner. The first and last corners of the ring are
        // not compared with each other.
        if (!ring.empty()) {
            const PolygonFaceCorner& last = ring.back();
            if (std::fabs(corner.x - last.x) <= 1e-6 && std::fabs(corner.y - last.y) <= 1e-6 &&
                std::fabs(corner.z - last.z) <= 1e-6)
                continue;
        }
        ring.push_back(corner);
    }
    for (const PolygonFaceTriangle& triangle : splitter(ring)) {
        // The splitter's vertex indices are tested again because AppendFacet uses them unchecked.
        // Facets already appended from this face do not survive a false return, since Read clears
        // the soup.
        for (int k = 0; k < 3; ++k)
            if (triangle.vertexIndex[k] < 0 || triangle.vertexIndex[k] >= vertexCount) return false;
        AppendFacet(state, triangle.vertexIndex, triangle.uvIndex);
    }
    return true;
}

}  // namespace

// Empty pieces are kept, so positions stay meaningful: "7//2" gives "7", "" and "2". The result
// has at least one piece, even for an empty text.
std::vector<std::string> SplitByDelimiter(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> parts;
    if (delimiter.empty()) return {text};
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
}

bool ObjReader::Read(const std::string& path, ImportedSoup* out) {
    out->Clear();
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file) return false;
    ObjState state;
    state.out = out;
    std::string line;
    while (std::getline(file, line)) {
        // Carriage returns count as white space, so CR LF files read alike.
        LineWords words(line);
        std::string_view keyword;
        if (!words.Next(&keyword)) continue;
        if (keyword == "v") {
            NumberSequence numbers(&words);
            // Coordinates are read as float directly: a decimal text close to
            // a float midpoint would round differently through a double.
            float xyz[3] = {0, 0, 0};
            // Vertices without colour come out white. Since a failed read blocks the later ones,
            // "v 1 2 3 0.5 x 0.2" gives 0.5, 1, 1.
            double rgb[3] = {1.0, 1.0, 1.0};
            for (float& value : xyz) numbers.Read(&value);
            for (double& value : rgb) numbers.Read(&value);
            // Position and colour grow by three entries for every "v" line, even a malformed one,
            // so one index serves both tables and later vertices keep their numbers.
            state.positions.insert(state.positions.end(), xyz, xyz + 3);
            for (double value : rgb) state.colours.push_back(ColourByte(value));
        } else if (keyword == "vt") {
            NumberSequence numbers(&words);
            double u = 0, v = 0;
            // A missing second number leaves v at 0, and the record is stored either way to keep
            // the numbering.
            if (numbers.Read(&u)) numbers.Read(&v);
            state.texcoords.push_back(u);
            state.texcoords.push_back(v);
        } else if (keyword == "f") {
            if (!ReadFace(state, words, splitter_)) {
                out->Clear();
                return false;
            }
        } else if (keyword == "usemtl") {
            // The material name is not read: each "usemtl" line starts a new index, even when it
            // repeats an earlier name.
            ++state.materialCounter;
        }
    }
    if (out->corners.empty()) {
        out->Clear();
        return false;
    }
    return true;
}

}  // namespace jovmesh::io
