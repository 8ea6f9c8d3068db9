// The support readers of legacy project files and the loader through which
// the scene reads them, over files made by the tests' writer.
#include "JovFile/SupportLoader.h"

#include <QFile>

#include <gtest/gtest.h>

#include "Controller/Support/SupportSetting.h"
#include "JovFile/CoreFileReader.h"
#include "JovFile/SupportCoreReader.h"
#include "JovFileLegacyWriter.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

using MeshIOInOut::BedReader;
using MeshIOInOut::ConeReader;
using MeshIOInOut::CylinderReader;
using MeshIOInOut::ISupportCoreReader;
using MeshIOInOut::TreeReader;

namespace {

// The mesh written ahead of the supports in these files; it is built on the first call and shared
// afterwards, since no test looks at its shape.
const jov::testing::Soup& Box() {
    static const jov::testing::Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    return box;
}

// One cylinder entry: radius, point, vector and the two skipped bytes.
LegacyWriter& Cylinder(LegacyWriter& writer, float radius, QVector3D a, QVector3D b) {
    // The entry takes 4 + 12 + 12 + 2 = 30 bytes, the size that the segment lengths and type words
    // below count with. The last two bytes are not zero, so a reader that took them for data or
    // stepped 28 bytes would get the following entry wrong.
    return writer.Float(radius)
        .Floats({a.x(), a.y(), a.z()})
        .Floats({b.x(), b.y(), b.z()})
        .Raw(2, '\x7f');
}

// Changes one field of a copy and stores the whole copy back, so the other manual parameters keep
// their values. The setting is one shared instance and outlives a test, which is why tests that
// read base records put 0 back at the end.
void SetBaseType(int type) {
    ManualSupportParameter manual = SupportSetting::Instance().GetManualParameter();
    manual.baseType = type;
    SupportSetting::Instance().SetManualParameter(manual);
}

int BaseType() {
    return SupportSetting::Instance().GetManualParameter().baseType;
}

}  // namespace

