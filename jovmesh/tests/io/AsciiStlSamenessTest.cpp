// The parallel text parse against the word-by-word reader it replaced: the
// same floats, in the same order, for every text and thread count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../ThreadTeam.h"
#include "IoTestSupport.h"
#include "ParallelLoops.h"
#include "io/AsciiStlText.h"
#include "io/TextNumbers.h"
#include "testing/MeshFixtures.h"

namespace jovmesh::io {
namespace {

using testing::TempFolder;

// Reads the same STL text with two parsers and compares the resulting floats bit by bit.
// ReferenceParse pulls words from a buffered reader and follows them with a single inside-a-facet
// flag, while NewParse hands the file to the library together with a size hint. The cases are
// short texts with awkward word orders, long generated ones and a written sphere. All of them are
// written to a file first, since both parsers read from a FILE.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// The reader as it was: words through one 256 KiB buffer.
class ReferenceWordReader {
  public:
    // The file is borrowed and stays open when the reader goes; the caller's FilePtr closes it.
    explicit ReferenceWordReader(std::FILE* file) : file_(file), buffer_(1 << 18) {}
    // Gives the next word, or false when the file holds no further one. The view points into
    // buffer_ or carry_, so it is good until the next call.
    bool Next(std::string_view* word) {
        for (;;) {
            while (pos_ < end_ && IsSpace(buffer_[pos_])) ++pos_;
            if (pos_ < end_) break;
            if (!Refill()) return false;
        }
        const std::size_t start = pos_;
        while (pos_ < end_ && !IsSpace(buffer_[pos_])) ++pos_;
        // A blank after the word proves that it is complete, and the view can point straight into
        // the buffer.
        if (pos_ < end_) {
            *word = std::string_view(&buffer_[start], pos_ - start);
            return true;
        }
        // The word touches the end of the buffer and may go on in the next block. It is saved
        // first because Refill overwrites the buffer.
        carry_.assign(&buffer_[start], pos_ - start);
        while (Refill()) {
            while (pos_ < end_ && !IsSpace(buffer_[pos_])) ++pos_;
            // Adds nothing if the new block starts with a blank. The loop goes on while a whole
            // block passes without one. A number of 300002 characters that starts at byte 13 puts
            // 262131 into the carry from the first block and 37871 from the second.
            carry_.append(&buffer_[0], pos_);
            if (pos_ < end_) break;
        }
        *word = carry_;
        return true;
    }

