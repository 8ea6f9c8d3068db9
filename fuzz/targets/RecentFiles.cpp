// The recent-files list on arbitrary bytes: never more entries than its
// maximum, and what it saves loads back the same.
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "../FuzzSupport.h"
#include "QtQuiet.h"
#include "Setting/RecentFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet) return 0;
    const QString path = QString::fromStdString(jov::fuzz::WriteInput("recent.txt", data, size));
    RecentFiles list;
    list.Load(path);
    if (list.Files().size() > list.Maximum()) std::abort();
    // Entries without line breaks of their own come back as they were.
    bool plain = true;
    for (const QString& entry : list.Files()) {
        if (entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r'))) plain = false;
    }
    const QString again = path + QStringLiteral(".saved");
    list.Save(again);
    RecentFiles back;
    back.Load(again);
    if (plain && back.Files() != list.Files()) std::abort();
    return 0;
}
