#include "JovFile/StlLoader.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "ModelFileTestSupport.h"

using jov::testing::TempFolder;

namespace {

struct DetectCase {
    const char* name;
    std::string bytes;
    int type;
};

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
    };
}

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

struct LoadRun {
    int result = -1;
    QVector<int> percents;
    QVector<int> cancels;
    std::unique_ptr<ImportOutputDataVertexList> output =
        std::make_unique<ImportOutputDataVertexList>();
    QVector<float> Array() const {
        return output->GetList()->isEmpty() ? QVector<float>() : *output->GetList()->first();
    }
};

LoadRun Load(const QString& path, int cancelAtPercent = -1) {
    LoadRun run;
    StlLoader loader;
    QObject::connect(&loader, &FileLoadBase::signalLoadPercentage, [&](int p) {
        run.percents << p;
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
    EXPECT_EQ(binary.Array(), ToVector(torus));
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
    const std::string text =
        "solid vertexpart\nfacet normal 0 0 1\n outer loop\n vertex 1 2 3 4\n vertex 5 6\n"
        " vertex 7 8 9\n endloop\nendfacet\nendsolid vertexpart\n";
    const LoadRun run = Load(ToQString(folder.Write("named.stl", text)));
    EXPECT_EQ(run.result, LoadResult::kSuccess);
    EXPECT_EQ(run.Array(), (QVector<float>{1, 2, 3, 5, 6, 0, 7, 8, 9}));
}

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
    QByteArray bytes(image.data(), int(image.size()));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QDataStream stream(&buffer);
    QVector<float> out{42.0f};
    EXPECT_EQ(StlLoader::LoadBinary(&stream, &out, false, {}), LoadResult::kSuccess);
    QVector<float> expected;
    for (int i = 0; i < 18; ++i) expected << float(i);
    EXPECT_EQ(out, expected);

    // A count larger than the data is refused before anything is read.
    QByteArray truncated = bytes.left(84 + 50);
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
    EXPECT_EQ(seen, QVector<int>{50});
}

TEST(StlLoader, AnOutputThatIsNoVertexListLoadsNothing) {
    TempFolder folder("stl-output");
    StlLoader loader;
    ImportOutputData3mfReader other;
    EXPECT_EQ(loader.LoadFile(ToQString(folder.Write("a.stl", BinaryStlImage(1, 1))), &other),
              LoadResult::kSuccess);
}

}  // namespace
