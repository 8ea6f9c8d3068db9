#include "Controller/Support/SupportWrapper.h"

#include <QDebug>

#include "Common/PathHelper.h"

SupportWrapper::SupportWrapper(const QString& absolutePath) : library_(absolutePath) {
    loaded_ = library_.load();
    if (!loaded_) {
        qWarning().noquote() << "jovsupport.dll: Failed to load library." << library_.errorString();
    }
}

SupportWrapper& SupportWrapper::Instance() {
    static SupportWrapper* const binding = new SupportWrapper(
        PathCombine(GetApplicationDirPath(), QStringLiteral("libjovsupport.so")));
    return *binding;
}
