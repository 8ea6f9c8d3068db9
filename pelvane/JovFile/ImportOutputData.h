#pragma once
// Holders of an import's result, filled by a loader on the load task's
// thread and read by the import completion on the GUI thread afterwards.
#include <QList>
#include <QObject>
#include <QVector>

#include <memory>

namespace JovCore {
class ThreemfReader;  // JovFile/ThreemfReader.h
}

class ImportOutputDataBase : public QObject {
    Q_OBJECT

  public:
    ImportOutputDataBase() = default;
    ~ImportOutputDataBase() override = default;

    /// The payload: the vertex list or the 3MF reader.
    virtual void* GetData() = 0;
};

/// One import array per model (9 floats a triangle: three corner positions),
/// in the order the loader appended them. The holder owns list and arrays.
class ImportOutputDataVertexList : public ImportOutputDataBase {
    Q_OBJECT

  public:
    ImportOutputDataVertexList();
    ~ImportOutputDataVertexList() override;

    void* GetData() override { return list_; }
    QList<QVector<float>*>* GetList() const { return list_; }
    /// A new empty array at the end of the list, owned by the holder.
    QVector<float>* AppendArray();

  private:
    QList<QVector<float>*>* list_;
};

/// An open 3MF reader, made at construction and deleted with the holder.
class ImportOutputData3mfReader : public ImportOutputDataBase {
    Q_OBJECT

  public:
    ImportOutputData3mfReader();
    ~ImportOutputData3mfReader() override;

    void* GetData() override { return reader_; }
    JovCore::ThreemfReader* GetReader() const { return reader_; }

  private:
    JovCore::ThreemfReader* reader_ = nullptr;
};
