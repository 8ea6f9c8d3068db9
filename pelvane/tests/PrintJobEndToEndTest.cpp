// A print job of each printer family built end to end: a model file imported
// and placed as the program does, sliced, drawn and written through the real
// libraries by the pipeline, then read back through the reader, through
// tools/job-info's layer images and as a model file.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshUploader.h"
#include "IO/ImportCompleteHandler.h"
#include "IO/ImportModel.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/JovFileWrapper.h"
#include "Jovvxn/PowerTableController.h"
#include "Jovvxn/VexanFileReader.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "ModelFileTestSupport.h"
#include "PrintJobFixture.h"
#include "Setting/ComponentVersions.h"
#include "Setting/PrinterSetting.h"
#include "testing/TimeScale.h"

namespace {

// A square tube standing on the plate: a 20 x 20 mm outline with an 8 x 8 mm
// hole through it, so every layer has the exact area 400 - 64 mm^2.
constexpr float kOuter = 20, kHoleFrom = 6, kHoleTo = 14, kHeight = 0.3f;
constexpr double kSliceArea = 400.0 - 64.0;

// Returns a plain triangle list with nine floats per triangle and no shared corners: four sides,
// four quads a side and two triangles a quad make 32 triangles, or 288 floats.
QVector<float> TubeSoup() {
    const float outer[4][2] = {{0, 0}, {kOuter, 0}, {kOuter, kOuter}, {0, kOuter}};
    const float inner[4][2] = {
        {kHoleFrom, kHoleFrom}, {kHoleTo, kHoleFrom}, {kHoleTo, kHoleTo}, {kHoleFrom, kHoleTo}};
    QVector<float> soup;
    const auto corner = [&soup](const float p[2], float z) { soup << p[0] << p[1] << z; };
    const auto quad = [&](const float* a, float za, const float* b, float zb, const float* c,
                          float zc, const float* d, float zd) {
        // The quad is cut along the diagonal from a to c, and both halves keep the order a, b, c,
        // d, so they face the same way.
        corner(a, za), corner(b, zb), corner(c, zc);
        corner(a, za), corner(c, zc), corner(d, zd);
    };
    for (int k = 0; k < 4; ++k) {
        // The modulo closes the outline: after corner 3 comes corner 0.
        const int n = (k + 1) % 4;
        // Top and bottom rings, outer walls facing out, hole walls facing in.
        quad(outer[k], kHeight, outer[n], kHeight, inner[n], kHeight, inner[k], kHeight);
        // The bottom ring runs opposite to the top one so that it faces down. The hole walls
        // likewise run from n to k, against the outer walls.
        quad(outer[k], 0, inner[k], 0, inner[n], 0, outer[n], 0);
        quad(outer[k], 0, outer[n], 0, outer[n], kHeight, outer[k], kHeight);
        quad(inner[n], 0, inner[k], 0, inner[k], kHeight, inner[n], kHeight);
    }
    return soup;
}

// A calibration file of scale 1 for the Arvo120 vR.
QByteArray UnitDcf() {
    QByteArray bytes("DCF1");
    bytes += "a\nb\nc\n12:34:56\ne\n";
    const unsigned values[6] = {10000, 10000, 10000, 0, 0, 0};
    // Two bytes per value, high byte first: 10000 is 0x2710 and is written as 0x27, 0x10.
    for (unsigned v : values) bytes += char(v >> 8), bytes += char(v & 0xff);
    bytes += "f\n";
    bytes += "***EOF***";
    return bytes;
}

// One row of the parameterized test. The name serves twice: it is the machine name expected in the
// job's header and, with other characters replaced, the suffix of the test's name.
struct Family {
    const char* name;
    int printerType;
    double platformWidthMm, platformHeightMm;  // the area the pixel grid covers
    // At 0.05 mm: six layers; the laser printers' low-resolution jobs keep
    // only the layers on whole tenths of a millimetre this low.
    int layerCount;
};

// An 8-bit PGM image as job-info writes it.
struct Pgm {
    int width = 0, height = 0;
    QByteArray pixels;
};

// Returns false for a file that cannot be opened, a header other than P5 with maximum 255, or a
// pixel count that does not match width times height.
bool ReadPgm(const QString& path, Pgm& image) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    // "P5", width, height, maximum, each followed by one white-space byte.
    QList<QByteArray> fields;
    int at = 0;
    while (fields.size() < 4 && at < data.size()) {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        // The field starts at the first byte that is not white space. Bytes are cast to unsigned
        // char for isspace, which is undefined for negative values.
        const int from = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        fields.append(data.mid(from, at - from));
    }
    // Steps over exactly one separator. Skipping all white space here would swallow leading pixels
    // whose grey value happens to be 10 or 32.
    ++at;
    if (fields.size() != 4 || fields[0] != "P5" || fields[3] != "255") return false;
    image.width = fields[1].toInt();
    image.height = fields[2].toInt();
    image.pixels = data.mid(at);
    // The product is taken in 64 bits so that it cannot overflow before the comparison, which
    // catches cut-off files.
    return image.width > 0 && image.pixels.size() == qint64(image.width) * image.height;
}

