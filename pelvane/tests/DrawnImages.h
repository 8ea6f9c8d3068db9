#pragma once
// Which built-in picture a small widget draws: its grab is searched for the
// picture's opaque pixels, unscaled. For states that no property shows, such
// as the image a style sheet picks for a disabled check box.
#include <QImage>
#include <QString>
#include <QWidget>

namespace pelvane_test {

/// Whether image appears in shot at some position: every opaque pixel of
/// image equals the shot's pixel there.
inline bool ContainsImage(const QImage& shot, const QImage& image) {
    const QImage s = shot.convertToFormat(QImage::Format_ARGB32);
    const QImage p = image.convertToFormat(QImage::Format_ARGB32);
    if (p.isNull() || p.width() > s.width() || p.height() > s.height()) return false;
    for (int top = 0; top + p.height() <= s.height(); ++top) {
        for (int left = 0; left + p.width() <= s.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < p.height(); ++y) {
                const QRgb* want = reinterpret_cast<const QRgb*>(p.constScanLine(y));
                const QRgb* got = reinterpret_cast<const QRgb*>(s.constScanLine(top + y)) + left;
                for (int x = 0; same && x < p.width(); ++x)
                    same =
                        qAlpha(want[x]) < 255 || (want[x] | 0xff000000u) == (got[x] | 0xff000000u);
            }
            if (same) return true;
        }
    }
    return false;
}

/// Whether widget, as it draws itself now, shows the built-in image of that
/// name (":/tools/references/<name>").
inline bool DrawsImage(QWidget* widget, const QString& name) {
    return ContainsImage(widget->grab().toImage(), QImage(":/tools/references/" + name));
}

}  // namespace pelvane_test