// Each newer segment is a type word, a count and the entries. The type word holds the kind in its
// low 16 bits and the entry size above them, as in 245 with 30. Cones take 3 * 8 + 2 * 12 + 2 = 50
// bytes, trees 4 + 4 * 8 + 5 * 12 + 2 = 98. The lengths given to SupportHead must agree with these
// sums, or the file does not load.
TEST(SupportCoreReader, EntriesOfEveryKindDecodeInFileOrder) {
    jov::testing::TempFolder folder("supports");
    LegacyWriter writer;
    writer.Mesh(Box()).SupportHead(8 + 2 * 30).Word(245 | 30 << 16).Word(2);
    Cylinder(writer, 0.4f, {1, 2, 3}, {0, 0, -1});
    Cylinder(writer, 0.5f, {-4, 5.5f, 6}, {0, 1, 0});
    writer.EmptySupport()
        .SupportHead(8 + 50)
        .Word(501 | 50 << 16)
        .Word(1)
        .Double(0.8)
        .Double(1.5)
        .Double(-2.25)
        .Floats({7, 8, 9})
        .Floats({0, 0, 1})
        .Raw(2)
        .SupportHead(8 + 98)
        .Word(757 | 98 << 16)
        .Word(1)
        .Word(4)
        .Double(1)
        .Double(2)
        .Double(3)
        .Double(4)
        .Floats({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5})
        .Raw(2);
    // The older cylinder form: the count stands where the type word would.
    writer.SupportHead(4 + 2 * 30).Word(2);
    Cylinder(writer, 1.25f, {10, 20, 30}, {1, 0, 0});
    Cylinder(writer, 2.5f, {40, 50, 60}, {0, 1, 0});
    // The second model gets a mesh and a zero-length support segment, so it exists in the file
    // without having anything to read.
    writer.Segment(0xDA, 0).Mesh(Box()).EmptySupport().Marker(0xED);
    const std::string path = folder.Write("kinds.vxs", writer.Bytes());

    SupportLoader loader;
    ASSERT_EQ(loader.Load(QString::fromStdString(path)), 0);
    const QList<ISupportCoreReader*> readers = loader.GetReaders(0);
    // Five support segments were written for the first model, but the empty one between cylinders
    // and cones gives no reader. The asserts on the kinds have to come before the casts below:
    // static_cast checks nothing, so a wrong kind must stop the test here.
    ASSERT_EQ(readers.size(), 4);
    ASSERT_EQ(readers[0]->GetKind(), 1);
    ASSERT_EQ(readers[1]->GetKind(), 2);
    ASSERT_EQ(readers[2]->GetKind(), 3);
    ASSERT_EQ(readers[3]->GetKind(), 1);

    const auto& cylinders = static_cast<CylinderReader*>(readers[0])->GetEntries();
    ASSERT_EQ(cylinders.size(), 2);
    EXPECT_EQ(cylinders[0].radius, 0.4f);
    EXPECT_EQ(cylinders[0].a, QVector3D(1, 2, 3));
    EXPECT_EQ(cylinders[0].b, QVector3D(0, 0, -1));
    EXPECT_EQ(cylinders[1].radius, 0.5f);
    EXPECT_EQ(cylinders[1].a, QVector3D(-4, 5.5f, 6));

    const auto& cones = static_cast<ConeReader*>(readers[1])->GetEntries();
    ASSERT_EQ(cones.size(), 1);
    EXPECT_EQ(cones[0].d1, 0.8);
    EXPECT_EQ(cones[0].d2, 1.5);
    EXPECT_EQ(cones[0].d3, -2.25);
    EXPECT_EQ(cones[0].a, QVector3D(7, 8, 9));
    EXPECT_EQ(cones[0].b, QVector3D(0, 0, 1));

    const auto& trees = static_cast<TreeReader*>(readers[2])->GetEntries();
    ASSERT_EQ(trees.size(), 1);
    // The type is a word of its own between the record's count and the four doubles; the count is
    // 1 here, so reading the wrong word would show.
    EXPECT_EQ(trees[0].type, 4);
    EXPECT_EQ(QList<double>({trees[0].d1, trees[0].d2, trees[0].d3, trees[0].d4}),
              QList<double>({1, 2, 3, 4}));
    EXPECT_EQ(trees[0].a, QVector3D(1, 1, 1));
    EXPECT_EQ(trees[0].c, QVector3D(3, 3, 3));
    EXPECT_EQ(trees[0].e, QVector3D(5, 5, 5));

    const auto& older = static_cast<CylinderReader*>(readers[3])->GetEntries();
    ASSERT_EQ(older.size(), 2);
    // The second entry starts at 4 + 30 = 34 bytes into the older segment. Taking the count for a
    // type word, or expecting a second word after it, would shift these values.
    EXPECT_EQ(older[1].radius, 2.5f);
    EXPECT_EQ(older[1].a, QVector3D(40, 50, 60));

    // The second model keeps only an empty segment; the third does not exist.
    EXPECT_TRUE(loader.GetReaders(1).isEmpty());
    EXPECT_TRUE(loader.GetReaders(2).isEmpty());
    EXPECT_TRUE(loader.GetReaders(-1).isEmpty());
    EXPECT_EQ(loader.GetReaders(0).size(), 4);  // read again, not appended
}

TEST(SupportCoreReader, BaseRecordsSetTheBaseTypeAndGiveABedReaderFromHoneycombOn) {
    jov::testing::TempFolder folder("supports");
    const struct {
        std::uint32_t stored;
        int baseType;
        bool reader;
        bool brim;
    } cases[] = {{0, 0, false, false}, {1, 1, true, false}, {5, 2, true, true}};
    // The stored word is not the setting itself: 5 comes out as base type 2 with a brim, while 0
    // sets the type but gives no reader.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string path = folder.Write(
            "base.vxs", LegacyWriter().Mesh(Box()).Base(c.stored).Marker(0xED).Bytes());
        SupportLoader loader;
        ASSERT_EQ(loader.Load(QString::fromStdString(path)), 0);
        // 7 is none of the expected types, so the check after GetReaders cannot pass on a value
        // left by Load or by the previous case.
        SetBaseType(7);  // reading the supports sets it again
        const QList<ISupportCoreReader*> readers = loader.GetReaders(0);
        EXPECT_EQ(BaseType(), c.baseType);
        ASSERT_EQ(readers.size(), c.reader ? 1 : 0);
        // Without a reader there is no first element to look at.
        if (!c.reader) continue;
        ASSERT_EQ(readers[0]->GetKind(), 4);
        EXPECT_EQ(static_cast<BedReader*>(readers[0])->IsBrim(), c.brim);
    }
    SetBaseType(0);
}

