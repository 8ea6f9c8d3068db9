/*
 * Turns a mesh into OBJ text in memory, then puts that text on disk by swapping in a finished
 * file. Format first checks the indices of the live facets, and its later passes rely on that
 * check instead of testing bounds again. It then emits texture coordinates, vertex lines and
 * faces. Vertex lines are numbered as they are written, and a per-corner table carries those
 * numbers to the faces, so the vertex pass has to come first. Write hands the text to
 * ReplaceFileAtomically only after Format has succeeded.
 */
#include "ObjWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace jovmesh::io {
namespace {

/// Truncation toward zero to 64 bits; out-of-range values and NaN give the
/// "integer indefinite" value that the processor's conversion gives.
std::int64_t TruncateToInt64(float value) {
    // The negated test also catches NaN, for which both comparisons are false. Casting a value
    // outside the 64-bit range would be undefined, so it must not reach the cast below.
    if (!(value > -9.2233720368547758e18f && value < 9.2233720368547758e18f)) return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

// Works in unsigned arithmetic, where overflow wraps instead of being undefined. The multipliers
// differ, so the position of a value counts: (1, 0, 0) gives 108881 and (0, 0, 1) gives 118081.
std::uint64_t MixKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    return static_cast<std::uint64_t>(z) * 118081u + static_cast<std::uint64_t>(y) * 110881u +
           static_cast<std::uint64_t>(x) * 108881u;
}

// Neighbouring byte values end up about 3921 apart (0 gives 0, 1 gives 3921, 255 gives 1000003),
// so the truncation cannot merge two different bytes.
std::int64_t ColourChannelKey(std::uint8_t c) {
    const float unit = static_cast<float>(c / 255.0);
    return TruncateToInt64(unit * 1000003.0f);
}

std::uint64_t ColourKey(const std::uint8_t* rgb) {
    return MixKey(ColourChannelKey(rgb[0]), ColourChannelKey(rgb[1]), ColourChannelKey(rgb[2]));
}

// to_chars ignores the locale, so the decimal separator is a point everywhere. The largest double
// has 309 digits before the point, which fits in 400 bytes with a sign and the 5 decimals used
// here. No terminating null is written, hence the append by pointer range.
void AppendFixed(std::string* text, double value, int decimals) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    text->append(buffer, result.ptr);
}

void AppendInt(std::string* text, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text->append(buffer, result.ptr);
}

// Texture indices are checked only where Format may print them: on facets with a material, and
// only when not negative. A negative one is legal and leads to a face without texture coordinates.
bool LiveFacetsAreValid(const ObjMesh& mesh) {
    const std::size_t vertices = mesh.positions.size() / 3;
    const std::size_t texcoords = mesh.texcoords.size() / 2;
    for (const ObjFacet& facet : mesh.facets) {
        if (facet.deleted) continue;
        for (int k = 0; k < 3; ++k) {
            if (facet.vertex[k] < 0 || static_cast<std::size_t>(facet.vertex[k]) >= vertices)
                return false;
            if (facet.material >= 0 && facet.texcoord[k] >= 0 &&
                static_cast<std::size_t>(facet.texcoord[k]) >= texcoords)
                return false;
        }
    }
    return true;
}

}  // namespace

