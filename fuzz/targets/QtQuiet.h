#pragma once
// Qt's messages (the readers' warnings) would flood the fuzzer's output;
// the targets drop them.
#include <QtGlobal>

namespace jov::fuzz {

inline const bool kQtQuiet = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
}();

}  // namespace jov::fuzz
