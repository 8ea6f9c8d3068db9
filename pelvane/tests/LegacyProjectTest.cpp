// The legacy segmented project reader over files made by a small writer of
// the tests' own, through the program's substitution table.
#include "JovFile/CoreFileReader.h"

#include "Controller/SceneTypes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Controller/Support/SupportSetting.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LegacyByteTable.h"
#include "JovFile/LoadResult.h"
#include "JovFile/VexasLoader.h"
#include "JovFileLegacyWriter.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

using MeshIOInOut::CoreFileReader;
using MeshIOInOut::LegacySupportSegment;

namespace {

// Holds what one load produced: the return code, a copy of each triangle array, and every progress
// and cancel signal in the order it came. result starts at -1 so that a value never assigned
// stands out.
struct LegacyLoad {
    int result = -1;
    QList<QVector<float>> arrays;
    QList<int> percents;
    QList<int> cancels;
};

// Runs one whole load and records it. The lambdas run inside LoadFile, on the emitting call, so a
// cancel at a chosen percent lands in the middle of reading and needs no second thread. The
// default of -1 never cancels. With 60, the first report of 60 or more asks for the cancel, and
// each later report would ask again.
LegacyLoad Load(const std::string& path, int cancelAtPercent = -1) {
    LegacyLoad load;
    VexasLoader loader;
    ImportOutputDataVertexList output;
    QObject::connect(&loader, &FileLoadBase::signalLoadPercentage, [&](int p) {
        load.percents.append(p);
        if (cancelAtPercent >= 0 && p >= cancelAtPercent) loader.Cancel();
    });
    QObject::connect(&loader, &FileLoadBase::signalImportCancel,
                     [&](int format) { load.cancels.append(format); });
    load.result = loader.LoadFile(QString::fromStdString(path), &output);
    // The arrays are copied out because output ends with this function, while the caller goes on
    // comparing them.
    for (const QVector<float>* array : *output.GetList()) load.arrays.append(*array);
    return load;
}

// Each call uses a fresh reader, so the result of one file cannot depend on the file opened before
// it.
int OpenResult(const std::string& path) {
    CoreFileReader reader;
    return reader.Open(QString::fromStdString(path));
}

}  // namespace

// Decoding an encoded byte must give the byte back for each of the 256 values. This also proves
// that no two values share a code, since a shared code could decode to just one of them.
TEST(LegacyProject, SubstitutionTableIsAPermutationOfTheLowHalf) {
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(LegacyByteTable::Decode(LegacyByteTable::Encode(std::uint8_t(v))), v);
    }
    // A table that maps each byte to itself would pass the loop above too, so one byte that must
    // change is checked.
    EXPECT_NE(LegacyByteTable::Decode(0x01), 0x01);  // the table is in use
}