bool ObjWriter::Format(const ObjMesh& mesh, std::string* text) {
    // Clearing comes before the check, so a false return leaves the text empty.
    text->clear();
    if (!LiveFacetsAreValid(mesh)) return false;
    const std::size_t vertexCount = mesh.positions.size() / 3;
    const std::size_t facetCount = mesh.facets.size();

    // The map visits materials in ascending order, with negative ones first, and each list keeps
    // facet order. The output is therefore the same for the same mesh.
    std::map<int, std::vector<std::size_t>> groups;
    for (std::size_t f = 0; f < facetCount; ++f)
        if (!mesh.facets[f].deleted) groups[mesh.facets[f].material].push_back(f);

    text->append("mtllib output.mtl\n");
    for (std::size_t t = 0; t + 1 < mesh.texcoords.size(); t += 2) {
        text->append("vt ");
        AppendFixed(text, mesh.texcoords[t], 5);
        text->push_back(' ');
        AppendFixed(text, mesh.texcoords[t + 1], 5);
        text->push_back('\n');
    }

    // Incidences of each vertex in facet order, corner order (live facets only).
    std::vector<std::size_t> first(vertexCount + 1, 0);
    // Counts go one place to the right so that the running sum turns them into start offsets.
    // Facets (0, 1, 2) and (0, 2, 3) use the vertices 2, 1, 2 and 1 times, and first becomes 0, 2,
    // 3, 5, 6: vertex 2 owns entries 3 and 4.
    for (const ObjFacet& facet : mesh.facets)
        if (!facet.deleted)
            for (int k = 0; k < 3; ++k) ++first[facet.vertex[k] + 1];
    for (std::size_t v = 0; v < vertexCount; ++v) first[v + 1] += first[v];
    std::vector<std::pair<std::uint32_t, std::uint8_t>> incidences(first[vertexCount]);
    {
        // A separate copy of the offsets moves forward while filling, because the vertex loop
        // below still needs first unchanged.
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        for (std::size_t f = 0; f < facetCount; ++f)
            if (!mesh.facets[f].deleted)
                for (int k = 0; k < 3; ++k)
                    incidences[fill[mesh.facets[f].vertex[k]]++] = {static_cast<std::uint32_t>(f),
                                                                    static_cast<std::uint8_t>(k)};
    }

    // Entry 3 * f + k is the zero-based number of the "v" line used by corner k of facet f.
    // Entries of deleted facets stay 0 and are not read, as groups leaves those facets out.
    std::vector<long long> outputNumber(facetCount * 3, 0);
    long long nextNumber = 0;
    std::vector<std::pair<std::uint64_t, long long>> colourLines;
    // One vertex yields a line for each distinct colour among its untextured corners, plus one
    // shared line if it has textured corners. A vertex without live facets yields none, so line
    // numbers do not follow mesh indices.
    for (std::size_t v = 0; v < vertexCount; ++v) {
        colourLines.clear();
        long long texturedLine = -1;
        const float* p = &mesh.positions[3 * v];
        auto appendPosition = [&] {
            text->append("v ");
            AppendFixed(text, p[0], 5);
            text->push_back(' ');
            AppendFixed(text, p[1], 5);
            text->push_back(' ');
            AppendFixed(text, p[2], 5);
        };
        // A vertex shared by very many facets looks its colours up by key,
        // so that a fan of differently coloured corners stays linear.
        const bool manyIncidences = first[v + 1] - first[v] > 32;
        std::unordered_map<std::uint64_t, long long> colourLineByKey;
        for (std::size_t i = first[v]; i < first[v + 1]; ++i) {
            const auto [f, k] = incidences[i];
            const ObjFacet& facet = mesh.facets[f];
            long long& slot = outputNumber[3 * f + k];
            if (facet.material < 0) {
                const std::uint8_t* rgb = facet.colors + 3 * k;
                const std::uint64_t key = ColourKey(rgb);
                long long number = -1;
                if (manyIncidences) {
                    const auto found = colourLineByKey.find(key);
                    if (found != colourLineByKey.end()) number = found->second;
                } else {
                    // Keys in this list are unique, so at most one entry matches and the loop
                    // needs no early exit.
                    for (const auto& [seen, line] : colourLines)
                        if (seen == key) number = line;
                }
                if (number < 0) {
                    // Taking a number and appending a "v" line must stay paired, here and in the
                    // textured branch, or every later face would point at the wrong line.
                    number = nextNumber++;
                    if (manyIncidences)
                        colourLineByKey.emplace(key, number);
                    else
                        colourLines.push_back({key, number});
                    appendPosition();
                    for (int c = 0; c < 3; ++c) {
                        text->push_back(' ');
                        AppendFixed(text, rgb[c] / 255.0, 3);
                    }
                    text->push_back('\n');
                }
                slot = number;
            } else {
                // Every textured corner of a vertex has the vertex's own position key.
                if (texturedLine < 0) {
                    texturedLine = nextNumber++;
                    appendPosition();
                    text->push_back('\n');
                }
                slot = texturedLine;
            }
        }
    }

    for (const auto& [material, members] : groups) {
        text->append("usemtl ");
        AppendInt(text, material);
        text->push_back('\n');
        for (std::size_t f : members) {
            const ObjFacet& facet = mesh.facets[f];
            // A textured facet without texture coordinates gets a plain face.
            const bool textured = facet.material >= 0 && facet.texcoord[0] >= 0 &&
                                  facet.texcoord[1] >= 0 && facet.texcoord[2] >= 0;
            text->push_back('f');
            for (int k = 0; k < 3; ++k) {
                text->push_back(' ');
                // OBJ indices start at one. A corner with line number 4 and texture coordinate 2
                // is written as "5/3", or as "5" on a plain face.
                AppendInt(text, outputNumber[3 * f + k] + 1);
                if (textured) {
                    text->push_back('/');
                    AppendInt(text, static_cast<long long>(facet.texcoord[k]) + 1);
                }
            }
            text->push_back('\n');
        }
    }
    return true;
}

// The temporary name extends path itself, which keeps both files in one directory so that rename
// can replace the old file in one step.
bool ReplaceFileAtomically(const std::string& path, const std::string& text) {
    std::random_device entropy;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(entropy()));
        temporary = path + suffix;
        // O_EXCL makes open fail if the name is taken, so an existing file is not overwritten.
        // Only that failure is retried, with a new suffix; any other error ends the attempt at
        // once.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    // write may accept only part of the data, so done tracks the progress. An interrupted call is
    // repeated, while a result of zero counts as failure and keeps the loop from spinning.
    while (ok && done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(written);
    }
    // The data is flushed before the rename, so that the final name does not come to stand for
    // contents that have not reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // close runs even after an earlier failure, to release the descriptor, and its own error also
    // prevents the rename.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

bool ObjWriter::Write(const std::string& path, const ObjMesh& mesh) {
    std::string text;
    if (!Format(mesh, &text)) return false;
    return ReplaceFileAtomically(path, text);
}

}  // namespace jovmesh::io
