#pragma once
// The supports that a legacy project file keeps for its models, as the scene
// asks for them after the models were imported: Load the file, then the
// readers of model 0, 1, 2 ... in import order.
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "JovFile/SupportCoreReader.h"

namespace MeshIOInOut {
class CoreFileReader;
}

class SupportLoader : public QObject {
    Q_OBJECT

  public:
    SupportLoader();
    ~SupportLoader() override;

    /// Opens the file by its full path and reads its record index: 0, 1 the
    /// file cannot be opened, 2 format error, 3 a newer version.
    int Load(const QString& path);
    /// The readers of the supports of model modelNumber, in file order; empty
    /// for a number outside the index or before a successful Load. They stay
    /// valid until the next call or the loader's destruction. A file that
    /// changed since Load gives the readers read before the change.
    QList<MeshIOInOut::ISupportCoreReader*> GetReaders(int modelNumber);

  private:
    std::unique_ptr<MeshIOInOut::CoreFileReader> reader_;
};