// Each row builds a small file and names the code Open must return for it. The rows differ from a
// sound file in one respect where possible, so a failure points to the rule that broke.
TEST(LegacyProject, HeaderVersionsAndSegmentChains) {
    jov::testing::TempFolder folder("p3mf");
    const jov::testing::Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    // The body stays sound and the version byte alone changes. Its low four bits are the major
    // number and its high four bits the minor one: 0x10 is v0.1 and is accepted, 0x11 is v1.1 and
    // is too new.
    auto one = [&](std::uint8_t version) {
        return LegacyWriter(version).Mesh(box).EmptySupport().Marker(0xED).Bytes();
    };
    const double inf = std::numeric_limits<double>::infinity();
    // One cone with a chosen top radius. The type word carries the kind in its low 16 bits and the
    // item size above them. The head's length is 8 for the type and count words plus 50 for the
    // item: three doubles (24), six floats (24) and 2 raw bytes. A changed field needs both 50s
    // changed with it.
    auto cone = [&](double topRadius) {
        return LegacyWriter()
            .Mesh(box)
            .SupportHead(8 + 50)
            .Word(501 | 50 << 16)
            .Word(1)
            .Double(topRadius)
            .Double(1.5)
            .Double(0.5)
            .Floats({1, 1, 1, 0, 0, -1})
            .Raw(2)
            .Marker(0xED)
            .Bytes();
    };
    // The older form has no type word: the first word is the item count. The length is therefore 4
    // for the count plus 30 for the item, which is seven floats (28) and 2 raw bytes.
    auto cylinder = [&](float radius) {
        return LegacyWriter()
            .Mesh(box)
            .SupportHead(4 + 30)
            .Word(1)
            .Floats({radius, 1, 1, 1, 0, 0, -1})
            .Raw(2)
            .Marker(0xED)
            .Bytes();
    };
    // One trunk item takes 98 bytes: a word (4), four doubles (32), fifteen floats (60) and 2 raw
    // bytes. The type and count words add the 8 in the head's length.
    auto trunk = [&](double length) {
        return LegacyWriter()
            .Mesh(box)
            .SupportHead(8 + 98)
            .Word(757 | 98 << 16)
            .Word(1)
            .Word(3)
            .Double(0.5)
            .Double(1.0)
            .Double(0.4)
            .Double(length)
            .Floats({0, 0, 0, 0, 0, -1, 1, 1, 1, 0, 0, 0, 0, 0, 0})
            .Raw(2)
            .Marker(0xED)
            .Bytes();
    };
    // The name labels a failure and also becomes the file's name, so it has to be unique and
    // usable as one. In the row of kind 501 with size 7, the whole type word is 501 + 7 x 65536 =
    // 459253. Read as a cylinder count it asks for 4 + 30 x 459253 = 13777594 bytes, which the
    // segment does not have.
    const struct {
        const char* name;
        std::string bytes;
        int open;
    } cases[] = {
        {"v1.0", one(0x01), CoreFileReader::OK},
        {"v0.1", one(0x10), CoreFileReader::OK},
        {"v1.1", one(0x11), CoreFileReader::NEWER_VERSION},
        {"v2.0", one(0x02), CoreFileReader::NEWER_VERSION},
        {"3mf package", "PK\x03\x04 rest of a zip", CoreFileReader::BAD_FILE},
        {"skipped then index end", LegacyWriter().Segment(0xBA, 7).Marker(0xCB).Word(0).Bytes(),
         CoreFileReader::OK},
        {"end right after header", LegacyWriter().Marker(0xED).Word(0).Bytes(),
         CoreFileReader::BAD_FILE},
        {"mesh length one too long",
         LegacyWriter().Mesh(box, 1).EmptySupport().Marker(0xED).Bytes(), CoreFileReader::BAD_FILE},
        {"unknown marker", LegacyWriter().Segment(0xC0, 2).Bytes(), CoreFileReader::BAD_FILE},
        {"segment beyond the file", LegacyWriter().Marker(0xBB).Word(100).Raw(10).Bytes(),
         CoreFileReader::BAD_FILE},
        {"no end", LegacyWriter().Mesh(box).EmptySupport().Bytes(), CoreFileReader::BAD_FILE},
        {"cut inside the facets", one(0x01).substr(0, 300), CoreFileReader::BAD_FILE},
        {"mesh without support chain", LegacyWriter().Mesh(box).Marker(0xED).Bytes(),
         CoreFileReader::BAD_FILE},
        {"cone items of their size",
         LegacyWriter().Mesh(box).Support(501 | 50 << 16, 3, 50).Marker(0xED).Bytes(),
         CoreFileReader::OK},
        // Kind 501 without its item size is the older cylinder form, whose
        // length is 4 + 30 x the whole type word.
        {"cone kind of another size",
         LegacyWriter().Mesh(box).Support(501 | 7 << 16, 1, 50).Marker(0xED).Bytes(),
         CoreFileReader::BAD_FILE},
        {"older cylinder form",
         LegacyWriter().Mesh(box).Marker(0xCB).Word(4 + 60).Word(2).Raw(60).Marker(0xED).Bytes(),
         CoreFileReader::OK},
        // Support values that are no finite numbers of a sensible size make
        // the file damaged: it is refused before any model is added.
        {"sound cone", cone(1.0), CoreFileReader::OK},
        {"cone of infinite radius", cone(inf), CoreFileReader::BAD_FILE},
        {"cone of radius 1e30", cone(1e30), CoreFileReader::BAD_FILE},
        {"cylinder of NaN radius", cylinder(std::nanf("")), CoreFileReader::BAD_FILE},
        {"trunk of infinite length", trunk(inf), CoreFileReader::BAD_FILE},
        {"trunk of length -1e30", trunk(-1e30), CoreFileReader::BAD_FILE},
        {"missing file", "", CoreFileReader::CANNOT_OPEN},
    };
    // The row that expects CANNOT_OPEN is never written to disk, so its bytes are unused and its
    // path names no file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.open == CoreFileReader::CANNOT_OPEN
                                     ? folder.File("missing.vxs")
                                     : folder.Write(std::string(c.name) + ".vxs", c.bytes);
        EXPECT_EQ(OpenResult(path), c.open);
        // The quick test for a legacy project must agree with Open: it says yes for OK alone, and
        // no for a newer version as well as for a damaged or missing file.
        EXPECT_EQ(VexasLoader::IsLegacyProjectFile(QString::fromStdString(path)),
                  c.open == CoreFileReader::OK);
    }
}

