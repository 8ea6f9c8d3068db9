#pragma once
// Paints one layer's polygons into a 32-bit layer image: black exposed,
// white not exposed, grey from antialiasing and the blur. Holes ("black"
// polygons) are cleared again by painting them white after their outline;
// a model's holes clear only its own solid parts, so the light of a layer is
// the union of its models.
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "Jovvxn/SvgFileParser.h"

class PolygonsToPixelConvertor;

/// The rows of an image a draw left other than white: first to last, none
/// when last < first. Unknown, the whole image is taken as drawn.
struct DrawnRows {
    bool known = false;
    int first = 0;
    int last = -1;
    /// Empty, or a flag per row of an image written only where the draws
    /// need it: the flagged rows hold pixels (white but for the drawn rows),
    /// the others were never written (a fresh buffer's pages stay untouched,
    /// and so not resident) and are read by no draw. A draw writes white to
    /// the rows it is about to paint, filter or turn first. A reader of such
    /// an image reads the drawn rows only.
    std::vector<bool> written;

    /// The rows of a fresh image of height rows, none written yet.
    static DrawnRows Unwritten(int height) {
        DrawnRows rows;
        rows.known = true;
        rows.written.assign(std::size_t(std::max(height, 0)), false);
        return rows;
    }
};

enum ImageFilter : int {
    FILTER_NONE = 0,
    FILTER_BLUR = 1,
    FILTER_GAUSSIAN_BLUR = 2,
    FILTER_MEDIAN_BLUR = 3
};

class LayerImageController {
  public:
    /// layers and convertor are not owned and must outlive the controller;
    /// without layers, imageFiles are the source.
    LayerImageController(const QList<SvgLayer>* layers, PolygonsToPixelConvertor* convertor);

    void SetImageSetting(bool antialias, int filter, int kernelSize);
    void SetRotate(bool rotate180) { rotate180_ = rotate180; }
    void SetImageFiles(const QStringList& files) { imageFiles_ = files; }
    /// The layers' outlines go once drawn (each layer is drawn once then):
    /// layers is the list the controller draws from, writable. Draw may then
    /// run for different layers on several threads at once.
    void ReleaseLayersOnceDrawn(QList<SvgLayer>* layers);
    /// The outlines of each layer drawn are read from the parser's files
    /// (SvgFileParser::OutlinesInFiles), on the drawing thread; the parser
    /// must be the one whose layers the controller draws, and outlive it.
    void ReadOutlinesFrom(const SvgFileParser* parser) { outlines_ = parser; }
    /// Whether a layer's outlines could not be read again (drawn empty).
    bool OutlinesFailed() const { return outlines_ != nullptr && outlines_->ReadFailed(); }
    int GetLayerCount() const;

    /// Overwrites image (ARGB32, or Grayscale8 with the bytes of the 32-bit
    /// image's blue channel) with layer (from 0); white when the layer is
    /// outside the list. With rows, the image is one drawn before with the
    /// same rows: only the rows it gives are cleared, and it then holds the
    /// rows this draw may have left other than white; with rows.written,
    /// only the rows it needs are written (see DrawnRows).
    void Draw(int layer, QImage& image, DrawnRows* rows = nullptr) const;
    /// Copies an image file of exactly the image's size into it.
    void DrawImage(const QString& path, QImage& image) const;
    /// The filter, in place on the image's own buffer; with rows, only
    /// those rows hold other than white, and rows gives back the rows the
    /// filter may have spread them to.
    void ApplyFilter(QImage& image, DrawnRows* rows = nullptr) const;

  private:
    /// Writes white to the rows of an image written only where needed that
    /// the models of areas, the filter and the half turn are about to touch.
    void WriteNeededRows(QImage& image, const QVector<QRect>& areas, DrawnRows& rows) const;

    bool rotate180_ = true;
    int filter_ = FILTER_BLUR;
    int kernelSize_ = 3;
    bool antialias_ = true;
    const QList<SvgLayer>* layers_;
    QList<SvgLayer>* releasing_ = nullptr;
    const SvgFileParser* outlines_ = nullptr;
    PolygonsToPixelConvertor* convertor_;
    QStringList imageFiles_;
};
