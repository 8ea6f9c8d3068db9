/*
 * Parses a calibration file front to back and accepts it only when each part checks out. Read
 * takes the header, the texts and the packed numbers in file order, then jumps to the end for the
 * trailer and judges the two scales last. Other fields are filled along the way, so a failed Read
 * can leave them changed.
 */
#include "Jovvxn/DcfFile.h"

#include <QDebug>
#include <QFile>

bool DcfFile::ReadText(QIODevice& stream, QByteArray& target) {
    QByteArray collected;
    char c = 0;
    while (stream.getChar(&c)) {
        if (c == delimiter_) {
            target = collected;
            return true;
        }
        // Tested before the append, so a text of exactly 4096 bytes still passes when the
        // delimiter follows it.
        if (collected.size() >= kMaxTextBytes) return false;
        collected.append(c);
    }
    return false;
}

bool DcfFile::CheckTrailer(QIODevice& stream) {
    const qint64 size = stream.size();
    if (size < trailerLength_) return false;
    if (!stream.seek(size - trailerLength_)) return false;
    return stream.readAll() == QByteArrayLiteral("***EOF***");
}

bool DcfFile::Read(const QString& path) {
    if (!QFile::exists(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    if (head.size() != 4) return false;
    header = head;
    QByteArray id;
    if (!ReadText(file, text1) || !ReadText(file, text2) || !ReadText(file, text3) ||
        !ReadText(file, id)) {
        return false;
    }
    hardwareId = id.split(':').join();
    if (!ReadText(file, text5)) return false;
    const QByteArray values = file.read(12);
    if (values.size() != 12) return false;
    // Value i sits in bytes 2i and 2i + 1: the bytes 0x27 0x10 decode to 10000, which as a scale
    // is 1.0.
    const auto value = [&values](int i) {
        return DecodeValue((unsigned char)values[2 * i], (unsigned char)values[2 * i + 1]);
    };
    const double x = value(0) / 10000.0, y = value(1) / 10000.0;
    value3 = value(2) / 10000.0;
    value4 = value(3);
    value5 = value(4);
    value6 = value(5);
    if (!ReadText(file, text6)) return false;
    if (!CheckTrailer(file)) return false;
    if (!IsCalibrationScale(x) || !IsCalibrationScale(y)) {
        qWarning().noquote() << QStringLiteral("Calibration scale out of range: %1, %2")
                                    .arg(x, 0, 'f', 4)
                                    .arg(y, 0, 'f', 4);
        return false;
    }
    scaleX = x;
    scaleY = y;
    return true;
}
