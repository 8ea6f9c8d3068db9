// Open-mode profile files on arbitrary bytes: the input as the file itself
// (first byte odd) or as the text the file holds once decrypted (even), read
// by every family's reader, the store's listing and the profile parser. The
// settings store the profile key comes from is kept in the input's folder
// unless the caller (tools/test) chose one.
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <string>

#include "../FuzzSupport.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/OpenModeProfileParser.h"
#include "QtQuiet.h"

namespace {

const bool kScratchStore = [] {
    const std::filesystem::path folder =
        std::filesystem::path(jov::fuzz::WriteInput("P1", nullptr, 0)).parent_path();
    setenv("JOV_REGISTRY_DIR", (folder / "registry").c_str(), 0);
    setenv("JOV_DATA_DIR", (folder / "data").c_str(), 0);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet || !kScratchStore || size == 0) return 0;
    const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::filesystem::path file(jov::fuzz::WriteInput("P1", data + 1, size - 1));
    const QString folder = QString::fromStdString(file.parent_path().string());
    const QString name = QStringLiteral("P1");
    const OpenModeData store(0, folder);
    if ((data[0] & 1) == 0) {
        store.WriteEncryptedText(store.ProfilePath(name),
                                 QString::fromUtf8(raw.data(), int(raw.size())));
    }
    OpenModeParamZ10A z10a;
    store.ReadProfileZ10A(name, z10a);
    OpenModeParamAV150 av150;
    store.ReadProfileAV150(name, av150);
    OpenModeParamZUF zuf;
    store.ReadProfileZUF(name, zuf);
    OpenModeParamAV120 av120;
    store.ReadProfileAV120(name, av120);
    QString height, tank, smooth;
    store.GetProfileSettings(name, height, tank, smooth);
    store.GetScale(name);
    for (const int type : {0, 1, 2, 3, 4, 5}) {
        QStringList names;
        store.GetFileList(names, type, QString(), 2);
        const OpenModeProfileParser parser(type);
        QList<int> table, extra;
        parser.ProfileToTable(store.ProfilePath(name), table, extra);
    }
    return 0;
}
