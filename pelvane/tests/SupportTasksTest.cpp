// The support settings and the generation tasks: thresholds, lift, the
// reduced model image, stop requests and the hand-over of records and meshes,
// against a support library of the tests' own that logs every call, and one
// run of the real libjovsupport.so.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QLibrary>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "Common/PathHelper.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportAutoTask.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportManualTask.h"
#include "Controller/Support/SupportReduceWrapper.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/Support/SupportWrapper.h"
#include "SceneObjectsFixture.h"
#include "Setting/PrinterSetting.h"
#include "testing/BoundedWait.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {
using sceneobjects::BoxSoup;

// A triangulated sphere of radius r at centre: 2 * stacks * slices facets.
QVector<float> SphereSoup(const QVector3D& centre, float r, int stacks, int slices) {
    auto at = [&](int i, int j) {
        const double theta = M_PI * i / stacks, phi = 2 * M_PI * j / slices;
        return centre + r * QVector3D(float(std::sin(theta) * std::cos(phi)),
                                      float(std::sin(theta) * std::sin(phi)),
                                      float(std::cos(theta)));
    };
    QVector<float> soup;
    auto put = [&](const QVector3D& p) { soup << p.x() << p.y() << p.z(); };
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            put(at(i, j)), put(at(i + 1, j)), put(at(i + 1, j + 1));
            put(at(i, j)), put(at(i + 1, j + 1)), put(at(i, j + 1));
        }
    }
    return soup;
}

QVector<QVector3D> Corners(const QVector<float>& soup) {
    QVector<QVector3D> corners;
    for (int i = 0; i + 2 < soup.size(); i += 3)
        corners << QVector3D(soup[i], soup[i + 1], soup[i + 2]);
    return corners;
}

quint32 FacetCount(const QByteArray& image) {
    quint32 n = 0;
    std::memcpy(&n, image.constData() + 80, 4);
    return n;
}

// Lists compare as one readable text.
std::string Text(const QStringList& list) {
    return list.join(" | ").toStdString();
}

// What the editing mode's slots do, recorded: every signal as one event
// ("S<kind>", "Y", "M", "P<percent>"), the objects made in the model's
// support data, the meshes attached. With batches, the batch signals are
// served instead, one item after another, recording the same events.
struct Receiver {
    QStringList events;
    QStringList supports;
    QStringList symbols;
    /// The element records in order, and every mesh by its object.
    QList<Support_VXS> records;
    QHash<QString, QVector<float>> meshes;
    bool offGuiThread = false;
    /// Calls of the batch signals.
    int batches = 0;
    std::function<void(float)> onPercent;

    void Connect(GenerateTaskBase& task, SupportData* data, QObject* context,
                 bool batched = false) {
        const auto blocking = Qt::BlockingQueuedConnection;
        auto guiThread = [this] {
            if (QThread::currentThread() != qApp->thread()) offGuiThread = true;
        };
        auto support = [=, this](QString modelId, Support_VXS record, QString& id) {
            guiThread();
            SupportObject* support = ObjectFactory::NewSupportObject(modelId);
            support->SetSupportType(AUTO);
            support->SetSupportInfo(record);
            data->AddSupportObject(support, AUTO, support->GetId());
            id = support->GetId();
            supports << id;
            records << record;
            events << QStringLiteral("S%1").arg(record.kind);
        };
        auto symbol = [=, this](QString modelId, Support_VXS record, QVector3D normal,
                                QString& id) {
            guiThread();
            SymbolObject* symbol = ObjectFactory::NewSymbolObject(modelId, 1);
            symbol->SetSymbolInfo(record);
            symbol->SetDirection(normal);
            data->AddSymbolObject(symbol, AUTO, symbol->GetId());
            id = symbol->GetId();
            symbols << id;
            events << QStringLiteral("Y");
        };
        auto mesh = [=, this](QString, QString id, QVector<float>* vertices) {
            guiThread();
            events << QStringLiteral("M");
            meshes.insert(id, *vertices);
            data->AttachMesh(id, sceneobjects::BuildMesh(*vertices, "Support"));
        };
        if (batched) {
            QObject::connect(
                &task, &GenerateTaskBase::signalGenSupportObjectsTask, context,
                [=, this](QString modelId, QList<Support_VXS> records,
                          QList<QVector<float>*> vertices, QList<QString>& ids) {
                    ++batches;
                    for (int k = 0; k < records.size(); ++k) {
                        QString id;
                        support(modelId, records[k], id);
                        if (vertices.value(k)) mesh(modelId, id, vertices.value(k));
                        ids << id;
                    }
                },
                blocking);
            QObject::connect(
                &task, &GenerateTaskBase::signalGenSymbolObjectsTask, context,
                [=, this](QString modelId, QList<Support_VXS> records, QList<QVector3D> normals,
                          QList<QVector<float>*> vertices, QList<QString>& ids) {
                    ++batches;
                    for (int k = 0; k < records.size(); ++k) {
                        QString id;
                        symbol(modelId, records[k], normals.value(k), id);
                        if (vertices.value(k)) mesh(modelId, id, vertices.value(k));
                        ids << id;
                    }
                },
                blocking);
        } else {
            QObject::connect(&task, &GenerateTaskBase::signalGenSupportObjectTask, context, support,
                             blocking);
            QObject::connect(&task, &GenerateTaskBase::signalGenSymbolObjectTask, context, symbol,
                             blocking);
            QObject::connect(&task, &GenerateTaskBase::signalGenSupportMeshTask, context, mesh,
                             blocking);
        }
        QObject::connect(
            &task, &GenerateTaskBase::signalGenPercentageTask, context,
            [=, this](float percent) {
                guiThread();
                events << QStringLiteral("P%1").arg(double(percent));
                if (onPercent) onPercent(percent);
            },
            blocking);
    }
};

