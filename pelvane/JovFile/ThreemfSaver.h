#pragma once
// Saves the project file: the maker fills a 3MF writer (0 to 89 %), which
// writes it beside the target (90 to 99 %), and the finished file replaces
// the target (100 %). A failed or cancelled save leaves the old file as it
// was; a failure logs "Save failure." with the file and the system's reason
// and emits signalSaveFailed.
#include "JovFile/FileSaveBase.h"

class ThreemfWriterMaker;

namespace JovCore {
class ThreemfWriter;
}

class ThreemfSaver : public FileSaveBase {
    Q_OBJECT
  public:
    /// maker is not owned and must outlive the saver.
    explicit ThreemfSaver(ThreemfWriterMaker* maker);

    /// The first call makes the package; a second writes the same package
    /// again, its writing progress mapped to 0 to 99.
    void SaveFile(QString path) override;

  private:
    void Fail(const QString& path, const QString& reason, bool forSpace);

    ThreemfWriterMaker* maker_;
    JovCore::ThreemfWriter* writer_ = nullptr;
};

ThreemfSaver* MakeThreemfSaver(ThreemfWriterMaker* maker);
