// The legacy segmented project file on arbitrary bytes: the legacy test,
// the index, every record's mesh and support segments, and the loader's
// whole read.
#include <QString>
#include <QVector>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "../FuzzSupport.h"
#include "JovFile/CoreFileReader.h"
#include "JovFile/VexasLoader.h"
#include "QtQuiet.h"

// Reads the written file by two routes, CoreFileReader and VexasLoader, and aborts when they
// disagree on whether it opens or on how many records it holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet) return 0;
    const QString path = QString::fromStdString(jov::fuzz::WriteInput("input.vxs", data, size));

    MeshIOInOut::CoreFileReader reader;
    const int opened = reader.Open(path);
    if (VexasLoader::IsLegacyProjectFile(path) != (opened == 0)) std::abort();
    const int records = int(reader.Index().size());
    // Runs one index past each end: with 2 records it asks for -1, 0, 1 and 2, so the reader must
    // cope with indices outside its list.
    for (int i = -1; i <= records; ++i) {
        QVector<float> vertices;
        int lastPercent = 0;
        reader.ReadObject(
            i, vertices,
            [&lastPercent](int percent) {
                // Progress must rise strictly from above 0 and stop at 100; a repeated percentage
                // aborts too.
                if (percent <= lastPercent || percent > 100) std::abort();
                lastPercent = percent;
            },
            [](bool& cancel) { cancel = false; });
        // A triangle takes 9 floats, three corners of three coordinates.
        if (vertices.size() % 9 != 0) std::abort();
        QList<MeshIOInOut::LegacySupportSegment> segments;
        reader.ReadSupports(i, segments);
        std::vector<MeshIOInOut::ISupportCoreReader*> supports;
        reader.ReadSupports(i, supports);
        for (MeshIOInOut::ISupportCoreReader* support : supports) {
            if (!support) std::abort();
            (void)support->GetKind();
        }
    }

    VexasLoader loader;
    std::deque<QVector<float>> arrays;
    // A deque's emplace_back leaves earlier elements in place, so pointers already handed to the
    // loader stay valid; a vector could move them.
    const bool read = loader.ReadFile(path, [&arrays]() { return &arrays.emplace_back(); });
    if (read != (opened == 0) || (read && int(arrays.size()) != records)) std::abort();
    for (const QVector<float>& array : arrays) {
        if (array.size() % 9 != 0) std::abort();
    }
    return 0;
}
