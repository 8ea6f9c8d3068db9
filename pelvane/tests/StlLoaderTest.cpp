/*
 * Writes small STL files into temporary folders, or builds images in memory, and checks how the
 * loader classifies, reads, refuses and cancels them. Load() makes one LoadFile call and gathers
 * the result code, the emitted signals and the vertex output in a LoadRun, which the tests then
 * compare. The result code alone does not show a complete read: a cancelled load also returns
 * kSuccess, so completion is recognised by a final, single report of 100. LoadBinary is also
 * driven directly on a QDataStream, and the FIFO test runs its loads on a second thread so that a
 * blocked open can be noticed and released.
 */
#include "JovFile/StlLoader.h"

#include <QBuffer>
#include <QDataStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "JovFile/LoadResult.h"
#include "ModelFileTestSupport.h"
#include "testing/BoundedWait.h"

using jov::testing::TempFolder;

namespace {

// One input and the type DetectType must return for it; the name appears in the failure message,
// since all cases share one file name.
struct DetectCase {
    const char* name;
    std::string bytes;
    int type;
};

// In BinaryStlImage the first number is the facet count stored in the header and the second the
// number of records that follow. A binary file must be exactly 84 + 50 × count bytes, so 3 facets
// need 234 and the image with 2 records has 184. A count of 2^31 needs arithmetic wider than 32
// bits: 50 × 2^31 is 25 × 2^32, which vanishes modulo 2^32 and would make a bare 84-byte header
// look complete.
std::vector<DetectCase> DetectCases() {
    return {
        {"empty", "", StlLoader::NOT_STL},
        {"fourteen bytes", std::string(14, 'x'), StlLoader::NOT_STL},
        {"ascii with a facet", "solid cube\nfacet normal 0 0 1\n", StlLoader::ASCII_STL},
        {"ascii, no facets, lower-case name", "solid part\nendsolid part\n", StlLoader::ASCII_STL},
        // The end marker keeps the name's case while the line is lower-cased.
        {"ascii name in capitals", "solid Part\nendsolid Part\n", StlLoader::NOT_STL},
        {"second line the word facet alone", "solid part\nfacet\n  \n", StlLoader::NOT_STL},
        {"solid header on a binary file", BinaryStlImage(2, 2, "solid binary\nnot a facet"),
         StlLoader::BINARY_STL},
        {"binary, 0 facets", BinaryStlImage(0, 0), StlLoader::BINARY_STL},
        {"binary, 3 facets", BinaryStlImage(3, 3), StlLoader::BINARY_STL},
        {"binary one record short", BinaryStlImage(3, 2), StlLoader::NOT_STL},
        {"binary one byte long", BinaryStlImage(1, 1) + "x", StlLoader::NOT_STL},
        // 84 + 50 n taken modulo 2^32 would match this 134-byte file.
        {"count that wraps in 32 bits", BinaryStlImage(1 + 85899346u, 1), StlLoader::NOT_STL},
        {"count of 2^31", BinaryStlImage(0x80000000u, 0), StlLoader::NOT_STL},
        // "solid" is followed by a space, a tab or the end of its line.
        {"solid alone on its line", "solid\nfacet normal 0 0 1\n", StlLoader::ASCII_STL},
        {"solid alone, CR LF", "solid\r\nfacet normal 0 0 1\r\n", StlLoader::ASCII_STL},
        {"solid, a tab and a name", "solid\tpart\nfacet normal 0 0 1\n", StlLoader::ASCII_STL},
        {"solid alone, no facets", "solid\nendsolid\n", StlLoader::ASCII_STL},
        {"solid run into a word", "solidpart\nfacet normal 0 0 1\n", StlLoader::NOT_STL},
    };
}

// The file check and the in-memory check must agree on what is binary. IsBinaryStlBuffer answers
// just that question, so it is expected to be false for ASCII files as well as for files that are
// no STL.
TEST(StlLoader, DetectsTypeByContentAndExactSize) {
    TempFolder folder("stl-detect");
    for (const DetectCase& c : DetectCases()) {
        const std::string path = folder.Write("case.stl", c.bytes);
        EXPECT_EQ(StlLoader::DetectType(ToQString(path)), c.type) << c.name;
        EXPECT_EQ(IsBinaryStlBuffer(std::vector<char>(c.bytes.begin(), c.bytes.end())),
                  c.type == StlLoader::BINARY_STL)
            << c.name;
    }
    EXPECT_EQ(StlLoader::DetectType(ToQString(folder.File("missing.stl"))), StlLoader::NOT_STL);
}

// Holds what one load produced, with the signal values in the order they arrived. The output sits
// behind a unique_ptr, so a LoadRun can be moved but not copied.
struct LoadRun {
    int result = -1;
    QVector<int> percents;
    QVector<int> cancels;
    std::unique_ptr<ImportOutputDataVertexList> output =
        std::make_unique<ImportOutputDataVertexList>();
    // Returns an empty array both when the list has no entry and when its first entry is empty.
    // Tests that must tell these apart look at GetList() itself.
    QVector<float> Array() const {
        return output->GetList()->isEmpty() ? QVector<float>() : *output->GetList()->first();
    }
};

// The handlers run directly inside LoadFile, so the vectors are complete when it returns and
// Cancel() is called in the middle of the read. The default of -1 matches no percentage from 0 to
// 100.
LoadRun Load(const QString& path, int cancelAtPercent = -1) {
    LoadRun run;
    StlLoader loader;
    QObject::connect(&loader, &FileLoadBase::signalLoadPercentage, [&](int p) {
        run.percents << p;
        // The comparison is exact, so a cancelling test depends on the loader reporting that very
        // percentage.
        if (p == cancelAtPercent) loader.Cancel();
    });
    QObject::connect(&loader, &FileLoadBase::signalImportCancel, [&](int f) { run.cancels << f; });
    run.result = loader.LoadFile(path, run.output.get());
    return run;
}

TEST(StlLoader, ReadsBinaryAndAsciiFilesWrittenByTheFixtures) {
    TempFolder folder("stl-load");
    const jov::testing::Soup torus = jov::testing::Torus(10, 3, 24, 12);
    ASSERT_TRUE(jov::testing::WriteBinaryStl(folder.File("t.stl"), torus));
    ASSERT_TRUE(jov::testing::WriteAsciiStl(folder.File("a.stl"), torus));

    const LoadRun binary = Load(ToQString(folder.File("t.stl")));
    EXPECT_EQ(binary.result, LoadResult::kSuccess);
    // Binary STL stores the floats themselves, so the values must match exactly; the ASCII copy
    // passes through decimal text and is compared with a tolerance below.
    EXPECT_EQ(binary.Array(), ToVector(torus));
    // This must be an ASSERT, because last() may not be called on an empty vector.
    ASSERT_FALSE(binary.percents.isEmpty());
    EXPECT_EQ(binary.percents.count(100), 1);
    EXPECT_EQ(binary.percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(binary.percents.begin(), binary.percents.end()));
    EXPECT_TRUE(binary.cancels.isEmpty());

    const LoadRun ascii = Load(ToQString(folder.File("a.stl")));
    EXPECT_EQ(ascii.result, LoadResult::kSuccess);
    ASSERT_EQ(ascii.Array().size(), ToVector(torus).size());
    for (int i = 0; i < ascii.Array().size(); ++i)
        ASSERT_NEAR(ascii.Array()[i], ToVector(torus)[i], 1e-5f) << i;
    EXPECT_EQ(ascii.percents.count(100), 1);
    EXPECT_EQ(ascii.percents.last(), 100);
}

// A valid file without facets still adds one array to the list, which sets it apart from a refused
// file, where the list stays empty.
TEST(StlLoader, ZeroFacetsLoadAnEmptyArrayAndReportCompletion) {
    TempFolder folder("stl-empty");
    const LoadRun run = Load(ToQString(folder.Write("zero.stl", BinaryStlImage(0, 0))));
    EXPECT_EQ(run.result, LoadResult::kSuccess);
    EXPECT_EQ(run.output->GetList()->size(), 1);
    EXPECT_TRUE(run.Array().isEmpty());
    EXPECT_EQ(run.percents, QVector<int>{100});
}

TEST(StlLoader, AsciiCrLfTabsAndPartialTrianglesAreReadSoundly) {
    TempFolder folder("stl-crlf");
    // The first facet mixes tabs, double spaces and CR LF and gives nine floats. The second has
    // one corner before endsolid; that corner is dropped and the load still succeeds, unlike a
    // file that stops inside a facet without endsolid.
    const std::string text =
        "solid p\r\nfacet normal 0 0 1\r\n outer loop\r\n\tvertex 1 2 3\r\n\tvertex\t4 5 6\r\n"
        "  vertex 7 8  9\r\n endloop\r\nendfacet\r\nfacet normal 0 0 1\r\n vertex 1 1 1\r\n"
        "endsolid p\r\n";
    const LoadRun run = Load(ToQString(folder.Write("crlf.stl", text)));
    EXPECT_EQ(run.result, LoadResult::kSuccess);
    EXPECT_EQ(run.Array(), (QVector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(run.percents.last(), 100);
    EXPECT_EQ(run.percents.count(100), 1);
}

TEST(StlLoader, OnlyLinesThatStartWithVertexGiveCornersOfThreeNumbers) {
    TempFolder folder("stl-vertex-word");
    // The word vertex inside the solid's name must not count as a corner. Of "1 2 3 4" the fourth
    // number is ignored, and "5 6" is filled up with 0, so the three lines give 1 2 3, 5 6 0 and 7
    // 8 9.
    const std::string text =
        "solid vertexpart\nfacet normal 0 0 1\n outer loop\n vertex 1 2 3 4\n vertex 5 6\n"
        " vertex 7 8 9\n endloop\nendfacet\nendsolid vertexpart\n";
    const LoadRun run = Load(ToQString(folder.Write("named.stl", text)));
    EXPECT_EQ(run.result, LoadResult::kSuccess);
    EXPECT_EQ(run.Array(), (QVector<float>{1, 2, 3, 5, 6, 0, 7, 8, 9}));
}

TEST(StlLoader, AsciiWithSolidAloneOnItsFirstLineLoads) {
    TempFolder folder("stl-solid-alone");
    const std::string text =
        "solid\n facet normal 0 0 1\n  outer loop\n   vertex 1 2 3\n   vertex 4 5 6\n"
        "   vertex 7 8 9\n  endloop\n endfacet\nendsolid\n";
    const LoadRun run = Load(ToQString(folder.Write("occ.stl", text)));
    EXPECT_EQ(run.result, LoadResult::kSuccess);
    EXPECT_EQ(run.Array(), (QVector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(run.percents.last(), 100);
}

TEST(StlLoader, AsciiThatEndsInsideAFacetIsRefused) {
    TempFolder folder("stl-cut");
    const std::string facet =
        " facet normal 0 0 1\n  outer loop\n   vertex 1 2 3\n   vertex 4 5 6\n"
        "   vertex 7 8 9\n  endloop\n endfacet\n";
    // Each text begins with one whole facet, so a refusal also shows that facets read before the
    // cut are not handed out.
    const std::string head = "solid part\n" + facet;
    struct Case {
        const char* name;
        std::string text;
        int result;
    };
    // The closing " endfacet\n" is 10 characters long, so the substr case removes exactly that
    // line. All three corners are then present, yet the file is refused: a facet counts as whole
    // once its endfacet has been read. A missing endsolid alone is accepted.
    const Case cases[] = {
        {"whole", head + facet + "endsolid part\n", LoadResult::kSuccess},
        // Cut between facets: every facet read is whole.
        {"cut after a facet", head + facet, LoadResult::kSuccess},
        {"cut inside a vertex line", head + " facet normal 0 0 1\n  outer loop\n   vertex 1 2",
         LoadResult::kStlUnreadable},
        {"cut after two corners",
         head + " facet normal 0 0 1\n  outer loop\n   vertex 1 2 3\n   vertex 4 5 6\n",
         LoadResult::kStlUnreadable},
        {"cut before endfacet", head + facet.substr(0, facet.size() - 10),
         LoadResult::kStlUnreadable},
        {"cut right after facet normal", head + " facet normal 0 0 1\n",
         LoadResult::kStlUnreadable},
    };
    for (const Case& c : cases) {
        const LoadRun run = Load(ToQString(folder.Write("cut.stl", c.text)));
        EXPECT_EQ(run.result, c.result) << c.name;
        if (c.result == LoadResult::kSuccess) {
            EXPECT_EQ(run.percents.last(), 100) << c.name;
            EXPECT_EQ(run.Array().size() % 9, 0) << c.name;
        } else {
            // Lower percentages may have been reported before the cut was found, but 100 must not
            // be.
            EXPECT_FALSE(run.percents.contains(100)) << c.name;
            EXPECT_TRUE(run.Array().isEmpty()) << c.name;
        }
    }
}

// These inputs fail before any reading starts, so no percentage is emitted and no array is added.
// The second declares 5 facets but holds 4, which is 284 bytes where 334 are needed.
TEST(StlLoader, RefusesFilesThatAreNoStl) {
    TempFolder folder("stl-refuse");
    for (const std::string& bytes : {std::string("hello world, no mesh"), BinaryStlImage(5, 4),
                                     BinaryStlImage(0x80000000u, 0)}) {
        const LoadRun run = Load(ToQString(folder.Write("bad.stl", bytes)));
        EXPECT_EQ(run.result, LoadResult::kStlUnreadable);
        EXPECT_TRUE(run.percents.isEmpty());
        EXPECT_TRUE(run.cancels.isEmpty());
        EXPECT_TRUE(run.output->GetList()->isEmpty());
    }
}

// Both formats must stop at once: 10 stays the last percentage, and one cancel signal with the
// value 0 follows. The result is still kSuccess, so a caller learns of the cancellation from the
// signal.
TEST(StlLoader, CancelStopsTheReadWithoutCompletion) {
    TempFolder folder("stl-cancel");
    const jov::testing::Soup sphere = jov::testing::SphereWithTriangles(5, 20000);
    ASSERT_TRUE(jov::testing::WriteBinaryStl(folder.File("s.stl"), sphere));
    ASSERT_TRUE(jov::testing::WriteAsciiStl(folder.File("a.stl"), sphere));
    for (const char* name : {"s.stl", "a.stl"}) {
        const LoadRun run = Load(ToQString(folder.File(name)), 10);
        EXPECT_EQ(run.result, LoadResult::kSuccess) << name;
        EXPECT_EQ(run.percents.last(), 10) << name;
        EXPECT_EQ(run.cancels, QVector<int>{0}) << name;
    }
}

TEST(StlLoader, LoadBinaryReadsAnImageInMemoryAndChecksItsLength) {
    const std::string image = BinaryStlImage(2, 2);
    // QBuffer keeps a pointer to this array instead of a copy, so the array must outlive the
    // buffers opened on it and stay unchanged meanwhile.
    QByteArray bytes(image.data(), int(image.size()));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QDataStream stream(&buffer);
    // The old value must be gone afterwards: LoadBinary replaces the contents instead of appending
    // to them.
    QVector<float> out{42.0f};
    EXPECT_EQ(StlLoader::LoadBinary(&stream, &out, false, {}), LoadResult::kSuccess);
    QVector<float> expected;
    for (int i = 0; i < 18; ++i) expected << float(i);
    EXPECT_EQ(out, expected);

    // A count larger than the data is refused before anything is read.
    QByteArray truncated = bytes.left(84 + 50);
    // The header still says 2 facets, which needs 184 bytes, but 134 are left. The 18 floats from
    // the first call must be cleared too.
    QBuffer shortBuffer(&truncated);
    ASSERT_TRUE(shortBuffer.open(QIODevice::ReadOnly));
    QDataStream shortStream(&shortBuffer);
    EXPECT_EQ(StlLoader::LoadBinary(&shortStream, &out, false, {}), LoadResult::kStlUnreadable);
    EXPECT_TRUE(out.isEmpty());

    // A progress function that says stop ends the reading; the result is 0.
    QBuffer again(&bytes);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    QDataStream againStream(&again);
    QVector<int> seen;
    EXPECT_EQ(StlLoader::LoadBinary(&againStream, &out, false,
                                    [&](int p) {
                                        seen << p;
                                        return false;
                                    }),
              LoadResult::kSuccess);
    // The first report comes after one of the two facets, hence 50, and none follows once the
    // function has returned false.
    EXPECT_EQ(seen, QVector<int>{50});

    // Stopped at 1 % (the first 20 facets), a fresh array keeps zeros past
    // them, also when its storage is memory freed with other values in it.
    const std::string many = BinaryStlImage(2000, 2000);
    QByteArray manyBytes(many.data(), int(many.size()));
    QBuffer manyBuffer(&manyBytes);
    ASSERT_TRUE(manyBuffer.open(QIODevice::ReadOnly));
    QDataStream manyStream(&manyBuffer);
    { const QVector<float> dirty(2000 * 9, 7.0f); }
    // A new vector is used instead of out, so LoadBinary has to allocate after the 18000 floats of
    // 7 were freed and may be given the same memory.
    QVector<float> fresh;
    EXPECT_EQ(StlLoader::LoadBinary(&manyStream, &fresh, false, [](int) { return false; }),
              LoadResult::kSuccess);
    // A stopped read leaves the array at full size: 20 facets fill the first 180 floats and the
    // other 17820 must be 0.
    ASSERT_EQ(fresh.size(), 2000 * 9);
    for (int i = 0; i < fresh.size(); ++i)
        ASSERT_EQ(fresh[i], i < 20 * 9 ? float(i) : 0.0f) << "float " << i;
}

// A FIFO opened for reading blocks until a writer comes: the loaders must
// refuse it without opening it.
TEST(StlLoader, StlAndObjLoadersRefuseAFifoWithoutBlocking) {
    TempFolder folder("stl-fifo");
    for (const FileFormat format : {FORMAT_STL, FORMAT_OBJ}) {
        const std::string path = folder.File(format == FORMAT_STL ? "pipe.stl" : "pipe.obj");
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // The calls run on another thread so that this one can time them out. The lambda refers to
        // path and format, which stay alive because get() is called before the loop body ends.
        auto load = std::async(std::launch::async, [&] {
            std::unique_ptr<FileLoadBase> loader(CreateFileLoader(format));
            ImportOutputDataVertexList output;
            return std::make_pair(loader->LoadFile(ToQString(path), &output),
                                  CountTextLines(ToQString(path)));
        });
        if (load.wait_for(jov::testing::Scaled(std::chrono::seconds(10))) !=
            std::future_status::ready) {
            // Let each blocked open go on, so that the test ends.
            for (int i = 0; i < 100 && load.wait_for(std::chrono::milliseconds(100)) !=
                                           std::future_status::ready;
                 ++i) {
                // A non-blocking open for writing fails while no reader waits, and otherwise
                // releases the blocked reader, which meets the end of the data after the close. It
                // is repeated because LoadFile and CountTextLines may each block; without it get()
                // would hang.
                const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
            }
            ADD_FAILURE() << "the load of a FIFO blocked, format " << format;
        }
        const auto [result, lines] = load.get();
        // The OBJ loader is expected to return the same kStlUnreadable code as the STL loader.
        EXPECT_EQ(result, LoadResult::kStlUnreadable) << format;
        EXPECT_EQ(lines, -3) << format;
        ::unlink(path.c_str());
    }
}

// The file is valid but the output is of another type. LoadFile returns kSuccess here, so that
// code does not mean that vertices were delivered.
TEST(StlLoader, AnOutputThatIsNoVertexListLoadsNothing) {
    TempFolder folder("stl-output");
    StlLoader loader;
    ImportOutputData3mfReader other;
    EXPECT_EQ(loader.LoadFile(ToQString(folder.Write("a.stl", BinaryStlImage(1, 1))), &other),
              LoadResult::kSuccess);
}

}  // namespace