// Two mesh records, with segments to skip before each, must come back as two arrays in file order.
// The first has three support segments, the middle one empty, to check how the index lists them.
TEST(LegacyProject, LoadsEveryMeshRecordWithProgressThenOneHundred) {
    // A folder name outside Latin-1: the file is opened by its full path.
    jov::testing::TempFolder folder("p3mf-\xd0\xbf\xd1\x80\xd0\xbe\xd0\xb5\xd0\xba\xd1\x82");
    const jov::testing::Soup sphere = jov::testing::Sphere(5, 24, 12);
    const jov::testing::Soup box = jov::testing::Box(-1, -2, -3, 4, 5, 6);
    const std::string path = folder.Write("two.vxs", LegacyWriter()
                                                         .Segment(0xBD, 3)
                                                         .Mesh(sphere)
                                                         .Support(245 | 30 << 16, 2, 30)
                                                         .EmptySupport()
                                                         .Support(757 | 98 << 16, 1, 98)
                                                         .Segment(0xDA, 5)
                                                         .Mesh(box)
                                                         .EmptySupport()
                                                         .Marker(0xED)
                                                         .Bytes());
    const LegacyLoad load = Load(path);
    EXPECT_EQ(load.result, LoadResult::kSuccess);
    ASSERT_EQ(load.arrays.size(), 2);
    // The floats are compared exactly, so the reader may neither round the corners nor reorder the
    // facets.
    EXPECT_EQ(load.arrays[0], QVector<float>(sphere.corners.begin(), sphere.corners.end()));
    EXPECT_EQ(load.arrays[1], QVector<float>(box.corners.begin(), box.corners.end()));
    ASSERT_FALSE(load.percents.isEmpty());
    EXPECT_EQ(load.percents.last(), 100);
    // 100 comes once and last, and the values strictly rise, so no percent is repeated. 50 must be
    // among them, the halfway point of a file with two mesh records.
    EXPECT_EQ(load.percents.count(100), 1);
    EXPECT_TRUE(load.percents.contains(50));
    for (int i = 1; i < load.percents.size(); ++i)
        EXPECT_GT(load.percents[i], load.percents[i - 1]);
    EXPECT_TRUE(load.cancels.isEmpty());

    // The loader's output shows no supports, so the same file is opened again with the reader
    // itself.
    CoreFileReader reader;
    ASSERT_EQ(reader.Open(QString::fromStdString(path)), CoreFileReader::OK);
    ASSERT_EQ(reader.Index().size(), 2u);
    EXPECT_EQ(reader.Index()[0].supportOffsets.size(), 2u);  // the empty one is not listed
    QList<LegacySupportSegment> segments;
    ASSERT_EQ(reader.ReadSupports(0, segments), CoreFileReader::OK);
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0].kind, LegacySupportSegment::CYLINDER);
    // Two items of 30 bytes and the 4-byte count remain; the type word is not part of the payload
    // and shows as the segment's kind instead.
    EXPECT_EQ(segments[0].payload.size(), 4 + 60);
    EXPECT_EQ(segments[1].kind, LegacySupportSegment::TREE);
    QVector<float> out;
    // The file has objects 0 and 1, so index 2 is just past the end and must be refused. A reader
    // that was never opened answers NOT_OPEN instead, even for index 0.
    EXPECT_EQ(reader.ReadObject(2, out, nullptr, nullptr), CoreFileReader::BAD_FILE);
    EXPECT_EQ(CoreFileReader().ReadObject(0, out, nullptr, nullptr), CoreFileReader::NOT_OPEN);
}

// A cancel is no failure: the result stays kSuccess and the cancel signal, sent once with the
// format, tells the two apart. Of two records, 60 percent falls in the second, so the box is
// complete and the sphere is dropped whole.
TEST(LegacyProject, CancelKeepsTheRecordsReadBefore) {
    jov::testing::TempFolder folder("p3mf");
    const jov::testing::Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    const jov::testing::Soup sphere = jov::testing::Sphere(5, 48, 24);
    const std::string path = folder.Write("cancel.vxs", LegacyWriter()
                                                            .Mesh(box)
                                                            .EmptySupport()
                                                            .Segment(0xDA, 0)
                                                            .Mesh(sphere)
                                                            .EmptySupport()
                                                            .Marker(0xED)
                                                            .Bytes());
    const LegacyLoad load = Load(path, 60);
    EXPECT_EQ(load.result, LoadResult::kSuccess);
    EXPECT_EQ(load.cancels, QList<int>{FORMAT_PROJECT_LEGACY});
    ASSERT_EQ(load.arrays.size(), 1);
    // The box has 12 triangles of three corners with three coordinates each, 108 floats.
    EXPECT_EQ(load.arrays[0].size(), 12 * 9);
    EXPECT_FALSE(load.percents.contains(100));

    EXPECT_EQ(Load(folder.File("missing.vxs")).result, LoadResult::kProjectUnreadable);
}

// No load runs here: checking the file is enough to set the base type in the shared settings.
// Stored 1 and 0 are kept, and 7 becomes 2. Each expected value differs from the one before, so a
// value left by the previous round cannot pass. The settings keep the last value after the test.
TEST(LegacyProject, BaseRecordSetsTheManualBaseType) {
    jov::testing::TempFolder folder("p3mf");
    const jov::testing::Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    for (const auto& [stored, expected] : {std::pair{1u, 1}, {0u, 0}, {7u, 2}}) {
        SCOPED_TRACE(stored);
        const std::string path =
            folder.Write("base.vxs", LegacyWriter().Mesh(box).Base(stored).Marker(0xED).Bytes());
        ASSERT_TRUE(VexasLoader::IsLegacyProjectFile(QString::fromStdString(path)));
        EXPECT_EQ(SupportSetting::Instance().GetManualParameter().baseType, expected);
    }
}
