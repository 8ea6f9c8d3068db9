#include "JovFile/ImportOutputData.h"

// The 3MF reader comes with the 3MF loaders; until they are in the tree the
// holder carries no reader.
#if __has_include("JovFile/ThreemfReader.h")
#include "JovFile/ThreemfReader.h"
#define PELVANE_HAS_THREEMF_READER 1
#endif

ImportOutputDataVertexList::ImportOutputDataVertexList() : list_(new QList<QVector<float>*>) {}

ImportOutputDataVertexList::~ImportOutputDataVertexList() {
    qDeleteAll(*list_);
    delete list_;
}

QVector<float>* ImportOutputDataVertexList::AppendArray() {
    auto* array = new QVector<float>;
    list_->append(array);
    return array;
}

ImportOutputData3mfReader::ImportOutputData3mfReader() {
#ifdef PELVANE_HAS_THREEMF_READER
    reader_ = new JovCore::ThreemfReader;
#endif
}

ImportOutputData3mfReader::~ImportOutputData3mfReader() {
#ifdef PELVANE_HAS_THREEMF_READER
    delete reader_;
#endif
}
