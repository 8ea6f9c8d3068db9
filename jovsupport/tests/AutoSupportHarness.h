#pragma once
// An automatic support run as the program's task makes it (the generator's C
// interface, the page's defaults, the printer's thresholds, plate and lift),
// and what it leaves: the placed model, one mesh per support record, the
// points found and kept, the supports' volume and the run's time. Shared by
// the tests and the benchmark of unsupported islands.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "core/SupInterface.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"
#include "testing/LayerIslands.h"
#include "testing/MeshFixtures.h"
#include "testing/SupportFixtures.h"

namespace JovSupport::test {

/// A printer as the support page sees it: the medium-density thresholds, the
/// plate, the lift height and the base's z scale.
struct PrinterCase {
    const char* name;
    int thresholds[4];
    float plateWidth, plateDepth;
    float lift;
    float baseZScale;
};

inline const PrinterCase kZerin10A{"Zerin 1.0A", {50000, 50000, 50000, 20000}, 128, 128, 6.0f,
                                   1.2f};
inline const PrinterCase kArvo120{"Arvo120 vR", {40000, 30000, 30000, 25000}, 114, 64, 4.5f, 0.6f};

struct PlacedPoint {
    double position[3], direction[3], radius;
};

struct AutoRun {
    jov::testing::Soup model;                    ///< placed (and lifted) as the run saw it
    std::vector<jov::testing::Soup> records;     ///< one mesh per support record, placed
    std::vector<int> kinds;                      ///< the records' kinds
    std::vector<std::array<double, 10>> values;  ///< position, direction, the four values
    std::vector<PlacedPoint> found, kept;        ///< points after the search, after the build
    double supportVolume = 0;                    ///< mm³, summed over the records
    double ms = 0;                               ///< the point search and the build, wall clock
    double cpuMs = 0;                            ///< the same in processor time, over all threads
};

inline double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline std::u16string SlicerLibraryPath() {
    return jov::Utf8ToUtf16((jov::platform::ApplicationFolder() /
                             jov::platform::DynamicLibrary::FileName("layerslicer"))
                                .string());
}

/// The model centred on the plate, standing on it.
inline jov::testing::Soup PlaceOnPlate(const jov::testing::Soup& model,
                                       const PrinterCase& printer) {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i + 2 < model.corners.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], model.corners[i + a]);
            hi[a] = std::max(hi[a], model.corners[i + a]);
        }
    jov::testing::Soup placed = model;
    const float shift[3] = {printer.plateWidth / 2 - (lo[0] + hi[0]) / 2,
                            printer.plateDepth / 2 - (lo[1] + hi[1]) / 2, -lo[2]};
    for (std::size_t i = 0; i + 2 < placed.corners.size(); i += 3)
        for (int a = 0; a < 3; ++a) placed.corners[i + a] += shift[a];
    return placed;
}

inline std::vector<PlacedPoint> ReadPoints() {
    std::vector<PlacedPoint> points(
        static_cast<std::size_t>(std::max(0, SUP_GetSupportPointsCount())));
    for (std::size_t i = 0; i < points.size(); ++i)
        SUP_GetSupportPoint(static_cast<int>(i), points[i].position, points[i].direction,
                            &points[i].radius);
    return points;
}