  private:
    static bool IsSpace(char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // Space and the codes 9 to 13, whatever the locale.
        return c == ' ' || (c >= '\t' && c <= '\r');
    }
    bool Refill() {
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        pos_ = 0;
        return end_ > 0;
    }
    std::FILE* file_;
    std::vector<char> buffer_;
    std::string carry_;
    std::size_t pos_ = 0, end_ = 0;
};

std::vector<float> ReferenceParse(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    std::vector<float> vertices;
    ReferenceWordReader reader(file.get());
    std::string_view word;
    bool inside = false;
    while (reader.Next(&word)) {
        if (!inside) {
            // Keywords are searched for inside words, so "endfacet" opens a facet too when none is
            // open.
            if (word.find("facet") != std::string_view::npos) inside = true;
            continue;
        }
        // Tested before "vertex", so the word "endfacetvertex" closes the facet and starts no
        // vertex.
        if (word.find("endfacet") != std::string_view::npos) {
            inside = false;
        } else if (word.find("vertex") != std::string_view::npos) {
            float xyz[3];
            for (float& value : xyz) {
                double number = 0;
                // A missing or unreadable number ends the whole parse, not just this vertex. The
                // coordinates wait in xyz until all three are read, so the result holds whole
                // vertices.
                if (!reader.Next(&word) || !ParseDoubleWord(word, &number)) return vertices;
                value = NarrowToFloat(number);
            }
            vertices.insert(vertices.end(), xyz, xyz + 3);
        }
    }
    return vertices;
}

std::vector<float> NewParse(const std::string& path, std::size_t sizeHint) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    std::vector<float> vertices;
    // The size is a hint, so the result must not depend on it.
    ReadAsciiStlVertices(file.get(), sizeHint, &vertices);
    return vertices;
}

void ExpectSameBits(const std::vector<float>& a, const std::vector<float>& b, const char* name) {
    ASSERT_EQ(a.size(), b.size()) << name;
    // memcmp takes no null pointer, not even for 0 bytes.
    EXPECT_TRUE(a.empty() || std::memcmp(a.data(), b.data(), 4 * a.size()) == 0) << name;
}

/// Words drawn from keywords, numbers of every form and stray words, with
/// every kind of blank; a "vertex" word is mostly followed by three numbers.
/// badAt > 0 puts a word that is no number after a "vertex" near that byte.
std::string RandomText(std::size_t bytes, std::uint64_t seed, std::size_t badAt) {
    static const char* const words[] = {
        "facet", "endfacet", "outer",   "loop",  "endloop",        "normal", "inf",
        "nan",   "vertigo",  "myfacet", "solid", "endfacetvertex", "1",      "-2.5"};
    static const char* const numbers[] = {"1.5",
                                          "-2e3",
                                          "+0.25",
                                          ".5",
                                          "7.",
                                          "1e39",
                                          "-1e-50",
                                          "0",
                                          "-0",
                                          "12345678901234567890",
                                          "3.4028235e38",
                                          "1",
                                          "2",
                                          "-4.75",
                                          "0.1",
                                          "99999.99",
                                          "5E+2",
                                          "1e-7",
                                          "6.02214076e23",
                                          "-0.000001"};
    static const char* const blanks[] = {" ", "\n", "\t", "\r\n", "  ", "\v", "\f"};
    std::string text;
    text.reserve(bytes + 64);
    std::uint64_t state = seed;
    const auto next = [&](std::uint64_t n) {
        // A fixed recurrence makes the text depend on the seed alone. The draw uses the upper bits
        // of the state.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    const auto blank = [&] { text += blanks[next(sizeof blanks / sizeof *blanks)]; };
    bool bad = false;
    while (text.size() < bytes) {
        if (next(3) == 0) {
            // "xvertexy" contains the keyword and must be treated as "vertex".
            text += next(4) == 0 ? "xvertexy" : "vertex";
            blank();
            for (int k = 0; k < 3; ++k) {
                text += numbers[next(sizeof numbers / sizeof *numbers)];
                blank();
            }
        } else {
            text += words[next(sizeof words / sizeof *words)];
            blank();
        }
        // Done once, at the first word boundary at or after badAt. The "x" stops a parse that is
        // inside a facet at that point.
        if (badAt > 0 && !bad && text.size() >= badAt) {
            text += "vertex 1 x 2\n";
            bad = true;
        }
    }
    return text;
}

class AsciiStlSameness : public jovmesh::test::TeamSizeTest {};

TEST_P(AsciiStlSameness, GivesTheFloatsOfTheWordReader) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string text;
    };
    // By the reference rules, "vertex outside" gives 4 5 6 alone and "endfacet opens" gives 1 2 3
    // alone. "vertex vertex" gives nothing, because the second word is read as a number and fails.
    std::vector<Case> cases = {
        {"empty", ""},
        {"blanks", " \n\t\r\n"},
        {"vertex at the end", "facet vertex 1 2"},
        {"vertex vertex", "facet vertex vertex 1 2 3 vertex 4 5 6"},
        {"vertex outside", "vertex 1 2 3 facet vertex 4 5 6 endfacet vertex 7 8 9"},
        {"endfacet opens", "endfacet vertex 1 2 3 endfacet vertex 9 9 9"},
        {"long word", "facet vertex " + std::string(10000, '1') + " 2 3 vertex 4 5 6"},
        {"long number split by reads", "facet vertex 1." + std::string(300000, '5') + " 2 3"},
        {"no blank at the end", "facet\nvertex 1 2 3\nvertex 4 5 6"},
        // Pieces that start in the middle of a vertex, outside a facet and
        // after the parse stopped.
        {"random", RandomText(6 << 20, 1, 0)},
        {"random, stopped late", RandomText(6 << 20, 2, 5 << 20)},
        {"random, stopped early", RandomText(6 << 20, 3, 1 << 20)},
        {"few keywords", std::string(3 << 20, ' ') + "facet vertex 1 2 3" +
                             std::string(3 << 20, '\n') + "vertex 4 5 6"},
    };
    {
        jov::testing::Soup sphere = jov::testing::Sphere(10, 300, 201);
        const std::string path = folder.File("sphere.stl");
        ASSERT_TRUE(jov::testing::WriteAsciiStl(path, sphere));
        cases.push_back({"sphere", testing::ReadFileBytes(path)});
    }
    for (const Case& c : cases) {
        // The same file is written again for each case, and the parsers open it separately.
        const std::string path = folder.Write("t.stl", c.text);
        const std::vector<float> expected = ReferenceParse(path);
        if (std::string_view(c.name).substr(0, 6) == "random") {
            // Makes sure that the random texts, including those with a bad word, yield more than
            // 1000 vertices before the parse ends. Otherwise two nearly empty results could agree.
            EXPECT_GT(expected.size(), 3000u) << c.name;
        }
        // Exact and too small size hints: blocks end inside words and vertices.
        ExpectSameBits(NewParse(path, c.text.size()), expected, c.name);
        ExpectSameBits(NewParse(path, 0), expected, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, AsciiStlSameness, ::testing::Values(1, 8));

}  // namespace
}  // namespace jovmesh::io