// The layer images job-info writes of the job at jobPath into layerDir, by
// name.
void WriteLayers(const QString& jobPath, const QString& layerDir, QStringList& images) {
    // The ASSERT macros return from this function only, so it is void, hands its result back
    // through images, and is called inside ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(QDir().mkpath(layerDir));
    QProcess jobInfo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // job-info gets the build folder through its environment, as the parent of the folder the test
    // program runs from.
    env.insert(QStringLiteral("JOV_BUILD_DIR"), QCoreApplication::applicationDirPath() + "/..");
    jobInfo.setProcessEnvironment(env);
    jobInfo.start(QStringLiteral(PELVANE_SOURCE_DIR "/../tools/job-info"),
                  {QStringLiteral("--layers"), layerDir, jobPath});
    // Also false if the tool could not be started, so the exit code is read only after a real run.
    ASSERT_TRUE(jobInfo.waitForFinished(jov::testing::ScaledMs(120000)));
    ASSERT_EQ(0, jobInfo.exitCode()) << jobInfo.readAllStandardError().toStdString();
    // The layer numbers are padded with zeros, so sorting by name gives the order of the layers.
    images = QDir(layerDir).entryList({QStringLiteral("layer-*.pgm")}, QDir::Files, QDir::Name);
}

// Lit area in pixels: grey levels count as that share of a pixel.
double LitPixels(const Pgm& image) {
    // The cast matters because char may be signed, which would make grey levels above 127
    // negative. Two pixels at 255 and one at 51 sum to 561, or 2.2 pixels.
    quint64 sum = 0;
    for (char c : image.pixels) sum += static_cast<unsigned char>(c);
    return double(sum) / 255.0;
}

// Printer type, scale, calibration file and platform size live in singletons shared by the whole
// test program. The members save them when the fixture is created and in SetUp, and TearDown puts
// them back.
class PrintJobEndToEnd : public testing::TestWithParam<Family> {
  protected:
    jov::testing::TempFolder dir{"jobe2e"};
    NullMeshUploader uploader;
    int savedType = PrinterSetting::Instance().GetPrinterType();
    QSizeF savedScale = PrinterSetting::Instance().GetScale();
    QString savedDcf = PrinterSetting::Instance().GetDcfFileName();
    double savedPlatform[3] = {0, 0, 0};

    void SetUp() override {
        // The uploader is a member of the fixture, so TearDown must unset it before the fixture is
        // destroyed.
        MeshUploader::SetCurrent(&uploader);
        ComponentVersions::Instance().Initialize();
        // Shorter waits for the reader during the test. They are static, so TearDown sets 1000 and
        // 100 again for the tests that follow.
        VexanFileReader::SetWaitTimes(20, 5);
        const SceneSetting* setting = SceneSetting::Instance();
        savedPlatform[0] = setting->PlatformWidth();
        savedPlatform[1] = setting->PlatformDepth();
        savedPlatform[2] = setting->PlatformHeight();
    }
    void TearDown() override {
        VexanFileReader::SetWaitTimes(1000, 100);
        PrinterSetting::Instance().SetPrinterType(savedType);
        PrinterSetting::Instance().SetScale(savedScale.width(), savedScale.height());
        PrinterSetting::Instance().SetDcfFileName(savedDcf);
        SceneSetting::Instance()->SetPlatformSize(savedPlatform[0], savedPlatform[1],
                                                  savedPlatform[2]);
        // Runs the deletions still waiting from deleteLater now, while the uploader is current;
        // after the next line they would find none.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeshUploader::SetCurrent(nullptr);
    }

