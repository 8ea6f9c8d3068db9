// The 3MF and project file costs: importing a 1 M-triangle 3MF file (read,
// parse and flat triangles) against reading the same file twice from the
// page cache, and saving and loading a project of 5,000 support records;
// each read also alone, as lib3mf does it, to show the part that is ours,
// and the program's own scan of the large file.
#include <QFile>
#include <QMatrix4x4>

#include <benchmark/benchmark.h>

#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfPackageCheck.h"
#include "JovFile/ThreemfProjectScan.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/ThreemfReaderParser.h"
#include "JovFile/ThreemfSaver.h"
#include "JovFile/ThreemfWriter.h"
#include "JovFile/ThreemfWriterMaker.h"
#include "JovFile/VertexDeduplication.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

jov::testing::TempFolder& Folder() {
    static jov::testing::TempFolder folder("p3mf-bench");
    return folder;
}

QVector<float> SphereSoup(std::size_t triangles) {
    const jov::testing::Soup soup = jov::testing::SphereWithTriangles(30, triangles);
    return QVector<float>(soup.corners.begin(), soup.corners.end());
}

// A standard 3MF file of a 1 M-triangle sphere, written once, and the number
// of floats its triangles give back (the writer drops collapsed triangles).
struct MillionTriangleFile {
    std::string path;
    int floats = 0;
};

const MillionTriangleFile& MillionTriangles() {
    static const MillionTriangleFile file = [] {
        const QVector<float> soup = SphereSoup(1000000);
        std::vector<float> vertices;
        std::vector<std::uint32_t> triangles;
        DeduplicateVertices(soup.constData(), std::size_t(soup.size()), vertices, triangles,
                            nullptr);
        JovCore::ThreemfWriter writer;
        writer.AddModelMeshObject("mesh", vertices, triangles);
        writer.AddBuildItem("mesh", ThreemfTransform::Identity());
        MillionTriangleFile made{Folder().File("million.3mf"), int(triangles.size()) * 3};
        writer.WriteFile(made.path, nullptr);
        return made;
    }();
    return file;
}

ProjectScene SceneWithSupports(int supports) {
    ProjectScene scene;
    const QString meshId = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    scene.meshes.insert(meshId, SphereSoup(20000));
    ProjectModel model;
    model.id = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
    model.meshId = meshId;
    model.meshName = QStringLiteral("/models/part.stl");
    for (int i = 0; i < supports; ++i) {
        ProjectSupport support;
        support.id =
            QStringLiteral("{20000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0'));
        support.record.length = 3 + i % 7;
        support.record.topRadius = 0.3;
        support.record.bottomRadius = 0.8;
        support.modelMatrix.translate(float(i % 70), float(i / 70), 1);
        model.supports.append(support);
    }
    scene.models.append(model);
    return scene;
}

void BM_ReadFileTwiceFromCache(benchmark::State& state) {
    const QString path = QString::fromStdString(MillionTriangles().path);
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll().size());
        }
    }
}
BENCHMARK(BM_ReadFileTwiceFromCache)->Unit(benchmark::kMillisecond);

void BM_ImportMillionTriangle3mf(benchmark::State& state) {
    const MillionTriangleFile& file = MillionTriangles();
    for (auto _ : state) {
        JovCore::ThreemfReader reader;
        reader.ReadFile(file.path, [](int) { return true; });
        ThreemfObjectParser parser(&reader);
        parser.Parse();
        int floats = 0;
        for (const ThreemfObject* object : parser.GetObjects(false)) {
            floats += parser.GetVertices(*object).size();
        }
        if (floats != file.floats) state.SkipWithError("wrong triangle count");
    }
}
BENCHMARK(BM_ImportMillionTriangle3mf)->Unit(benchmark::kMillisecond);

// The floor under the import: lib3mf's own read of the package (inflate,
// XML parse, its mesh build) without any conversion of ours.
void BM_Lib3mfReadOfMillionTriangle3mf(benchmark::State& state) {
    const MillionTriangleFile& file = MillionTriangles();
    for (auto _ : state) {
        JovCore::ThreemfReader reader;
        if (!reader.ReadFile(file.path, [](int) { return true; })) state.SkipWithError("read");
    }
}
BENCHMARK(BM_Lib3mfReadOfMillionTriangle3mf)->Unit(benchmark::kMillisecond);

// The look into the package that every read makes first: its model part
// inflated and scanned once for the component trees.
void BM_PackageCheckOfMillionTriangle3mf(benchmark::State& state) {
    const MillionTriangleFile& file = MillionTriangles();
    const ThreemfPackageCheck::Limits limits = ThreemfPackageCheck::DefaultLimits();
    for (auto _ : state) {
        if (ThreemfPackageCheck::Check(file.path, limits, nullptr) !=
            ThreemfPackageCheck::Result::kFits)
            state.SkipWithError("refused");
    }
}
BENCHMARK(BM_PackageCheckOfMillionTriangle3mf)->Unit(benchmark::kMillisecond);

