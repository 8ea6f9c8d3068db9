/*
 * Builds complete job files from small generated layer drawings and compares them with each other
 * or with what stood at the target before. The fixture parses an SVG, loads a power table for its
 * layers and joins the layers with a pixel convertor in a LayerImageController; a writer takes
 * that controller, the table and the settings. Save works at the temporary path and replaces the
 * target only when the job is finished, so a cancelled or failed run leaves an older job in place.
 * The objects are linked by raw pointers, so their order of creation and destruction matters.
 */
#include "Jovvxn/VexanFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

#include "Common/JovResinSettingsWrapper.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/LayerImageController.h"
#include "Jovvxn/PolygonsToPixelConvertor.h"
#include "Jovvxn/PowerTableController.h"
#include "Jovvxn/SvgFileParser.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "Setting/ComponentVersions.h"

namespace {

constexpr int kZerinUltrafine = 4;

// ASSERT_TRUE leaves only this helper when the file cannot be opened; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, which is why the tests check a job's size as
    // well as its content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A layer file of count layers step mm apart, each a 10 mm wide rectangle
// from y rows(i).first to rows(i).second.
template <typename Rows>
QByteArray RectangleLayers(int count, double step, Rows rows) {
    QString svg = QStringLiteral("<svg>");
    // Layer i lies at step * (i + 1): with a step of 0.1 the first is at 0.1 and the tenth at 1.
    // Rows 0 and 9.2 give the corners 0,0 10,0 10,9.2 0,9.2.
    for (int i = 0; i < count; ++i)
        svg += QStringLiteral(
                   "<g id=\"layer%1\" z=\"%2\" FP=\"0\" TotalArea=\"100\" "
                   "LargestArea=\"100\"><polygon points=\"0,%3 10,%3 10,%4 0,%4\" "
                   "style=\"fill: white\"/></g>")
                   .arg(i)
                   .arg(step * (i + 1))
                   .arg(rows(i).first)
                   .arg(rows(i).second);
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}

// Ten layers of a 10 mm wide rectangle, of four heights in turn, the objects a writer of the
// projector printers draws and parameterises them with, and a job file's settings.
class VexanFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ComponentVersions::Instance().Initialize();
        ASSERT_TRUE(work.isValid());
        // The upper edges are 10, 9.2, 8.4 and 7.6 in turn, so neighbouring layers always differ.
        WriteFile(work.filePath("model0.svg"), RectangleLayers(10, 0.1, [](int i) {
                      return std::make_pair(0.0, 10 - 0.8 * (i % 4));
                  }));
        parser.SetModelOrigins({QVector3D(20, 10, 0)});
        ASSERT_TRUE(parser.Parse({work.filePath("model0.svg")}, false));
        resin = DefaultResinData(kZerinUltrafine, 0.1);
        table = std::make_unique<PowerTableController>(kZerinUltrafine, &parser);
        ASSERT_TRUE(table->LoadTable(resin));
        // The 10 mm square placed at 20,10 ends at 30,20 and has its centre at 25,15, the Pos set
        // below. 1280 / 64 and 800 / 40 are both 20, so the scale is the same along both axes.
        const double origin[2] = {20, 10}, maximum[2] = {30, 20}, offset[2] = {0, 0};
        convertor = std::make_unique<PolygonsToPixelConvertor>(QSizeF(64, 40), QSize(1280, 800),
                                                               origin, maximum, QSizeF(1, 1),
                                                               QSizeF(1, 1), 1, offset);
        images = std::make_unique<LayerImageController>(&parser.GetLayers(), convertor.get());
        WriteFile(work.filePath("composition.vxs"), QByteArray(200, 'p'));
        settings.printerType = kZerinUltrafine;
        settings.IsLR = false;
        settings.projectFilePath = work.filePath("composition.vxs");
        // The height of 1 is ten layers of 0.1.
        settings.Size = QVector3D(10, 10, 1);
        settings.Pos = QVector3D(25, 15, 1);
        settings.STLScale = QVector3D(0, 0, -100);
        settings.fileVersion = "1.6.4.3";
        settings.resinName = "L_PURPLE";
        settings.resinMode = "E1";
        settings.layerHeight = 0.1f;
        settings.imageWidth = 1280;
        settings.imageHeight = 800;
    }

    // The writer gets raw pointers to objects the fixture owns, so it must not outlive the test. A
    // test that needs other settings changes them before calling this.
    std::unique_ptr<VexanFile> Writer(const QString& temporary) {
        auto writer = std::make_unique<VexanFile>(settings, images.get(), table.get());
        writer->SetThreadNumber(3);
        writer->SetTemporaryPath(temporary);
        return writer;
    }

    QTemporaryDir work;
    SvgFileParser parser;
    ResinData resin;
    // Declared after the parser whose layers they use, so that they are destroyed before it;
    // images likewise comes after convertor.
    std::unique_ptr<PowerTableController> table;
    std::unique_ptr<PolygonsToPixelConvertor> convertor;
    std::unique_ptr<LayerImageController> images;
    VexanFileSettings settings;
};

}  // namespace