// Starts the task and serves its signals until it has finished.
void RunToEnd(QThread& task) {
    task.start();
    const bool finished = jov::testing::WaitUntil(
        [&task] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            return task.isFinished();
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(finished) << "the task never finished";
    ASSERT_TRUE(task.wait(jov::testing::ScaledMs(30000)));
}

// The fake support library and its call log.
struct FakeLibrary {
    FakeLibrary() : binding(TestLibraryPath("pelvane_test_fakesupport")) {
        library.setFileName(TestLibraryPath("pelvane_test_fakesupport"));
        library.load();
    }
    void Configure(const std::vector<int>& kinds, int points) {
        using Fn = void (*)(const int*, int, int);
        reinterpret_cast<Fn>(library.resolve("jov_fake_support_configure"))(
            kinds.data(), int(kinds.size()), points);
    }
    QStringList Log() {
        using Fn = const char* (*)();
        return QString::fromUtf8(reinterpret_cast<Fn>(library.resolve("jov_fake_support_log"))())
            .split(';', Qt::SkipEmptyParts);
    }
    QStringList Calls(const QString& prefix) { return Log().filter(QRegExp("^" + prefix)); }
    /// The build then drops this many of the points.
    void Drop(int points) {
        using Fn = void (*)(int);
        reinterpret_cast<Fn>(library.resolve("jov_fake_support_drop"))(points);
    }

    SupportWrapper binding;
    QLibrary library;
};

class SupportTasks : public sceneobjects::SceneObjectsTest {
  protected:
    void SetUp() override {
        settings_ = SupportSetting::Instance().GetAutoParameter();
        manual_ = SupportSetting::Instance().GetManualParameter();
        printerType_ = PrinterSetting::Instance().GetPrinterType();
    }
    void TearDown() override {
        SupportSetting::Instance().SetAutoParameter(settings_);
        SupportSetting::Instance().SetManualParameter(manual_);
        PrinterSetting::Instance().SetPrinterType(printerType_);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SceneObjectsTest::TearDown();
    }
    SupportData* DataOf(ModelObject* model) {
        return ObjectIdList::Find(SupportDataRegistry(), model->GetId());
    }

    SupportAutoParameter settings_;
    SupportManualParameter manual_;
    int printerType_ = 12;
    QObject context_;
    SupportReduceWrapper noReduction_{NoExportsLibraryPath()};
};

}  // namespace

TEST(SupportSettings, AFreshObjectHasTheDefaultsAndTheExportFileInTheTemporaryFolder) {
    const SupportSetting& settings = SupportSetting::Instance();
    const SupportAutoParameter automatic;
    EXPECT_EQ(automatic.densityLevel, 1);
    EXPECT_EQ(automatic.contactDiameter, 0.8);
    EXPECT_FALSE(automatic.innerSupport);
    EXPECT_FALSE(automatic.liftModel);
    EXPECT_EQ(automatic.baseMode, 0);
    const SupportManualParameter manual;
    EXPECT_EQ(manual.contactDiameter, 0.8);
    EXPECT_EQ(manual.baseType, 0);
    const SupportTrunkParameter trunk = settings.GetTrunkParameter();
    EXPECT_EQ(trunk.trunkHeight, 2.0);
    EXPECT_EQ(trunk.topDiameter, 1.0);
    EXPECT_EQ(trunk.bottomDiameter, 2.0);
    const SupportBranchParameter branch = settings.GetBranchParameter();
    EXPECT_EQ(branch.topDiameter, 0.3);
    EXPECT_EQ(branch.bottomDiameter, 0.6);
    const SupportConeParameter cone = settings.GetConeParameter();
    EXPECT_EQ(cone.topDiameter, 1.0);
    EXPECT_EQ(cone.baseDiameter, 3.0);
    EXPECT_EQ(settings.GetTempFolder(), GetTempFolderPath());
    EXPECT_EQ(settings.GetExportPath(), GetTempFolderPath() + "/test.stl");
}

// The paths follow the data folder in effect, and a temporary folder removed
// while the program runs is made again before the export writes into it.
TEST(SupportSettings, ThePathsFollowTheDataFolderAndAMissingFolderIsMadeAgain) {
    const SupportSetting& settings = SupportSetting::Instance();
    const QString before = settings.GetTempFolder();
    {
        jov::testing::TempFolder data("support-paths");
        struct DataFolder {
            explicit DataFolder(const std::string& path) : before(qgetenv("JOV_DATA_DIR")) {
                qputenv("JOV_DATA_DIR", QByteArray::fromStdString(path));
            }
            ~DataFolder() { qputenv("JOV_DATA_DIR", before); }
            const QByteArray before;
        } inData(data.Path());
        const QString moved = settings.GetTempFolder();
        EXPECT_NE(moved, before);
        EXPECT_TRUE(moved.startsWith(QString::fromStdString(data.Path()) + "/"))
            << moved.toStdString();
        EXPECT_EQ(moved, GetTempFolderPath());
        ASSERT_TRUE(QDir(moved).removeRecursively());
        ASSERT_FALSE(QDir(moved).exists());
        EXPECT_EQ(settings.GetExportPath(), moved + "/test.stl");
        EXPECT_TRUE(QDir(moved).exists());
    }
    EXPECT_EQ(settings.GetTempFolder(), before);
    EXPECT_EQ(settings.GetExportPath(), before + "/test.stl");
}

TEST(SupportSettings, TheContactDiameterSetsBothGroupsAndNothingElse) {
    SupportSetting& settings = SupportSetting::Instance();
    const SupportAutoParameter automatic0 = settings.GetAutoParameter();
    const SupportManualParameter manual0 = settings.GetManualParameter();
    SupportAutoParameter automatic = automatic0;
    automatic.innerSupport = true;
    automatic.baseMode = 2;
    settings.SetAutoParameter(automatic);
    settings.SetManualBaseType(1);
    settings.SetContactDiameter(1.0);
    settings.SetAutoDensity(2);
    EXPECT_EQ(settings.GetAutoParameter().contactDiameter, 1.0);
    EXPECT_EQ(settings.GetManualParameter().contactDiameter, 1.0);
    EXPECT_EQ(settings.GetAutoParameter().densityLevel, 2);
    EXPECT_TRUE(settings.GetAutoParameter().innerSupport);
    EXPECT_EQ(settings.GetAutoParameter().baseMode, 2);
    EXPECT_FALSE(settings.GetAutoParameter().liftModel);
    EXPECT_EQ(settings.GetManualParameter().baseType, 1);
    // Whole groups come back as they were given, unchecked.
    settings.SetConeParameter({2.5, 2.0});
    EXPECT_EQ(settings.GetConeParameter().topDiameter, 2.5);
    settings.SetConeParameter(SupportConeParameter());
    settings.SetAutoParameter(automatic0);
    settings.SetManualParameter(manual0);
}

