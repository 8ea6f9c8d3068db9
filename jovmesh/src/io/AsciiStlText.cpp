#include "AsciiStlText.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "LargeBuffers.h"
#include "ParallelLoops.h"
#include "TextNumbers.h"

namespace jovmesh::io {
namespace {

constexpr std::size_t kBlockBytes = std::size_t(64) << 20;

/// Pieces below this size are not worth a thread of their own: 4 MiB at
/// the default threshold.
std::size_t PieceBytes() {
    return std::size_t(std::max<std::int64_t>(1, parallelThreshold())) * 8;
}

bool IsSpace(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool Holds(std::string_view word, std::string_view part) {
    return word.find(part) != std::string_view::npos;
}

/// Where the parse stands between two words.
struct ParseState {
    bool inside = false;
    int pending = 0;  ///< numbers still to read for the vertex in progress
    float xyz[3] = {0, 0, 0};
    bool stopped = false;  ///< a vertex lacked a number: nothing more is read

    bool SameAs(const ParseState& o) const {
        if (inside != o.inside || pending != o.pending || stopped != o.stopped) return false;
        // Numbers read so far of the vertex in progress.
        for (int k = 0; k < 3 - pending && pending > 0; ++k)
            if (std::memcmp(&xyz[k], &o.xyz[k], sizeof(float)) != 0) return false;
        return true;
    }
};

/// Parses the whole words of [p, end) from state, appending complete vertices.
void ParseWords(const char* p, const char* end, ParseState& state, std::vector<float>& out) {
    while (!state.stopped) {
        while (p < end && IsSpace(*p)) ++p;
        if (p == end) return;
        const char* start = p;
        while (p < end && !IsSpace(*p)) ++p;
        const std::string_view word(start, std::size_t(p - start));
        if (state.pending > 0) {
            double number = 0;
            if (!ParseDoubleWord(word, &number)) {
                state.stopped = true;
                return;
            }
            state.xyz[3 - state.pending] = NarrowToFloat(number);
            if (--state.pending == 0) out.insert(out.end(), state.xyz, state.xyz + 3);
            continue;
        }
        if (!state.inside) {
            if (Holds(word, "facet")) state.inside = true;
            continue;
        }
        if (Holds(word, "endfacet"))
            state.inside = false;
        else if (Holds(word, "vertex"))
            state.pending = 3;
    }
}

/// The start of the first word at or after from that holds "vertex" and
/// follows a blank; end when there is none.
const char* NextVertexWord(const char* from, const char* end) {
    const char* p = from;
    while (p < end && !IsSpace(*p)) ++p;
    while (p < end) {
        while (p < end && IsSpace(*p)) ++p;
        const char* start = p;
        while (p < end && !IsSpace(*p)) ++p;
        if (Holds(std::string_view(start, std::size_t(p - start)), "vertex")) return start;
    }
    return end;
}

/// Parses the whole words of [begin, end). Pieces that start at a "vertex"
/// word are parsed at once on the guess that a facet is open and no vertex
/// is in progress; a piece whose guess proves wrong is parsed again.
void ParseBlock(const char* begin, const char* end, ParseState& state, std::vector<float>& out) {
    const std::size_t bytes = std::size_t(end - begin);
    const int threads = std::max(1, omp_get_max_threads());
    const std::size_t pieces = std::min<std::size_t>(std::size_t(threads), bytes / PieceBytes());
    if (pieces <= 1) {
        ParseWords(begin, end, state, out);
        return;
    }
    std::vector<const char*> cut(pieces + 1);
    cut[0] = begin;
    cut[pieces] = end;
    for (std::size_t k = 1; k < pieces; ++k)
        cut[k] = std::max(cut[k - 1], NextVertexWord(begin + bytes * k / pieces, end));
    std::vector<std::vector<float>> parts(pieces);
    std::vector<ParseState> guess(pieces), reached(pieces);
    for (std::size_t k = 1; k < pieces; ++k) guess[k].inside = true;
    guess[0] = state;
    bool failed = false;
#pragma omp parallel for schedule(dynamic, 1) num_threads(int(pieces))
    for (std::size_t k = 0; k < pieces; ++k) {
        try {
            reserveLarge(parts[k], std::size_t(cut[k + 1] - cut[k]) / 8);
            reached[k] = guess[k];
            ParseWords(cut[k], cut[k + 1], reached[k], parts[k]);
        } catch (...) {
#pragma omp atomic write
            failed = true;
        }
    }
    if (failed) throw std::bad_alloc();
    std::size_t total = out.size();
    std::size_t used = 0;
    for (std::size_t k = 0; k < pieces; ++k) {
        if (k > 0 && !state.SameAs(guess[k])) {
            parts[k].clear();
            reached[k] = state;
            ParseWords(cut[k], cut[k + 1], reached[k], parts[k]);
        }
        state = reached[k];
        total += parts[k].size();
        used = k + 1;
        if (state.stopped) break;
    }
    // Doubling, not exact: an exact reserve per block copied everything read
    // so far at every block.
    if (out.capacity() < total) reserveLarge(out, std::max(total, 2 * out.capacity()));
    for (std::size_t k = 0; k < used; ++k) out.insert(out.end(), parts[k].begin(), parts[k].end());
}

}  // namespace

void ReadAsciiStlVertices(std::FILE* file, std::size_t sizeHint, std::vector<float>* vertices) {
    std::size_t capacity = std::clamp(sizeHint + 1, std::size_t(4096), kBlockBytes);
    std::unique_ptr<char[]> block(new char[capacity]);
    adviseHugePages(block.get(), capacity);
    ParseState state;
    std::size_t carried = 0;  // bytes of a word cut by the end of the last block
    for (;;) {
        const std::size_t got = std::fread(block.get() + carried, 1, capacity - carried, file);
        const std::size_t filled = carried + got;
        if (got == 0) {
            ParseWords(block.get(), block.get() + filled, state, *vertices);
            return;
        }
        // Up to the last blank; the word after it may go on in the next read.
        std::size_t whole = filled;
        while (whole > 0 && !IsSpace(block[whole - 1])) --whole;
        if (whole == 0) {
            // One word fills the block: the block grows.
            if (filled == capacity) {
                std::unique_ptr<char[]> larger(new char[2 * capacity]);
                std::memcpy(larger.get(), block.get(), filled);
                block = std::move(larger);
                capacity *= 2;
            }
            carried = filled;
            continue;
        }
        ParseBlock(block.get(), block.get() + whole, state, *vertices);
        if (state.stopped) return;
        std::memmove(block.get(), block.get() + whole, filled - whole);
        carried = filled - whole;
    }
}

}  // namespace jovmesh::io
