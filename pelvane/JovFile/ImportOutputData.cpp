/*
 * Allocates and frees the payloads of an import, so a pointer taken from a holder dies with it.
 */
#include "JovFile/ImportOutputData.h"

#include "JovFile/ThreemfReader.h"

ImportOutputDataVertexList::ImportOutputDataVertexList() : list_(new QList<QVector<float>*>) {}

ImportOutputDataVertexList::~ImportOutputDataVertexList() {
    qDeleteAll(*list_);
    delete list_;
}

// The list holds pointers, so arrays returned earlier stay put when it grows.
QVector<float>* ImportOutputDataVertexList::AppendArray() {
    auto* array = new QVector<float>;
    list_->append(array);
    return array;
}

ImportOutputData3mfReader::ImportOutputData3mfReader() {
    reader_ = new JovCore::ThreemfReader;
}

ImportOutputData3mfReader::~ImportOutputData3mfReader() {
    delete reader_;
}