TEST_F(VexanFileTest, ProgressRisesBelowHundredThenHundredAndTheTargetIsReplaced) {
    const QString target = work.filePath("job.vxn");
    WriteFile(target, "old job");
    QList<int> seen;
    auto writer = Writer(work.filePath("temp.vxn"));
    ASSERT_TRUE(writer->Save(target, [&seen](int p) {
        seen.append(p);
        return true;
    }));
    EXPECT_EQ(writer->GetErrorCode(), 0);
    // Ten layers give steps of 10, and 100 is reported once, as the last value.
    EXPECT_EQ(seen, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    const QByteArray job = ReadFile(target);
    EXPECT_GT(job.size(), 1000);
    EXPECT_NE(job, QByteArray("old job"));
    EXPECT_FALSE(QFile::exists(work.filePath("temp.vxn")));
}

TEST_F(VexanFileTest, GreyLayerImagesWriteTheJobOfThirtyTwoBitOnes) {
    // Antialiased and blurred edges, turned: the grey levels the library
    // reads must be the 32-bit image's.
    images->SetImageSetting(true, FILTER_BLUR, 3);
    QByteArray jobs[2];
    for (const bool grey : {false, true}) {
        const QString target = work.filePath(grey ? "grey.vxn" : "full.vxn");
        auto writer = Writer(work.filePath("temp.vxn"));
        writer->SetGreyLayers(grey);
        ASSERT_TRUE(writer->Save(target, {}));
        // The flag serves as the index: jobs[0] is the 32-bit job and jobs[1] the grey one.
        jobs[grey] = ReadFile(target);
    }
    // Two files that could not be read would both be empty and compare equal; the size check rules
    // that out.
    EXPECT_GT(jobs[0].size(), 1000);
    EXPECT_TRUE(jobs[0] == jobs[1]);
}

TEST_F(VexanFileTest, GreyLayersOfTheLaserPrintersWriteTheJobOfThirtyTwoBitOnes) {
    // Their library reads only the rows a draw gives and builds each grey
    // layer over the pixels drawn, in buffers used again for later layers:
    // bands of rows in turn, each layer reaching rows next to the ones the
    // layers before it drew, on one thread and on three.
    const double bands[3][2] = {{0, 10}, {2, 4}, {6, 8}};
    // Layer 0 covers y 0 to 10, layer 1 only 2 to 4, layer 2 only 6 to 8, then the round starts
    // again. Light left in a reused buffer by the wide layer would show up outside the narrow
    // bands and make the jobs differ.
    WriteFile(work.filePath("bands.svg"), RectangleLayers(9, 0.05, [&](int i) {
                  return std::make_pair(bands[i % 3][0], bands[i % 3][1]);
              }));
    SvgFileParser bandLayers;
    bandLayers.SetModelOrigins({QVector3D(20, 10, 0)});
    ASSERT_TRUE(bandLayers.Parse({work.filePath("bands.svg")}, false));
    for (const auto& [type, threads] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{2, 3}}) {
        // The trace reads 11, 21 or 23: the printer type, then the number of threads.
        SCOPED_TRACE(type * 10 + threads);
        const ResinData laserResin = DefaultResinData(type, 0.05);
        PowerTableController laserTable(type, &bandLayers);
        ASSERT_TRUE(laserTable.LoadTable(laserResin));
        // The image size depends on the resin's quality. The convertor and the width and height in
        // the settings all take it from here, so they agree.
        const QSize size = VexanFileWrapper::GetImageSize(type, laserResin.quality);
        const double origin[2] = {20, 10}, maximum[2] = {30, 20}, offset[2] = {0, 0};
        PolygonsToPixelConvertor_LSU pixels(QSizeF(128, 128), size, origin, maximum, QSizeF(1, 1),
                                            QSizeF(1, 1), 1, offset);
        LayerImageController laserImages(&bandLayers.GetLayers(), &pixels);
        laserImages.SetRotate(false);
        // Sharp edges: the first and last rows drawn hold the layer's light.
        laserImages.SetImageSetting(false, FILTER_NONE, 0);
        VexanFileSettings laserSettings = settings;
        laserSettings.printerType = type;
        laserSettings.imageWidth = size.width();
        laserSettings.imageHeight = size.height();
        laserSettings.fileVersion = type == 1 ? "1.5.5.3" : "0.1.0.3";
        // Kept in named strings because c_str() is taken from them below: the pointers stay valid
        // until both jobs of this round are saved.
        const std::string resinName = JovResinSettingsWrapper::Instance()
                                          .GetResinNameInEnglish(laserResin.resinIndex)
                                          .toStdString();
        const std::string resinMode = MaterialCodeToText(laserResin.materialCode).toStdString();
        laserSettings.resinName = resinName.c_str();
        laserSettings.resinMode = resinMode.c_str();
        laserSettings.layerHeight = float(laserResin.layerHeight);
        laserSettings.qualityIndex = laserResin.qualityIndex;
        laserSettings.materialIndex = laserResin.resinIndex;
        QByteArray jobs[2];
        for (const bool grey : {false, true}) {
            const QString target = work.filePath(grey ? "grey.vxn" : "full.vxn");
            std::unique_ptr<VexanFile> writer;
            // The two printer types have writer classes of their own; the calls after this go
            // through the common base.
            if (type == 1)
                writer = std::make_unique<VexanFile_LSU>(laserSettings, &laserImages, &laserTable);
            else
                writer =
                    std::make_unique<VexanFile_LSU_AV150>(laserSettings, &laserImages, &laserTable);
            writer->SetThreadNumber(threads);
            writer->SetTemporaryPath(work.filePath("temp.vxn"));
            writer->SetGreyLayers(grey);
            ASSERT_TRUE(writer->Save(target, {})) << writer->GetErrorCode();
            jobs[grey] = ReadFile(target);
        }
        EXPECT_GT(jobs[0].size(), 1000);
        EXPECT_TRUE(jobs[0] == jobs[1]);
    }
}

