#pragma once
// A calibration (DCF) file of the Arvo120 vR and its reader. Format (all
// multi-byte values big-endian): a 4-byte header; five texts, each ending at
// a line feed (the hardware id is the fourth; its ':' are dropped); six
// 16-bit values (X scale, Y scale and a third value in 1/10000, then three
// integers); a sixth text; anything; and "***EOF***" as the last nine bytes.
#include <QByteArray>

class QIODevice;
class QString;

class DcfFile {
  public:
    /// Longest text the reader accepts; a longer one makes the file invalid.
    static constexpr int kMaxTextBytes = 4096;

    /// True when the file is a valid DCF file; the record is filled from it.
    bool Read(const QString& path);

    /// (first << 8) | second.
    static int DecodeValue(unsigned char first, unsigned char second) {
        return (int(first) << 8) | int(second);
    }

    QByteArray header;
    QByteArray text1, text2, text3, hardwareId, text5;
    double scaleX = 1.0, scaleY = 1.0, value3 = 1.0;
    int value4 = 0, value5 = 0, value6 = 0;
    QByteArray text6;

  private:
    /// Reads bytes up to the delimiter into target; false (target kept) when
    /// the stream ends first or the text passes kMaxTextBytes.
    bool ReadText(QIODevice& stream, QByteArray& target);
    bool CheckTrailer(QIODevice& stream);

    int trailerLength_ = 9;
    char delimiter_ = '\n';
};