// Load tells its failures apart: 1 for a file that is not there, 2 for records that do not hold
// together and 3 for a newer file version.
TEST(SupportLoader, GivesNoReadersWithoutALoadedFile) {
    jov::testing::TempFolder folder("supports");
    SupportLoader never;
    EXPECT_TRUE(never.GetReaders(0).isEmpty());

    SupportLoader missing;
    EXPECT_EQ(missing.Load(QString::fromStdString(folder.File("missing.vxs"))), 1);
    EXPECT_TRUE(missing.GetReaders(0).isEmpty());

    // The first record is indexed before the second fails: nothing is handed
    // out of a file that did not load.
    LegacyWriter broken;
    broken.Mesh(Box()).SupportHead(8 + 30).Word(245 | 30 << 16).Word(1);
    Cylinder(broken, 1, {}, {});
    broken.Segment(0xDA, 0).Mesh(Box(), 1).EmptySupport().Marker(0xED);
    SupportLoader failed;
    EXPECT_EQ(failed.Load(QString::fromStdString(folder.Write("broken.vxs", broken.Bytes()))), 2);
    EXPECT_TRUE(failed.GetReaders(0).isEmpty());

    SupportLoader newer;
    EXPECT_EQ(
        newer.Load(QString::fromStdString(folder.Write(
            "newer.vxs", LegacyWriter(0x11).Mesh(Box()).EmptySupport().Marker(0xED).Bytes()))),
        3);
}

// The loader keeps the index made by Load but goes back to the file in each GetReaders call. The
// file may have changed in between, so every segment has to be checked again when it is read.
TEST(SupportLoader, AFileChangedAfterLoadGivesTheReadersBeforeTheChange) {
    jov::testing::TempFolder folder("supports");
    LegacyWriter writer;
    writer.Mesh(Box()).SupportHead(8 + 30).Word(245 | 30 << 16).Word(1);
    Cylinder(writer, 0.75f, {1, 1, 1}, {0, 0, 1});
    // Taken before the second head is written, so it is the offset at which that segment begins.
    const int secondSegment = writer.Size();
    writer.SupportHead(8 + 3 * 30).Word(245 | 30 << 16).Word(3);
    for (int i = 0; i < 3; ++i) Cylinder(writer, 1, {}, {});
    writer.Marker(0xED);
    const std::string bytes = writer.Bytes();
    const std::string path = folder.Write("changing.vxs", bytes);

    SupportLoader loader;
    ASSERT_EQ(loader.Load(QString::fromStdString(path)), 0);
    ASSERT_EQ(loader.GetReaders(0).size(), 2);

    // Cut inside the entries of the second segment.
    folder.Write("changing.vxs", bytes.substr(0, std::size_t(secondSegment) + 8 + 40));
    // At most 48 bytes of the second segment are left, while its contents alone need 8 + 3 * 30 =
    // 98. The intact segment before it is still handed out.
    QList<ISupportCoreReader*> readers = loader.GetReaders(0);
    ASSERT_EQ(readers.size(), 1);
    // value(0) gives a default entry when the list is empty, so a missing entry fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(static_cast<CylinderReader*>(readers[0])->GetEntries().value(0).radius, 0.75f);

    // Another content of the same size: no support segment where the index
    // says.
    folder.Write("changing.vxs", std::string(bytes.size(), '\0'));
    EXPECT_TRUE(loader.GetReaders(0).isEmpty());

    QFile::remove(QString::fromStdString(path));
    EXPECT_TRUE(loader.GetReaders(0).isEmpty());
}