TEST(SupportAutoTaskRules, ThresholdsPerPrinterGroupAndDensity) {
    struct Row {
        QList<int> types;
        int low[4], medium[4], high[4];
    };
    const Row rows[] = {
        {{0, 1},
         {80000, 80000, 80000, 35000},
         {50000, 50000, 50000, 20000},
         {20000, 20000, 20000, 5000}},
        {{4, 6, 8},
         {70000, 60000, 65000, 35000},
         {40000, 30000, 30000, 25000},
         {30000, 22000, 22000, 15000}},
        {{2, 3, 5, 7, 9, 10, 11, 12, -1},
         {50000, 40000, 45000, 35000},
         {40000, 30000, 30000, 25000},
         {30000, 22000, 22000, 15000}},
    };
    for (const Row& row : rows) {
        for (int type : row.types) {
            for (int level : {0, 1, 2, 3, -1}) {
                SCOPED_TRACE(QStringLiteral("type %1 level %2").arg(type).arg(level).toStdString());
                const int* expected = level == 0 ? row.low : level == 1 ? row.medium : row.high;
                int got[4] = {};
                SupportAutoTask::Thresholds(type, level, got);
                EXPECT_EQ(QList<int>({got[0], got[1], got[2], got[3]}),
                          QList<int>({expected[0], expected[1], expected[2], expected[3]}));
            }
        }
    }
}

