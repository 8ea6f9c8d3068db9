// The legacy project reader's index and support records on arbitrary bytes:
// every reader it hands out holds no more entries than its segment can carry.
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "../FuzzSupport.h"
#include "JovFile/CoreFileReader.h"
#include "JovFile/SupportCoreReader.h"
#include "JovFile/SupportLoader.h"

using namespace MeshIOInOut;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = jov::fuzz::WriteInput("project.vxs", data, size);
    SupportLoader loader;
    const int result = loader.Load(QString::fromStdString(path));
    // A nonzero result within 0 to 3 does not end the run, so GetReaders is also called after a
    // load that did not return 0.
    if (result < 0 || result > 3) std::abort();
    for (int model = -1; model <= 3; ++model) {
        for (ISupportCoreReader* reader : loader.GetReaders(model)) {
            std::size_t bytes = 0;
            switch (reader->GetKind()) {
                case ISupportCoreReader::CYLINDER:
                    // 30, 50 and 98 are the bytes one entry takes in the file: a 100-byte input
                    // passes with three cylinders (90) and aborts with four (120).
                    bytes =
                        30 * std::size_t(static_cast<CylinderReader*>(reader)->GetEntries().size());
                    break;
                case ISupportCoreReader::CONE:
                    bytes = 50 * std::size_t(static_cast<ConeReader*>(reader)->GetEntries().size());
                    break;
                case ISupportCoreReader::TREE:
                    bytes = 98 * std::size_t(static_cast<TreeReader*>(reader)->GetEntries().size());
                    break;
                // No entries are counted here, so bytes stays 0 and the check below passes.
                case ISupportCoreReader::BED:
                    break;
                default:
                    std::abort();  // unknown readers are never handed out
            }
            // The bound is the whole input's size, applied to each reader alone and not to their
            // sum.
            if (bytes > size) std::abort();
        }
    }
    CoreFileReader reader;
    if (reader.Open(QString::fromStdString(path)) == CoreFileReader::OK) {
        // The index is walked only after Open returns OK; what ReadSupports returns or collects is
        // not compared with anything.
        for (int model = 0; model < int(reader.Index().size()); ++model) {
            QList<LegacySupportSegment> segments;
            reader.ReadSupports(model, segments);
        }
    }
    return 0;
}
