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
    /// The X and Y scales a calibration can mean: a correction of the
    /// projection by a few per cent. Outside them (0 makes every layer a
    /// line, 6.55 stretches a model to the plate's edge) the file is
    /// invalid.
    static constexpr double kMinScale = 0.9, kMaxScale = 1.1;
    static bool IsCalibrationScale(double scale) {
        return scale >= kMinScale && scale <= kMaxScale;
    }

    /// True when the file is a valid DCF file with calibration scales; the
    /// record is filled from it (its scales only when they are valid).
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
