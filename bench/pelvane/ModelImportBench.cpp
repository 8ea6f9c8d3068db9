// Import of a 1 M-triangle binary STL through the STL loader, against
// reading the same file twice from the page cache (the goal: the import is
// at least as fast as the two reads).
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include "JovFile/ImportOutputData.h"
#include "JovFile/StlLoader.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

constexpr std::size_t kTriangles = 1000000;

const QString& StlPath() {
    static jov::testing::TempFolder folder("stl-bench");
    static const QString path = [] {
        const std::string file = folder.File("million.stl");
        jov::testing::WriteBinaryStl(file, jov::testing::SphereWithTriangles(50, kTriangles));
        return QString::fromStdString(file);
    }();
    return path;
}

void BM_ReadFileTwice(benchmark::State& state) {
    const QString& path = StlPath();
    QByteArray buffer(1 << 20, '\0');
    for (auto _ : state) {
        qint64 bytes = 0;
        for (int pass = 0; pass < 2; ++pass) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            for (qint64 n; (n = file.read(buffer.data(), buffer.size())) > 0;) bytes += n;
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadFileTwice)->Unit(benchmark::kMillisecond);

void BM_ImportBinaryStl(benchmark::State& state) {
    const QString& path = StlPath();
    for (auto _ : state) {
        ImportOutputDataVertexList output;
        StlLoader loader;
        benchmark::DoNotOptimize(loader.LoadFile(path, &output));
        if (output.GetList()->first()->size() < int(kTriangles * 9) / 2)
            state.SkipWithError("short read");
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kTriangles));  // about 1 M
}
BENCHMARK(BM_ImportBinaryStl)->Unit(benchmark::kMillisecond);

}  // namespace