TEST(SupportAutoTaskRules, BaseHeightScaleAndLiftHeightPerPrinterType) {
    const struct {
        int type;
        float scale, lift;
    } rows[] = {{1, 1.2f, 6.0f},  {2, 1.2f, 6.0f},  {0, 0.6f, 6.0f}, {3, 0.6f, 6.0f},
                {4, 0.6f, 4.5f},  {5, 0.6f, 4.5f},  {6, 0.6f, 4.5f}, {8, 0.6f, 4.5f},
                {10, 0.6f, 6.0f}, {12, 0.6f, 6.0f}, {-3, 0.6f, 6.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(SupportAutoTask::BaseZScale(row.type), row.scale);
        EXPECT_EQ(PrinterSetting::GetModelLiftHeight(row.type), row.lift);
    }
}

TEST_F(SupportTasks, TheLiftRaisesALowModelToThePrintersHeightAndLeavesAHighOneAlone) {
    const struct {
        int type;
        float bottom;
        bool lift;
        float expectedBottom;
    } rows[] = {{5, 0.0f, true, 4.5f},
                {3, 0.0f, true, 6.0f},
                {4, 1.5f, true, 4.5f},
                {3, 7.0f, true, 7.0f},
                {3, 0.0f, false, 0.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        PrinterSetting::Instance().SetPrinterType(row.type);
        SupportAutoParameter automatic;
        automatic.liftModel = row.lift;
        SupportSetting::Instance().SetAutoParameter(automatic);
        ModelObject* model = AddBox({10, 10, row.bottom}, {20, 20, row.bottom + 5});
        SupportAutoTask task(model->GetId(), SupportWrapper::Instance(), noReduction_);
        EXPECT_FLOAT_EQ(model->GetModelBoundingBox().GetMin().z(), row.expectedBottom);
        EXPECT_FLOAT_EQ(task.GetBoxMinimum().z(), row.expectedBottom);
        // The transform the library gets is the moved one, row-major.
        float matrix[16];
        model->GetMatrix().copyDataTo(matrix);
        EXPECT_EQ(QVector<float>(task.GetModelTransform(), task.GetModelTransform() + 16),
                  QVector<float>(matrix, matrix + 16));
        EXPECT_EQ(SupportAutoTask::Current(), &task);
    }
    EXPECT_EQ(SupportAutoTask::Current(), nullptr);
}

TEST_F(SupportTasks, BaseModesAndLibraryPaths) {
    const struct { int mode, baseType, brim; } rows[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    ModelObject* model = AddBox({0, 0, 0}, {5, 5, 5});
    for (const auto& row : rows) {
        SupportAutoParameter automatic;
        automatic.baseMode = row.mode;
        SupportSetting::Instance().SetAutoParameter(automatic);
        SupportManualParameter manual;
        manual.baseType = row.mode;
        SupportSetting::Instance().SetManualParameter(manual);
        SupportAutoTask task(model->GetId());
        EXPECT_EQ(task.GetBaseType(), row.baseType);
        EXPECT_EQ(task.GetHaveBrim(), row.brim);
        EXPECT_EQ(task.GetSlicerLibraryPath(), GetApplicationDirPath() + "/liblayerslicer.so");
        EXPECT_EQ(task.GetMeshLibraryPath(), GetApplicationDirPath() + "/libjovmesh.so");
        SupportManualTask manualTask(model->GetId());
        EXPECT_EQ(manualTask.GetHoneycomb(), row.baseType);
        EXPECT_EQ(manualTask.GetBrim(), row.brim);
    }
}

TEST(SupportReduction, AMissingExportLeavesTheOutputsAndTheImageKeepsTheFullMesh) {
    SupportReduceWrapper none(NoExportsLibraryPath());
    SupportReduceWrapper missing(TestLibraryPath("no_such_mesh"));
    float soup[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    float* in = soup;
    unsigned inCount = 1;
    float* out = nullptr;
    unsigned outCount = 77;
    int progress = 5;
    for (SupportReduceWrapper* reducer : {&none, &missing}) {
        reducer->meshReduceFromData(0.5f, &in, &inCount, &out, &outCount, &progress);
        reducer->freeVertexArray();
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(outCount, 77u);
        EXPECT_EQ(progress, 5);
    }
    const QVector<float> sphere = SphereSoup({0, 0, 10}, 5, 12, 16);
    const QByteArray image = GenerateTaskBase::ModelImage(Corners(sphere), none);
    ASSERT_EQ(image.size(), 84 + 50 * 384);
    EXPECT_EQ(FacetCount(image), 384u);
    EXPECT_EQ(image.left(80), QByteArray(80, '\0'));
    for (int i : {0, 200, 383}) {
        const char* facet = image.constData() + 84 + 50 * i;
        EXPECT_EQ(QByteArray(facet, 12), QByteArray(12, '\0'));
        EXPECT_EQ(std::memcmp(facet + 12, sphere.constData() + 9 * i, 36), 0);
        EXPECT_EQ(QByteArray(facet + 48, 2), QByteArray(2, '\0'));
    }
    // Nothing to write: the header and a zero count.
    EXPECT_EQ(GenerateTaskBase::ModelImage({}, none), QByteArray(84, '\0'));
}

TEST(SupportReduction, TheMeshLibraryHalvesTheModel) {
    SupportReduceWrapper& reducer = SupportReduceWrapper::Instance();
    ASSERT_TRUE(reducer.IsLoaded());
    const QByteArray image =
        GenerateTaskBase::ModelImage(Corners(SphereSoup({0, 0, 10}, 5, 24, 32)), reducer);
    const quint32 n = FacetCount(image);
    EXPECT_EQ(image.size(), int(84 + 50 * n));
    EXPECT_GT(n, 1536u * 4 / 10);
    EXPECT_LT(n, 1536u * 6 / 10);
}

// The image as it was built before: the corners copied to a float array,
// then header, and per facet a zero normal, the corners and two zero bytes,
// appended one by one.
QByteArray AppendedImage(const QVector<QVector3D>& corners, SupportReduceWrapper& reducer) {
    const int cornerCount = corners.size() - corners.size() % 3;
    QVector<float> input(cornerCount * 3);
    for (int i = 0; i < cornerCount; ++i) {
        input[3 * i] = corners[i].x();
        input[3 * i + 1] = corners[i].y();
        input[3 * i + 2] = corners[i].z();
    }
    float* in = input.data();
    unsigned inCount = unsigned(cornerCount / 3);
    float* out = nullptr;
    unsigned outCount = 0;
    int progress = 0;
    reducer.meshReduceFromData(0.5f, &in, &inCount, &out, &outCount, &progress);
    const float* triangles = out ? out : input.constData();
    const unsigned facets = out ? outCount : unsigned(cornerCount / 3);
    QByteArray image(80, '\0');
    image.append(reinterpret_cast<const char*>(&facets), 4);
    for (unsigned i = 0; i < facets; ++i) {
        image.append(12, '\0');
        image.append(reinterpret_cast<const char*>(triangles + 9 * i), 36);
        image.append(2, '\0');
    }
    if (out) reducer.freeVertexArray();
    return image;
}

TEST(SupportReduction, TheImageIsTheAppendedOneByteForByte) {
    SupportReduceWrapper none(NoExportsLibraryPath());
    SupportReduceWrapper& library = SupportReduceWrapper::Instance();
    ASSERT_TRUE(library.IsLoaded());
    const struct {
        const char* name;
        jov::testing::Soup soup;
        int extra;     // corners past the last whole facet
        bool reduces;  // the nut's facets are all kept
    } cases[] = {
        {"bunny", jov::testing::Bunny(10, 72, 36), 0, true},
        {"screw", jov::testing::Screw(3, 10, 0.5f, 0.27f, 5.5f, 3, 24), 2, true},
        {"nut", jov::testing::HexNut(5.5f, 2.4f, 1.6f, 4), 1, false},
        {"torus", jov::testing::Torus(10, 4, 48, 24), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<QVector3D> corners =
            Corners(QVector<float>(c.soup.corners.begin(), c.soup.corners.end()));
        for (int k = 0; k < c.extra; ++k) corners << QVector3D(1.5f, 2.5f, 3.5f);
        for (SupportReduceWrapper* reducer : {&none, &library}) {
            const QByteArray image = GenerateTaskBase::ModelImage(corners, *reducer);
            EXPECT_EQ(image, AppendedImage(corners, *reducer));
            if (reducer == &library && c.reduces) {
                EXPECT_LT(FacetCount(image), c.soup.TriangleCount());
            }
        }
    }
}

// Through the single-item signals and through the batch signals alike.
TEST_F(SupportTasks, TheAutomaticRunAsksTheLibraryInOrderAndHandsEverythingOver) {
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        FakeLibrary fake;
        ASSERT_TRUE(fake.binding.IsLoaded());
        // An element, then a base of ten cells with one link among them.
        fake.Configure({9, 15, 15, 16, 15, 15, 15, 15, 15, 15, 15, 15}, 2);
        PrinterSetting::Instance().SetPrinterType(2);
        SupportAutoParameter automatic;
        automatic.densityLevel = 3;
        automatic.contactDiameter = 0.6;
        automatic.innerSupport = true;
        automatic.baseMode = 1;
        SupportSetting::Instance().SetAutoParameter(automatic);
        ModelObject* model = AddBox({10, 10, 3}, {20, 20, 8});
        SupportData* data = DataOf(model);
        SupportAutoTask task(model->GetId(), fake.binding, noReduction_);
        Receiver receiver;
        receiver.Connect(task, data, &context_, batched);
        RunToEnd(task);

        const QString folder = GetApplicationDirPath();
        EXPECT_EQ(
            Text(fake.Log()),
            Text(QStringList({"Create(1,0,1,1.2,1,1,0,64,40)", "Model(12,10,10,3)",
                              QStringLiteral("Auto(LOW,0.3,30000,22000,22000,15000,%1,%2,%3)")
                                  .arg(SupportSetting::Instance().GetTempFolder(),
                                       folder + "/liblayerslicer.so", folder + "/libjovmesh.so"),
                              "Gen(12)", "Release"})));
        // The library's progress but 100, truncated; then every element with its
        // mesh (one mesh per base kind), every point's mark with its mesh, and
        // 100 last.
        EXPECT_EQ(Text(receiver.events),
                  Text(QStringList({"P0",  "P5",  "P20", "P35", "P50", "P99", "S9",  "M",   "S15",
                                    "M",   "S15", "S16", "M",   "S15", "S15", "S15", "S15", "S15",
                                    "S15", "S15", "S15", "Y",   "M",   "Y",   "M",   "P100"})));
        EXPECT_FALSE(receiver.offGuiThread);
        EXPECT_EQ(receiver.batches, batched ? 2 : 0);

        ASSERT_EQ(receiver.supports.size(), 12);
        QList<SupportObject*> objects;
        for (const QString& id : receiver.supports) {
            SupportObject* support = nullptr;
            ASSERT_TRUE(data->FindSupportObject(id, support));
            objects << support;
        }
        const QString generationId = objects[0]->GetMappingId();
        EXPECT_FALSE(generationId.isEmpty());
        for (SupportObject* support : objects) EXPECT_EQ(support->GetMappingId(), generationId);
        // The library's first value is dropped; the others arrive in their places.
        const Support_VXS first = objects[0]->GetSupportInfo();
        EXPECT_EQ(first.contactSize, 0.0);
        EXPECT_EQ(first.length, 3.0);
        EXPECT_EQ(first.topRadius, 0.4);
        EXPECT_EQ(first.bottomRadius, 0.8);
        // The ten cells share the first cell's record, one reference each.
        const QString cellKey = objects[1]->GetMeshKey();
        for (int i = 1; i < 12; ++i) EXPECT_EQ(objects[i]->GetMeshKey() == cellKey, i != 3) << i;
        MeshData* cell = nullptr;
        ASSERT_TRUE(data->FindSupportMesh(cellKey, cell));
        EXPECT_EQ(cell->RefCount(), 10);
        EXPECT_EQ(data->HeldReferences(cellKey), 10);
        for (const QString& id : receiver.symbols) {
            SymbolObject* symbol = nullptr;
            ASSERT_TRUE(data->FindSymbolObject(id, symbol));
            EXPECT_EQ(symbol->GetMappingIds(), QList<QString>({generationId}));
        }
    }
}

// The points the build drops are counted against those the search found.
TEST_F(SupportTasks, TheAutomaticRunCountsThePointsLeftWithoutSupport) {
    for (int dropped : {0, 2}) {
        SCOPED_TRACE(dropped);
        FakeLibrary fake;
        fake.Configure({9, 9}, 5);
        fake.Drop(dropped);
        ModelObject* model = AddBox({10, 10, 3}, {20, 20, 8});
        SupportAutoTask task(model->GetId(), fake.binding, noReduction_);
        Receiver receiver;
        receiver.Connect(task, DataOf(model), &context_);
        RunToEnd(task);
        EXPECT_EQ(task.GetFoundPoints(), 5);
        EXPECT_EQ(task.GetUnsupportedPoints(), dropped);
        EXPECT_EQ(receiver.symbols.size(), 5 - dropped);
    }
}

TEST_F(SupportTasks, AStopBeforeOrDuringTheRunMakesNothingAndReleasesOnce) {
    // stopAt: the first progress report that asks for the stop; generated:
    // whether the records were generated before the stop took effect.
    const struct {
        const char* name;
        bool before;
        float stopAt;
        bool generated;
    } rows[] = {{"before the start", true, -1, false},
                {"at the model report", false, 5, false},
                {"inside the point search", false, 20, false},
                {"while the records are read back", false, 99, true}};
    for (const auto& row : rows)
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(batched ? "batched" : "one by one");
            FakeLibrary fake;
            fake.Configure({9, 15, 9}, 1);
            ModelObject* model = AddBox({10, 10, 3}, {20, 20, 8});
            SupportAutoTask task(model->GetId(), fake.binding, noReduction_);
            Receiver receiver;
            receiver.onPercent = [&](float percent) {
                if (percent >= row.stopAt && row.stopAt >= 0) task.Stop();
            };
            receiver.Connect(task, DataOf(model), &context_, batched);
            if (row.before) task.Stop();
            RunToEnd(task);
            EXPECT_EQ(fake.Calls("Release").size(), 1);
            EXPECT_EQ(fake.Calls("Gen").size(), row.generated ? 1 : 0);
            // The stop reached the point search through the cancel byte.
            EXPECT_EQ(fake.Calls("Cancelled").size(), row.generated ? 0 : 1);
            EXPECT_TRUE(receiver.supports.isEmpty());
            EXPECT_TRUE(receiver.symbols.isEmpty());
            EXPECT_FALSE(receiver.events.contains("P100"));
            EXPECT_TRUE(DataOf(model)->GetAllSupportObjects().isEmpty());
            EXPECT_EQ(receiver.batches, 0);
        }
}

TEST_F(SupportTasks, WithoutTheSupportLibraryARunOnlyReportsItsEnd) {
    SupportWrapper missing(TestLibraryPath("no_such_support"));
    ModelObject* model = AddBox({10, 10, 3}, {20, 20, 8});
    SupportAutoTask automatic(model->GetId(), missing, noReduction_);
    Receiver first;
    first.Connect(automatic, DataOf(model), &context_);
    RunToEnd(automatic);
    EXPECT_EQ(Text(first.events), Text(QStringList({"P100"})));
    SupportManualTask manual(model->GetId(), missing, noReduction_);
    Receiver second;
    second.Connect(manual, DataOf(model), &context_);
    RunToEnd(manual);
    EXPECT_EQ(Text(second.events), Text(QStringList({"P100"})));
}

TEST_F(SupportTasks, TheManualRunTakesTheHiddenPointsAndSharesBasePieces) {
    FakeLibrary fake;
    fake.Configure({16, 16, 16, 9}, 0);
    PrinterSetting::Instance().SetPrinterType(1);
    SupportManualParameter manual;
    manual.baseType = 2;
    SupportSetting::Instance().SetManualParameter(manual);
    ModelObject* model = AddBox({10, 10, 3}, {20, 20, 8});
    SupportData* data = DataOf(model);
    // Hidden points at z 5.00009 (snapped to 5), 5.0002 (kept) and 4; a
    // visible one is not taken.
    QList<SymbolObject*> points;
    for (float z : {5.00009f, 5.0002f, 4.0f, 6.0f}) {
        SymbolObject* symbol = ObjectFactory::NewSymbolObject(model->GetId(), 1);
        Support_VXS record;
        record.kind = 2;
        record.topRadius = 0.25;
        record.transform[3] = 12.0f;
        record.transform[7] = 13.0f;
        record.transform[11] = z;
        symbol->SetSymbolInfo(record);
        symbol->SetDirection({0, 0, -1});
        symbol->SetHidden(z != 6.0f);
        data->AddSymbolObject(symbol, USER, symbol->GetId());
        points << symbol;
    }
    SupportManualTask task(model->GetId(), fake.binding, noReduction_);
    EXPECT_EQ(task.GetPointCount(), 3);
    EXPECT_EQ(task.GetBaseZScale(), 1.2f);
    EXPECT_EQ(SupportManualTask::Instance("another"), &task);
    Receiver receiver;
    receiver.Connect(task, data, &context_);
    RunToEnd(task);

    EXPECT_EQ(Text(fake.Calls("Create")), Text(QStringList({"Create(2,0,1,1.2,1,0,1,64,40)"})));
    EXPECT_EQ(Text(fake.Calls("Point")),
              Text(QStringList({"Point(12.000000,13.000000,5.000000,0,0,-1,0.25)",
                                QStringLiteral("Point(12.000000,13.000000,%1,0,0,-1,0.25)")
                                    .arg(double(5.0002f), 0, 'f', 6),
                                "Point(12.000000,13.000000,4.000000,0,0,-1,0.25)"})));
    EXPECT_EQ(fake.Calls("Release").size(), 1);
    EXPECT_EQ(Text(receiver.events),
              Text(QStringList({"P0", "P5", "P99", "S16", "M", "S16", "S16", "S9", "M", "P100"})));
    ASSERT_EQ(receiver.supports.size(), 4);
    SupportObject* cells[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(data->FindSupportObject(receiver.supports[i], cells[i]));
    EXPECT_EQ(cells[1]->GetMeshKey(), cells[0]->GetMeshKey());
    EXPECT_EQ(cells[2]->GetMeshKey(), cells[0]->GetMeshKey());
    MeshData* shared = nullptr;
    ASSERT_TRUE(data->FindSupportMesh(cells[0]->GetMeshKey(), shared));
    EXPECT_EQ(shared->RefCount(), 3);
    // The manual records keep the library's first value.
    EXPECT_EQ(cells[0]->GetSupportInfo().contactSize, 0.7);
    const QString mappingId = cells[0]->GetMappingId();
    EXPECT_FALSE(mappingId.isEmpty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(points[i]->HasMappingId(mappingId), i < 3);
}

TEST_F(SupportTasks, AManualStopAfterThePointsMakesNothingAndReleasesOnce) {
    FakeLibrary fake;
    fake.Configure({9, 9}, 0);
    ModelObject* model = AddBox({10, 10, 3}, {20, 20, 8});
    SupportManualTask task(model->GetId(), fake.binding, noReduction_);
    Receiver receiver;
    receiver.onPercent = [&](float percent) {
        if (percent >= 5) task.Stop();
    };
    receiver.Connect(task, DataOf(model), &context_);
    RunToEnd(task);
    EXPECT_EQ(fake.Calls("Release").size(), 1);
    EXPECT_EQ(fake.Calls("Gen").size(), 0);
    EXPECT_EQ(Text(receiver.events), Text(QStringList({"P0", "P5"})));
}

namespace {
// Runs one piece of work through RunInGuiThread from its own thread.
class GuiThreadProbe : public GenerateTaskBase {
  public:
    QThread* ranOn = nullptr;

  protected:
    void run() override {
        RunInGuiThread([this] { ranOn = QThread::currentThread(); });
    }
};
}  // namespace

TEST(SupportTaskThreads, WorkOnTheSupportDataRunsInTheGuiThread) {
    GuiThreadProbe probe;
    RunToEnd(probe);
    EXPECT_EQ(probe.ranOn, qApp->thread());
}

// The elements' meshes, made in batches on all threads, are byte for byte
// those SupportBuilder makes one record at a time, through the single-item
// signals and the batch ones alike: twenty balls over a base, more records
// than a batch.
TEST_F(SupportTasks, AnAutomaticRunGivesEachElementTheMeshOfItsRecord) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportAutoParameter automatic;
    automatic.baseMode = 1;
    SupportSetting::Instance().SetAutoParameter(automatic);
    PrinterSetting::Instance().SetPrinterType(3);
    QVector<float> balls;
    for (int i = 0; i < 20; ++i)
        balls += SphereSoup({float(9 + 11 * (i % 5)), float(7 + 9 * (i / 5)), 8}, 3.5f, 24, 32);
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        ModelObject* model = AddModel(balls);
        SupportAutoTask task(model->GetId());
        Receiver receiver;
        receiver.Connect(task, DataOf(model), &context_, batched);
        RunToEnd(task);

        ASSERT_EQ(receiver.records.size(), receiver.supports.size());
        EXPECT_GT(receiver.records.size(), 512);
        // Batches of at most 512 items: the elements take two or more.
        const auto calls = [](int items) { return (items + 511) / 512; };
        EXPECT_EQ(receiver.batches,
                  batched ? calls(receiver.records.size()) + calls(receiver.symbols.size()) : 0);
        QSet<int> kinds;
        int compared = 0;
        const SupportBuilder builder;
        for (int k = 0; k < receiver.records.size(); ++k) {
            const Support_VXS& record = receiver.records[k];
            kinds.insert(record.kind);
            // Base pieces after the first of their kind share its mesh.
            if (!receiver.meshes.contains(receiver.supports[k])) continue;
            const QVector<float>& got = receiver.meshes.value(receiver.supports[k]);
            std::unique_ptr<QVector<float>> expected(
                builder.BuildRecordMesh(&record, 1, 0, nullptr));
            ASSERT_EQ(got.size(), expected->size()) << k << " kind " << record.kind;
            EXPECT_EQ(
                std::memcmp(got.constData(), expected->constData(), sizeof(float) * got.size()), 0)
                << k << " kind " << record.kind;
            ++compared;
        }
        EXPECT_GT(compared, 100);
        for (const int kind : {4, 5, 15, 16}) EXPECT_TRUE(kinds.contains(kind)) << kind;
    }
}

namespace {
// Bytes as hexadecimal text, for messages that show the difference.
QString Hex(const void* data, std::size_t size) {
    return QString::fromLatin1(QByteArray(static_cast<const char*>(data), int(size)).toHex());
}

// A record's fields as hexadecimal text: the kind, then every byte from the
// first value on (the padding after the kind is left out).
QString RecordText(const Support_VXS& record) {
    constexpr std::size_t from = offsetof(Support_VXS, contactSize);
    return QStringLiteral("%1 %2")
        .arg(record.kind)
        .arg(Hex(reinterpret_cast<const char*>(&record) + from, sizeof(record) - from));
}

// The drawn mesh of an object as text: its corner count and a digest.
QString MeshText(SupportData* data, const QString& key) {
    MeshData* mesh = nullptr;
    if (!data->FindSupportMesh(key, mesh) || !mesh->Vertices()) return QStringLiteral("none");
    const QVector<QVector3D>& corners = *mesh->Vertices();
    const QByteArray bytes(reinterpret_cast<const char*>(corners.constData()),
                           int(corners.size() * sizeof(QVector3D)));
    return QStringLiteral("%1:%2")
        .arg(corners.size())
        .arg(
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
}
}  // namespace

// The batch hand-over makes the scene that the single-item signals make, on
// a bunny and on twenty balls (more records than a batch) over a honeycomb
// base: the same events, the objects in the same order with the same
// records, meshes, shared mesh records and mapping ids.
TEST_F(SupportTasks, TheBatchHandOverMakesTheSceneOfTheSingleItems) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportAutoParameter automatic;
    automatic.baseMode = 1;
    SupportSetting::Instance().SetAutoParameter(automatic);
    PrinterSetting::Instance().SetPrinterType(3);
    jov::testing::Soup bunny = jov::testing::Bunny(10, 72, 36);
    bunny.Transform(0, 0, 0, 32, 20, 16);
    QVector<float> balls;
    for (int i = 0; i < 20; ++i)
        balls += SphereSoup({float(9 + 11 * (i % 5)), float(7 + 9 * (i / 5)), 8}, 3.5f, 24, 32);
    const auto run = [&](const QVector<float>& soup, bool batched) {
        ModelObject* model = AddModel(soup);
        SupportData* data = DataOf(model);
        SupportAutoTask task(model->GetId());
        Receiver receiver;
        receiver.Connect(task, data, &context_, batched);
        RunToEnd(task);
        EXPECT_EQ(receiver.batches > 0, batched);
        EXPECT_FALSE(receiver.offGuiThread);
        QStringList scene = receiver.events;
        QString generationId;
        QStringList keys;
        for (const QString& id : receiver.supports) {
            SupportObject* support = nullptr;
            if (!data->FindSupportObject(id, support)) {
                scene << "missing support";
                continue;
            }
            if (generationId.isEmpty()) generationId = support->GetMappingId();
            const Support_VXS record = support->GetSupportInfo();
            const QString key = support->GetMeshKey();
            // Which earlier object's mesh record it draws, if any.
            const int sharedWith = keys.indexOf(key);
            keys << key;
            scene << QStringLiteral("S%1 %2 %3 shares %4 refs %5 mapped %6")
                         .arg(record.kind)
                         .arg(RecordText(record), MeshText(data, key))
                         .arg(sharedWith)
                         .arg(data->HeldReferences(key))
                         .arg(!generationId.isEmpty() && support->GetMappingId() == generationId);
        }
        for (const QString& id : receiver.symbols) {
            SymbolObject* symbol = nullptr;
            if (!data->FindSymbolObject(id, symbol)) {
                scene << "missing symbol";
                continue;
            }
            const Support_VXS record = symbol->GetSymbolInfo();
            const QVector3D direction = symbol->GetDirection();
            scene << QStringLiteral("Y %1 %2 %3 mapped %4")
                         .arg(RecordText(record), Hex(&direction, sizeof(direction)),
                              MeshText(data, symbol->GetMeshKey()))
                         .arg(symbol->GetMappingIds() == QList<QString>({generationId}));
        }
        // Every mesh handed over is the one the single-item builders make.
        const SupportBuilder builder;
        const auto same = [](const QVector<float>& a, const QVector<float>* b) {
            return a.size() == b->size() &&
                   std::memcmp(a.constData(), b->constData(), sizeof(float) * a.size()) == 0;
        };
        for (int k = 0; k < receiver.supports.size(); ++k) {
            if (!receiver.meshes.contains(receiver.supports[k])) continue;
            std::unique_ptr<QVector<float>> expected(
                builder.BuildRecordMesh(&receiver.records[k], 1, 0, nullptr));
            EXPECT_TRUE(same(receiver.meshes.value(receiver.supports[k]), expected.get())) << k;
        }
        for (const QString& id : receiver.symbols) {
            SymbolObject* symbol = nullptr;
            if (!data->FindSymbolObject(id, symbol)) continue;
            Support_VXS record = symbol->GetSymbolInfo();
            std::unique_ptr<QVector<float>> expected(
                builder.BuildMesh(1, 1, &record, nullptr, 0.6f));
            EXPECT_TRUE(same(receiver.meshes.value(id), expected.get())) << id.toStdString();
        }
        QSet<int> kinds;
        for (const Support_VXS& record : receiver.records) kinds.insert(record.kind);
        EXPECT_TRUE(kinds.contains(JOVSUPPORT_KIND_BASE_CELL));
        EXPECT_GT(receiver.symbols.size(), 5);
        return scene;
    };
    const struct {
        const char* name;
        QVector<float> soup;
    } cases[] = {{"bunny", QVector<float>(bunny.corners.begin(), bunny.corners.end())},
                 {"twenty balls", balls}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList single = run(c.soup, false);
        const QStringList batched = run(c.soup, true);
        ASSERT_EQ(single.size(), batched.size());
        for (int i = 0; i < single.size(); ++i)
            EXPECT_EQ(single[i].toStdString(), batched[i].toStdString()) << i;
    }
}

// The marks of many points in one generator, and their meshes in another,
// are byte for byte those made one point after another: points on a bunny,
// also with one too low for its mark (the library drops it, which takes the
// one-by-one way), and none.
TEST(SupportBuilderBatches, TheMarksOfManyPointsAreThoseOfEachAlone) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    jov::testing::Soup bunny = jov::testing::Bunny(10, 72, 36);
    bunny.Transform(0, 0, 0, 32, 20, 16);
    QList<QVector3D> positions, directions;
    QList<double> radii;
    for (std::size_t i = 0; i + 2 < bunny.corners.size(); i += 3 * 97) {
        positions << QVector3D(bunny.corners[i], bunny.corners[i + 1], bunny.corners[i + 2]);
        directions << QVector3D(0.1f * float(i % 7), -0.2f, -1.0f).normalized();
        radii << 0.2 + 0.05 * double(i % 5);
    }
    ASSERT_GT(positions.size(), 50);
    const struct {
        const char* name;
        int lowAt;  // where a point too low is put; -1 for none
        int count;  // points taken
    } cases[] = {{"all kept", -1, int(positions.size())},
                 {"one dropped", 17, int(positions.size())},
                 {"none", -1, 0}};
    const SupportBuilder builder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QVector3D> at = positions.mid(0, c.count), along = directions.mid(0, c.count);
        QList<double> radius = radii.mid(0, c.count);
        if (c.lowAt >= 0) at[c.lowAt] = QVector3D(30, 20, 0.1f);
        const QList<Support_VXS> records = builder.BuildPointSymbolRecords(at, along, radius);
        ASSERT_EQ(records.size(), c.count);
        const QList<QVector<float>*> meshes = builder.BuildMeshes(1, 1, records, 0.6f);
        ASSERT_EQ(meshes.size(), c.count);
        for (int i = 0; i < c.count; ++i) {
            Support_VXS alone;
            builder.BuildPointSymbolRecord(&alone, &at[i], &along[i], radius[i], nullptr);
            EXPECT_EQ(RecordText(records[i]).toStdString(), RecordText(alone).toStdString()) << i;
            EXPECT_EQ(records[i].kind, i == c.lowAt ? 0 : JOVSUPPORT_KIND_SPHERE) << i;
            Support_VXS copy = records[i];
            std::unique_ptr<QVector<float>> mesh(builder.BuildMesh(1, 1, &copy, nullptr, 0.6f));
            ASSERT_EQ(meshes[i]->size(), mesh->size()) << i;
            EXPECT_EQ(std::memcmp(meshes[i]->constData(), mesh->constData(),
                                  sizeof(float) * std::size_t(mesh->size())),
                      0)
                << i;
            EXPECT_EQ(meshes[i]->isEmpty(), i == c.lowAt) << i;
        }
        qDeleteAll(meshes);
    }
}

TEST_F(SupportTasks, ARealRunOfTheSupportLibraryOnASmallModel) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportAutoParameter automatic;
    automatic.baseMode = 1;
    SupportSetting::Instance().SetAutoParameter(automatic);
    PrinterSetting::Instance().SetPrinterType(3);
    // A ball floating 4 mm over the plate needs supports under it.
    ModelObject* model = AddModel(SphereSoup({32, 20, 9}, 5, 24, 32));
    SupportData* data = DataOf(model);
    SupportAutoTask task(model->GetId());
    Receiver receiver;
    receiver.Connect(task, data, &context_);
    RunToEnd(task);

    EXPECT_FALSE(receiver.offGuiThread);
    ASSERT_FALSE(receiver.supports.isEmpty());
    ASSERT_FALSE(receiver.symbols.isEmpty());
    EXPECT_EQ(receiver.events.last(), "P100");
    EXPECT_EQ(receiver.events.filter("P100").size(), 1);
    // Progress first, then the elements, then the marks, each mark with its
    // mesh.
    const int firstObject = receiver.events.indexOf(QRegExp("S.*"));
    const int firstMark = receiver.events.indexOf("Y");
    ASSERT_GE(firstObject, 0);
    EXPECT_GT(firstMark, firstObject);
    for (int i = 0; i < firstObject; ++i) EXPECT_TRUE(receiver.events[i].startsWith('P'));
    for (int i = firstMark; i + 1 < receiver.events.size(); i += 2) {
        EXPECT_EQ(receiver.events[i], "Y");
        EXPECT_EQ(receiver.events[i + 1], "M");
    }
    // Every element is drawn; all carry one generation id.
    SupportObject* firstSupport = nullptr;
    ASSERT_TRUE(data->FindSupportObject(receiver.supports.first(), firstSupport));
    for (const QString& id : receiver.supports) {
        SupportObject* support = nullptr;
        ASSERT_TRUE(data->FindSupportObject(id, support));
        EXPECT_FALSE(support->GetMeshKey().isEmpty());
        EXPECT_EQ(support->GetMappingId(), firstSupport->GetMappingId());
    }
    // The generator is gone.
    EXPECT_EQ(SupportWrapper::Instance().SP3_GetSupportPointsCount(), -1);
}