/// One automatic run with contact diameter 0.8 mm, no base, no brim, easy-
/// release tabs on (the program's settings), inner supports as given.
inline AutoRun RunAutomaticSupports(const jov::testing::Soup& model, const PrinterCase& printer,
                                    bool lift, bool innerSupport, const std::string& workFolder) {
    AutoRun run;
    run.model = PlaceOnPlate(model, printer);
    const float dz = lift ? printer.lift : 0.0f;
    const float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, dz, 0, 0, 0, 1};
    const std::vector<std::uint8_t> image = ImageOf(run.model);
    for (std::size_t i = 2; i < run.model.corners.size(); i += 3) run.model.corners[i] += dz;

    SUP_Create(1, 0, innerSupport ? 1 : 0, printer.baseZScale, 1, 0, 0, printer.plateWidth,
               printer.plateDepth);
    SUP_SetModelAndTrans(image.data(), transform);
    const std::u16string folder = jov::Utf8ToUtf16(workFolder);
    const std::u16string slicer = SlicerLibraryPath();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuMs();
    SUP_AddSupportPointAuto(u"MED", 0.4, printer.thresholds, folder.c_str(), slicer.c_str(), u"",
                            nullptr);
    run.found = ReadPoints();
    unsigned count = 0;
    SUP_GenSupportDataWOMesh(&count);
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = ProcessCpuMs() - cpuStart;
    run.kept = ReadPoints();
    for (unsigned r = 0; r < count; ++r) {
        int size = 0, kind = 0;
        float m[16], position[3];
        double direction[3], v[4];
        SUP_GetSupportDataWOMesh(static_cast<int>(r), position, nullptr, nullptr, &kind, direction,
                                 nullptr, nullptr, nullptr, nullptr, &v[0], &v[1], &v[2], &v[3],
                                 nullptr);
        run.values.push_back({position[0], position[1], position[2], direction[0], direction[1],
                              direction[2], v[0], v[1], v[2], v[3]});
        const std::uint8_t* mesh = SUP_GenSupportDataMesh(static_cast<int>(r), &size, m);
        jov::testing::Soup soup;
        if (mesh && size >= 84) {
            std::uint32_t n = 0;
            std::memcpy(&n, mesh + 80, 4);
            soup.corners.resize(static_cast<std::size_t>(n) * 9);
            for (std::uint32_t t = 0; t < n && 84 + 50 * static_cast<std::size_t>(t + 1) <=
                                                   static_cast<std::size_t>(size);
                 ++t) {
                float c[9];
                std::memcpy(c, mesh + 84 + 50 * static_cast<std::size_t>(t) + 12, 36);
                for (int v = 0; v < 3; ++v) {
                    const double x = c[3 * v], y = c[3 * v + 1], z = c[3 * v + 2];
                    for (int a = 0; a < 3; ++a)
                        soup.corners[9 * t + 3 * v + a] = static_cast<float>(
                            m[4 * a] * x + m[4 * a + 1] * y + m[4 * a + 2] * z + m[4 * a + 3]);
                }
            }
        }
        run.supportVolume += jov::testing::SoupVolume(soup);
        run.kinds.push_back(kind);
        run.records.push_back(std::move(soup));
    }
    SUP_Release();
    return run;
}

/// The support fixtures and a few plain shapes: a ball, a standing torus, an
/// L and a T.
inline std::vector<jov::testing::NamedSoup> IslandModels() {
    std::vector<jov::testing::NamedSoup> models = jov::testing::SupportFixtureModels();
    models.push_back({"sphere", jov::testing::PortableSphereWithTriangles(8.0f, 6000)});
    jov::testing::Soup torus = jov::testing::Torus(8.0f, 2.5f, 48, 24);
    torus.PortableTransform(1.2f, 0, 0, 0, 0, 0);
    models.push_back({"standing torus", torus});
    models.push_back({"L shape", jov::testing::LShape(10.0f, 6.0f)});
    jov::testing::Soup t = jov::testing::Box(8, 0, 0, 12, 4, 5);
    t.Append(jov::testing::Box(0, 0, 5, 20, 4, 6));
    models.push_back({"T shape", t});
    return models;
}

/// The unsupported islands of the placed model with its supports.
inline jov::testing::IslandReport IslandsOf(const AutoRun& run) {
    std::vector<const jov::testing::Soup*> bodies{&run.model};
    for (const jov::testing::Soup& r : run.records) bodies.push_back(&r);
    return jov::testing::FindIslands(bodies);
}

}  // namespace JovSupport::test