TEST_F(VexanFileTest, AMoveAcrossFileSystemsCopiesBesideTheTargetAndRenames) {
    // /dev/shm is a file system of its own: rename(2) cannot move from it.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/pelvane-writer-XXXXXX"));
    if (!elsewhere.isValid()) GTEST_SKIP() << "no /dev/shm";
    const QString target = work.filePath("job.vxn");
    WriteFile(target, "old job");
    auto writer = Writer(elsewhere.filePath("temp.vxn"));
    ASSERT_TRUE(writer->Save(target, {}));
    EXPECT_GT(ReadFile(target).size(), 1000);
    // Nothing but the job itself is left beside it.
    const QStringList left = QDir(work.path()).entryList({QStringLiteral("job.vxn*")}, QDir::Files);
    // The pattern also finds names that merely begin with job.vxn, such as a copy left beside the
    // target under a longer name.
    EXPECT_EQ(left, QStringList{QStringLiteral("job.vxn")});
}

TEST_F(VexanFileTest, CancelAndFailedSetUpLeaveTheTargetAndTheLibraryUsable) {
    const QString target = work.filePath("job.vxn");
    WriteFile(target, "old job");
    {
        QList<int> seen;
        auto writer = Writer(work.filePath("temp.vxn"));
        // The callback refuses at its first report, 10, and is not called again. A cancel is no
        // error: Save returns true with code 0, so a caller has to remember that it cancelled.
        EXPECT_TRUE(writer->Save(target, [&seen](int p) {
            seen.append(p);
            return false;
        }));
        EXPECT_EQ(writer->GetErrorCode(), 0);
        EXPECT_EQ(seen, QList<int>{10});
        EXPECT_EQ(ReadFile(target), QByteArray("old job"));
    }
    {
        // Without the project file the library refuses the model data.
        settings.projectFilePath = work.filePath("missing.vxs");
        auto writer = Writer(work.filePath("temp.vxn"));
        // Unlike a cancel, a refused set-up returns false and sets code 1, yet the old job
        // survives here too.
        EXPECT_FALSE(writer->Save(target, {}));
        EXPECT_EQ(writer->GetErrorCode(), 1);
        EXPECT_EQ(ReadFile(target), QByteArray("old job"));
    }
    // The library was closed on both paths: the next job builds.
    settings.projectFilePath = work.filePath("composition.vxs");
    // Created after the path is put back, so this writer gets the valid project file. Its success
    // shows that neither earlier run left the library open.
    auto writer = Writer(work.filePath("temp.vxn"));
    EXPECT_TRUE(writer->Save(target, {}));
    EXPECT_GT(ReadFile(target).size(), 1000);
}
