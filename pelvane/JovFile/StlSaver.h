#pragma once
// Binary STL writing from an export array (18 floats a triangle: normal and
// position of each corner; the normal of corner 1 is the facet normal).
#include <QString>
#include <QVector>

#include "JovFile/FileSaveBase.h"

class StlSaver : public FileSaveBase {
    Q_OBJECT

  public:
    explicit StlSaver(const QVector<float>& exportArray) : exportArray_(exportArray) {}

    /// WriteBinary with the whole array.
    void SaveFile(QString path) override;

    /// Writes floatCount / 18 facets (floats past the last whole triangle are
    /// ignored) beside path and puts the file in place when complete. Reports
    /// progress in whole percent, at most 99 while writing and 100 once the
    /// file is in place. A cancel leaves the old file and never reports 100;
    /// a file that cannot be written or put in place emits signalSaveFailed
    /// and never reports 100. Returns whether the file was saved.
    bool WriteBinary(QString path, const QVector<float>& exportArray, int floatCount);

  private:
    QVector<float> exportArray_;
};