// The program's own scan of the same package, as a project read takes it:
// its model part inflated and read into the tables.
void BM_ProjectScanOfMillionTriangle3mf(benchmark::State& state) {
    const MillionTriangleFile& file = MillionTriangles();
    for (auto _ : state) {
        ThreemfScannedModel model;
        if (ThreemfProjectScan::Read(file.path, model, nullptr) !=
            ThreemfProjectScan::Result::kRead)
            state.SkipWithError("not scanned");
    }
}
BENCHMARK(BM_ProjectScanOfMillionTriangle3mf)->Unit(benchmark::kMillisecond);

void BM_SaveProjectWith5000Supports(benchmark::State& state) {
    ThreemfWriterMaker maker(SceneWithSupports(5000));
    const QString path = QString::fromStdString(Folder().File("supports.vxs"));
    for (auto _ : state) {
        ThreemfSaver saver(&maker);
        saver.SaveFile(path);
    }
}
BENCHMARK(BM_SaveProjectWith5000Supports)->Unit(benchmark::kMillisecond);

void BM_LoadProjectWith5000Supports(benchmark::State& state) {
    ThreemfWriterMaker maker(SceneWithSupports(5000));
    const std::string path = Folder().File("supports-load.vxs");
    ThreemfSaver(&maker).SaveFile(QString::fromStdString(path));
    for (auto _ : state) {
        JovCore::ThreemfReader reader;
        reader.ReadFile(path, [](int) { return true; });
        ThreemfReaderParser parser(&reader);
        QVector<float> vertices;
        QMatrix4x4 transform, rotation;
        int mesh = 0;
        parser.GetModel(0, vertices, transform, rotation, mesh);
        if (parser.GetSupports(0).size() != 5000) state.SkipWithError("supports lost");
    }
}
BENCHMARK(BM_LoadProjectWith5000Supports)->Unit(benchmark::kMillisecond);

// The floor under the project load: lib3mf's own read of the package, at
// several numbers of support records to show how it grows with them.
void BM_Lib3mfReadOfProjectWithSupports(benchmark::State& state) {
    const int supports = int(state.range(0));
    ThreemfWriterMaker maker(SceneWithSupports(supports));
    const std::string path = Folder().File("supports-floor-" + std::to_string(supports) + ".vxs");
    ThreemfSaver(&maker).SaveFile(QString::fromStdString(path));
    for (auto _ : state) {
        JovCore::ThreemfReader reader;
        if (!reader.ReadFile(path, [](int) { return true; })) state.SkipWithError("read");
    }
}
BENCHMARK(BM_Lib3mfReadOfProjectWithSupports)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// The program's project read of the same files (the scan), and its parse of
// the model and the supports: linear in the number of supports.
void BM_ProjectReadOfProjectWithSupports(benchmark::State& state) {
    const int supports = int(state.range(0));
    ThreemfWriterMaker maker(SceneWithSupports(supports));
    const std::string path = Folder().File("supports-scan-" + std::to_string(supports) + ".vxs");
    ThreemfSaver(&maker).SaveFile(QString::fromStdString(path));
    for (auto _ : state) {
        JovCore::ThreemfReader reader;
        if (!reader.ReadProjectFile(path, [](int) { return true; }) || !reader.ReadByProjectScan())
            state.SkipWithError("read");
        ThreemfReaderParser parser(&reader);
        if (parser.GetSupports(0).size() != supports) state.SkipWithError("supports lost");
    }
}
BENCHMARK(BM_ProjectReadOfProjectWithSupports)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// The save of 20,000 supports with the model's mesh.
void BM_SaveProjectWith20000Supports(benchmark::State& state) {
    ThreemfWriterMaker maker(SceneWithSupports(20000));
    const QString path = QString::fromStdString(Folder().File("supports-20000.vxs"));
    for (auto _ : state) {
        ThreemfSaver saver(&maker);
        saver.SaveFile(path);
    }
}
BENCHMARK(BM_SaveProjectWith20000Supports)->Unit(benchmark::kMillisecond);

}  // namespace

// The indexed mesh of a 4 M-triangle soup, as a job's embedded project and
// every project save make it, on 1 thread and on OpenMP's default.
void BM_DeduplicateFourMillionTriangles(benchmark::State& state) {
    static const QVector<float> soup = SphereSoup(4000000);
    const int threads = int(state.range(0));
    for (auto _ : state) {
        std::vector<float> vertices;
        std::vector<std::uint32_t> triangles;
        benchmark::DoNotOptimize(DeduplicateVertices(soup.constData(), std::size_t(soup.size()),
                                                     vertices, triangles, nullptr, threads));
        state.counters["vertices"] = double(vertices.size() / 3);
    }
}
BENCHMARK(BM_DeduplicateFourMillionTriangles)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
