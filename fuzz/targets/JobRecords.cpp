// The job-record file on arbitrary bytes: read with the default key, then
// new records stored into it. A file that reads gets the records appended
// to its text; one that does not is moved aside unchanged and a new file
// holds the records alone.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "../FuzzSupport.h"
#include "Controller/Printer/JobRecordFile.h"
#include "Controller/Printer/PrinterJobInfoWrapper.h"
#include "QtQuiet.h"

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet || !jov::fuzz::ScratchSettings()) return 0;
    const QString path =
        QString::fromStdString(jov::fuzz::WriteInput("JobRecords.dat", data, size));
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    const QString key = PrinterJobInfoWrapper::DefaultRecordKey();
    const QString records = QStringLiteral(R"({"SerialNumber":"SN0001","JobIndex":7})");
    QString text;
    const bool read = JobRecordFile::Read(path, key, text);
    if (!JobRecordFile::Store(path, key, records)) std::abort();
    QString after;
    if (!JobRecordFile::Read(path, key, after)) std::abort();
    if (read) {
        if (after != (text.isEmpty() ? records : text + ',' + records)) std::abort();
    } else {
        const QByteArray input(reinterpret_cast<const char*>(data), int(size));
        if (after != records || Contents(aside) != input) std::abort();
    }
    return 0;
}
