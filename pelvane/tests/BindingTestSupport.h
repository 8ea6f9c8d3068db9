#pragma once
// Paths of the libraries the binding tests load, all in the application
// folder beside the test program.
#include <QString>

#include "Common/PathHelper.h"

inline QString TestLibraryPath(const char* baseName) {
    return PathCombine(GetApplicationDirPath(),
                       QStringLiteral("lib%1.so").arg(QString::fromLatin1(baseName)));
}

inline QString NoExportsLibraryPath() {
    return TestLibraryPath("pelvane_test_noexports");
}