    // The printer chosen as the program chooses it.
    void SelectPrinter(int type) {
        // The user's scale is set to 1 as well, so the power table's scale is the only one the
        // expected area has to account for.
        double platform[3];
        View3DControl::PlatformSizeOf(type, platform);
        SceneSetting::Instance()->SetPlatformSize(platform[0], platform[1], platform[2]);
        PrinterSetting::Instance().SetPrinterType(type);
        PrinterSetting::Instance().SetScale(1.0, 1.0);
    }

    // Imports path into scene as the program's import does; 0 when done.
    static int Import(SceneManager* scene, const QString& path) {
        ImportOutputChoice choice = MakeImportOutput(path);
        // Takes over the raw pointer at once, so the early returns below free it too.
        std::unique_ptr<ImportOutputDataBase> output(choice.output);
        const int loaded = ReadImportOutput(path, choice);
        if (loaded != 0) return loaded;
        ImportCompleteHandler handler(scene);
        // A handler that did not finish but holds no error code gives -1, so 0 is returned only
        // for a completed import.
        if (handler.OnImportComplete(output.get(), choice.format, path) !=
            ImportCompleteHandler::DONE)
            return handler.GetErrorCode() != 0 ? handler.GetErrorCode() : -1;
        return 0;
    }

    static QVector<double> OnlyModelVertices(SceneManager* scene) {
        const QList<ModelInfo> meshes = scene->GetModelMeshes(true);
        // EXPECT is used because ASSERT cannot return from a function with a result. Without a
        // mesh the list is empty, and the comparison in the caller fails.
        EXPECT_EQ(1, meshes.size());
        return meshes.isEmpty() ? QVector<double>() : scene->GetWorldVertices(meshes[0].id);
    }

    static void Extent(const QVector<double>& corners, double lo[3], double hi[3]) {
        // The corners are a flat list of x, y, z, so index 7 belongs to axis 1. The limits start
        // beyond any coordinate; an empty list leaves them inverted.
        for (int k = 0; k < 3; ++k) lo[k] = 1e300, hi[k] = -1e300;
        for (int i = 0; i < corners.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], corners[i]);
            hi[i % 3] = std::max(hi[i % 3], corners[i]);
        }
    }
};

