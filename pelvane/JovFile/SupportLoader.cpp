/*
 * Forwards loading to a CoreFileReader and copies the reader pointers it gives for one model into
 * a QList; the caller does not own them.
 */
#include "JovFile/SupportLoader.h"

#include <vector>

#include "JovFile/CoreFileReader.h"

SupportLoader::SupportLoader() : reader_(std::make_unique<MeshIOInOut::CoreFileReader>()) {}

// Defined here, where CoreFileReader is complete, because unique_ptr needs that to delete it.
SupportLoader::~SupportLoader() = default;

int SupportLoader::Load(const QString& path) {
    return reader_->Open(path);
}

QList<MeshIOInOut::ISupportCoreReader*> SupportLoader::GetReaders(int modelNumber) {
    QList<MeshIOInOut::ISupportCoreReader*> list;
    if (modelNumber < 0 || modelNumber >= int(reader_->Index().size())) return list;
    std::vector<MeshIOInOut::ISupportCoreReader*> readers;
    reader_->ReadSupports(modelNumber, readers);
    for (MeshIOInOut::ISupportCoreReader* reader : readers) list.append(reader);
    return list;
}
