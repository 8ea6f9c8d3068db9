// The support readers of legacy project files on arbitrary bytes. The first
// byte picks the reader (cylinder, cone, tree), the next four are the entry
// count as the file stores it (through the byte table); the rest are the
// entries. Then the whole input is opened as a legacy file through the
// support loader, as the scene asks it for each model's readers.
#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../FuzzSupport.h"
#include "JovFile/LegacyByteTable.h"
#include "JovFile/SupportCoreReader.h"
#include "JovFile/SupportLoader.h"
#include "QtQuiet.h"

namespace {

template <typename Reader>
void ReadEntries(const std::uint8_t* data, std::size_t size, int count, int entryBytes) {
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Reader reader;
    const int result = reader.Read(buffer, count);
    const qint64 whole = qint64(size) / entryBytes;
    const qint64 expected = count <= 0 ? 0 : std::min<qint64>(count, whole);
    if (reader.GetEntries().size() != expected) std::abort();
    if ((result == 0) != (count <= 0 || count <= whole)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet) return 0;
    if (size >= 5) {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= std::uint32_t(LegacyByteTable::Decode(data[1 + i])) << (8 * i);
        const int count = std::int32_t(word);
        switch (data[0] % 3) {
            case 0:
                ReadEntries<MeshIOInOut::CylinderReader>(data + 5, size - 5, count, 30);
                break;
            case 1:
                ReadEntries<MeshIOInOut::ConeReader>(data + 5, size - 5, count, 50);
                break;
            default:
                ReadEntries<MeshIOInOut::TreeReader>(data + 5, size - 5, count, 98);
                break;
        }
    }

    SupportLoader loader;
    const QString path = QString::fromStdString(jov::fuzz::WriteInput("supports.vxs", data, size));
    if (loader.Load(path) != 0) return 0;
    for (int model = -1;; ++model) {
        const QList<MeshIOInOut::ISupportCoreReader*> readers = loader.GetReaders(model);
        if (model >= 0 && readers.isEmpty()) break;
        for (MeshIOInOut::ISupportCoreReader* reader : readers) {
            switch (reader->GetKind()) {
                case MeshIOInOut::ISupportCoreReader::CYLINDER:
                    (void)static_cast<MeshIOInOut::CylinderReader*>(reader)->GetEntries().size();
                    break;
                case MeshIOInOut::ISupportCoreReader::CONE:
                    (void)static_cast<MeshIOInOut::ConeReader*>(reader)->GetEntries().size();
                    break;
                case MeshIOInOut::ISupportCoreReader::TREE:
                    (void)static_cast<MeshIOInOut::TreeReader*>(reader)->GetEntries().size();
                    break;
                default:
                    break;
            }
        }
    }
    return 0;
}