TEST(SupportCoreReader, EveryRecordMustFitTheSegmentItSitsIn) {
    jov::testing::TempFolder folder("supports");
    // Puts the given support segments between a mesh and the end marker. The last case builds its
    // bytes without this helper, because its file has to stop right after the count.
    auto file = [](auto&& supports) {
        LegacyWriter writer;
        writer.Mesh(Box());
        supports(writer);
        return writer.Marker(0xED).Bytes();
    };
    const struct {
        const char* name;
        std::string bytes;
        // What Load must return: 0 when the records fit, 2 when one does not. A count of zero
        // fits, as 4 + 0 * 30 = 4, and gives a reader without entries, unlike the zero-length
        // segment, which gives none.
        int open;
        int readers;
    } cases[] = {
        {"zero-length segment", file([](LegacyWriter& w) { w.EmptySupport(); }), 0, 0},
        {"base record of its 8 bytes", file([](LegacyWriter& w) { w.Base(1); }), 0, 1},
        {"base record with bytes after it",
         file([](LegacyWriter& w) { w.SupportHead(12).Word(1013 | 1 << 16).Raw(8); }), 0, 1},
        {"base type word alone",
         file([](LegacyWriter& w) { w.SupportHead(4).Word(1013 | 2 << 16); }), 2, 0},
        {"shorter than a type word", file([](LegacyWriter& w) { w.SupportHead(2).Raw(2); }), 2, 0},
        {"cylinder record without its count",
         file([](LegacyWriter& w) { w.SupportHead(6).Word(245 | 30 << 16).Raw(2); }), 2, 0},
        {"cylinder count one more than the segment holds",
         file([](LegacyWriter& w) { w.SupportHead(8 + 30).Word(245 | 30 << 16).Word(2).Raw(30); }),
         2, 0},
        {"cone count that matches only in 32 bits", file([](LegacyWriter& w) {
             // 0x80000001 * 50 is 25 * 2^32 + 50, which wraps to 50 in 32 bits and would then
             // match the 50 bytes present. The size has to be computed in a wider type for this
             // count to be refused.
             w.SupportHead(8 + 50).Word(501 | 50 << 16).Word(0x80000001u).Raw(50);
         }),
         2, 0},
        {"bare count with one byte too many",
         file([](LegacyWriter& w) { w.SupportHead(4 + 30 + 1).Word(1).Raw(31); }), 2, 0},
        {"bare count of the largest word",
         file([](LegacyWriter& w) { w.SupportHead(4 + 30).Word(0xFFFFFFFFu).Raw(30); }), 2, 0},
        {"bare count of zero", file([](LegacyWriter& w) { w.SupportHead(4).Word(0); }), 0, 1},
        {"segment past the end of the file",
         LegacyWriter().Mesh(Box()).SupportHead(8 + 30).Word(245 | 30 << 16).Word(1).Bytes(), 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("record.vxs", c.bytes);
        SupportLoader loader;
        ASSERT_EQ(loader.Load(QString::fromStdString(path)), c.open);
        // Also asked after a failed Load, where the answer must be an empty list.
        EXPECT_EQ(loader.GetReaders(0).size(), c.readers);
    }
    // The base records among the cases changed the shared setting.
    SetBaseType(0);
}

// A second model, complete with its own end marker, and seven stray bytes follow the first end
// marker; none of this may be indexed or make the load fail.
TEST(SupportCoreReader, TheEndMarkerOfASupportListEndsTheIndexWhateverFollows) {
    jov::testing::TempFolder folder("supports");
    LegacyWriter writer;
    writer.Mesh(Box()).SupportHead(4 + 30).Word(1);
    Cylinder(writer, 0.5f, {1, 2, 3}, {0, 0, -1});
    writer.Marker(0xED).Mesh(Box()).EmptySupport().Marker(0xED).Raw(7, '\x01');
    const std::string path = folder.Write("end.vxs", writer.Bytes());
    MeshIOInOut::CoreFileReader reader;
    ASSERT_EQ(reader.Open(QString::fromStdString(path)), 0);
    // This size is the telling check. GetReaders(1) is empty for a model with only an empty
    // support segment too, so it could not show whether the second model was indexed.
    EXPECT_EQ(reader.Index().size(), 1u);
    SupportLoader loader;
    ASSERT_EQ(loader.Load(QString::fromStdString(path)), 0);
    EXPECT_EQ(loader.GetReaders(0).size(), 1);
    EXPECT_TRUE(loader.GetReaders(1).isEmpty());
}
