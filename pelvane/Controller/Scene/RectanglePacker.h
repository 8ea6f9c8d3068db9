#pragma once
// Integer rectangle packer of the automatic arrangement: each rectangle goes
// to the first corner point of the rectangles placed before where it fits,
// slides towards the origin along its longer free run, and the bin doubles
// when nothing fits, up to the plate size. Whole millimetres.
#include <QPoint>
#include <QString>
#include <QVector>

#include <cstdint>

struct PackedRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    /// The caller's key: the model id.
    QString name;
};

class RectanglePacker {
  public:
    struct Bin {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    /// Empties the packer; the bin becomes width x height (at least 0) with
    /// one anchor at the origin.
    void Init(int width, int height);
    /// Inside the bin and overlapping no placed rectangle (touching is fine).
    bool Fits(const PackedRect& candidate) const;
    /// Places r at the first fitting anchor; its x and y are set on success.
    bool Insert(PackedRect& r);
    /// Insert, doubling the bin up to maxWidth x maxHeight, which it never
    /// passes (a larger bin is cut down to them first): r is placed within
    /// the maxima or not at all. On failure the bin is back at its size
    /// before the call. A rectangle of width 0 or less is accepted and not
    /// placed.
    bool InsertGrowing(PackedRect& r, int maxWidth, int maxHeight);
    /// Puts point right after the first anchor with a larger coordinate
    /// sum, or at the end.
    void AddAnchor(const QPoint& point);
    void Clear();

    const Bin& GetBin() const { return bin_; }
    const QVector<PackedRect>& UsedRects() const { return usedRects_; }
    const QVector<QPoint>& Anchors() const { return anchors_; }

  private:
    Bin bin_;
    QVector<PackedRect> usedRects_;
    QVector<QPoint> anchors_;
};