TEST_P(PrintJobEndToEnd, TheJobReadsBackWithItsHeaderLayersAndModel) {
    const Family& family = GetParam();
    SelectPrinter(family.printerType);
    // The Arvo120 vR gets a calibration file of scale 1, set before the job is built, so that
    // calibration does not alter the lit area.
    if (family.printerType == 5) {
        QFile dcf(PathCombine(GetDcfFolderPath(), QStringLiteral("e2e.dcf")));
        ASSERT_TRUE(dcf.open(QIODevice::WriteOnly));
        dcf.write(UnitDcf());
        dcf.close();
        PrinterSetting::Instance().SetDcfFileName(QStringLiteral("e2e.dcf"));
    }
    const QString modelPath = ToQString(dir.File("tube.stl"));
    {
        // The inner block closes the file, which writes out its buffer before the import reads it.
        QFile stl(modelPath);
        ASSERT_TRUE(stl.open(QIODevice::WriteOnly));
        stl.write(printjob::BinaryStl(TubeSoup()));
    }
    auto scene = std::make_unique<SceneManager>();
    scene->EnsureSceneInitialized();
    ASSERT_EQ(0, Import(scene.get(), modelPath));
    // Taken now because the scene is destroyed before the job is read back; the reopened model is
    // compared with these corners at the end.
    const QVector<double> placed = OnlyModelVertices(scene.get());

    // The job through the pipeline, with two writer threads.
    const ResinData resin = DefaultResinData(family.printerType, 0.05);
    // The layer counts of the families hold for this height only, so any other default must stop
    // the test here.
    ASSERT_DOUBLE_EQ(0.05, resin.layerHeight);
    const QString jobPath = ToQString(dir.File("tube.vxn"));
    QList<int> errors;
    // Starts as failed, so a timeout that ends the loop without the callback is not taken for
    // success.
    bool failed = true;
    {
        // The wrapper holds a pointer to the scene, so this block destroys it before the scene is
        // reset.
        VexanFileWrapper wrapper(scene.get(), family.printerType, resin);
        wrapper.SetThreadCount(2);
        QObject::connect(&wrapper, &VexanFileWrapper::signalErrorOccurred,
                         [&errors](int code) { errors.append(code); });
        QEventLoop loop;
        wrapper.SetFinishedCallback([&](bool aborted) {
            failed = aborted;
            // The quit is queued to the loop's own thread. A direct call from a writer thread, or
            // one made before exec starts, could be lost.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        ASSERT_TRUE(wrapper.SaveVxnAsync(jobPath));
        loop.exec();
        // Handles events posted while the loop was ending, with the wrapper still alive and before
        // the error list is checked.
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(failed);
    ASSERT_TRUE(errors.isEmpty()) << "first error " << errors.value(0);
    ASSERT_TRUE(QFile::exists(jobPath));
    // The scene is gone before the file is opened, so whatever is read back comes from the job
    // alone.
    scene->ResetScene();
    scene.reset();

    // Header values through the reader.
    const int expectedLayers = family.layerCount;
    {
        VexanFileReader reader;
        ASSERT_EQ(0, reader.Load(jobPath));
        unsigned resinId = 0;
        float amount = 0;
        QString fileVersion;
        reader.GetFileArguments(resinId, amount, fileVersion);
        EXPECT_EQ(JovConfigWrapper::Instance().GetFileVersion(family.printerType), fileVersion);
        // The container is a singleton whose values belong to the job last loaded, so it is asked
        // after Load and while the reader still exists.
        const JovFileWrapper& container = JovFileWrapper::Instance();
        EXPECT_EQ(QString::fromUtf8(family.name), container.GetMachineName());
        int layers = 0, seconds = 0, quality = 0, modelValue = 0, total = 0;
        float layerHeight = 0;
        QString resinText, formatVersion, version;
        container.GetFileArguments(layers, seconds, resinText, amount, layerHeight, quality,
                                   modelValue, total, formatVersion, version);
        EXPECT_EQ(expectedLayers, layers);
        // The header keeps the height as a float, so the expected value is narrowed the same way.
        EXPECT_FLOAT_EQ(float(resin.layerHeight), layerHeight);
        EXPECT_GT(amount, 0.0f);
    }

    // Every layer as job-info writes it; the lit area against the slice's,
    // scaled as the power table asks (the user's and the calibration file's
    // scale are 1 here).
    const QString layerDir = ToQString(dir.File("layers"));
    QStringList images;
    ASSERT_NO_FATAL_FAILURE(WriteLayers(jobPath, layerDir, images));
    ASSERT_EQ(expectedLayers, images.size());
    EXPECT_EQ(QStringLiteral("layer-00000.pgm"), images.first());

    PowerTableController table(family.printerType, nullptr);
    ASSERT_TRUE(table.LoadTable(resin));
    // Taken from the same library row the settings select; printers without scale columns answer 1
    // x 1.
    const QSizeF scale = table.GetScale();
    for (const QString& name : images) {
        SCOPED_TRACE(name.toStdString());
        Pgm image;
        ASSERT_TRUE(ReadPgm(PathCombine(layerDir, name), image));
        const QSize expectedSize =
            VexanFileWrapper::GetImageSize(family.printerType, resin.quality);
        EXPECT_EQ(expectedSize, QSize(image.width, image.height));
        // Converts pixels to square millimetres. If the 64 x 40 mm platform had 1920 x 1200
        // pixels, one would cover 1/900 mm^2, and the tube's 336 mm^2 would light 302400 of them.
        const double pixelArea =
            (family.platformWidthMm / image.width) * (family.platformHeightMm / image.height);
        // The scale widens both directions, so the area grows by the product: 1.0034 and 1.0053
        // would turn 336 into about 338.93 mm^2.
        const double expected = kSliceArea * scale.width() * scale.height();
        // One percent, 3.36 mm^2 at scale 1, leaves room for the edges' rounding to pixels and
        // grey levels.
        EXPECT_NEAR(expected, LitPixels(image) * pixelArea, 0.01 * expected);
    }

    // The job opened as a model file shows the model it was built from.
    SelectPrinter(family.printerType);
    auto reopened = std::make_unique<SceneManager>();
    reopened->EnsureSceneInitialized();
    ASSERT_EQ(0, Import(reopened.get(), jobPath));
    const QVector<double> shown = OnlyModelVertices(reopened.get());
    EXPECT_EQ(placed.size(), shown.size());
    double placedLo[3], placedHi[3], shownLo[3], shownHi[3];
    Extent(placed, placedLo, placedHi);
    Extent(shown, shownLo, shownHi);
    // Size and position are compared by the extents along the axes, so the order of the corners in
    // the two models does not matter.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(placedHi[k] - placedLo[k], shownHi[k] - shownLo[k], 1e-4) << "axis " << k;
        EXPECT_NEAR(placedLo[k], shownLo[k], 1e-4) << "axis " << k;
    }
    reopened->ResetScene();
}

// A TEST_F on a parameterized fixture has no parameter, so GetParam must not be called here; the
// printer type is written out instead.
TEST_F(PrintJobEndToEnd, TwoOverlappingModelsLightTheirUnion) {
    // The second tube's wall crosses the first's hole and the first's wall
    // the second's: each hole stays a hole only where the other is hollow.
    // Union: 2 x 336 mm^2 less the 96 mm^2 they share.
    SelectPrinter(4);
    auto scene = std::make_unique<SceneManager>();
    scene->EnsureSceneInitialized();
    QVector<float> first = TubeSoup(), second = TubeSoup();
    // The first tube now spans 2 to 22 in x and y; the second spans 12 to 32 by 6 to 26. The
    // outlines share 10 x 16 = 160 mm^2, of which each hole removes 4 x 8 = 32, leaving 96.
    for (int i = 0; i < first.size(); i += 3) first[i] += 2, first[i + 1] += 2;
    for (int i = 0; i < second.size(); i += 3) second[i] += 12, second[i + 1] += 6;
    // The meshes are added directly, not through Import, so the shifts above decide how they
    // overlap.
    for (const QVector<float>& soup : {first, second}) {
        QString id;
        scene->AddMesh(soup, QStringLiteral("tube.stl"), id, false, 0);
    }
    const ResinData resin = DefaultResinData(4, 0.05);
    const QString jobPath = ToQString(dir.File("two.vxn"));
    bool failed = true;
    {
        VexanFileWrapper wrapper(scene.get(), 4, resin);
        wrapper.SetThreadCount(2);
        QEventLoop loop;
        wrapper.SetFinishedCallback([&](bool aborted) {
            failed = aborted;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        ASSERT_TRUE(wrapper.SaveVxnAsync(jobPath));
        loop.exec();
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(failed);
    scene->ResetScene();
    scene.reset();

    const QString layerDir = ToQString(dir.File("two-layers"));
    QStringList images;
    ASSERT_NO_FATAL_FAILURE(WriteLayers(jobPath, layerDir, images));
    ASSERT_EQ(6, images.size());
    // This gives 576 mm^2. Counting the shared part twice would give 672 and an even-odd fill 480,
    // both far outside the one percent allowed below.
    const double expected = 2 * kSliceArea - 96.0;
    for (const QString& name : images) {
        SCOPED_TRACE(name.toStdString());
        Pgm image;
        ASSERT_TRUE(ReadPgm(PathCombine(layerDir, name), image));
        // 64 x 40 mm is the platform of printer type 4, as in its row of the family list.
        const double pixelArea = (64.0 / image.width) * (40.0 / image.height);
        EXPECT_NEAR(expected, LitPixels(image) * pixelArea, 0.01 * expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PrintJobEndToEnd,
                         testing::Values(Family{"Zerin Ultrafine", 4, 64, 40, 6},
                                         Family{"Arvo120 vR", 5, 115.2, 64.8, 6},
                                         Family{"Zerin 1.0A", 1, 128, 128, 3},
                                         Family{"Arvo150 vR", 2, 150, 150, 3}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "Zerin
                             // 1.0A" becomes Zerin_1_0A. The names must still differ after the
                             // replacement.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
