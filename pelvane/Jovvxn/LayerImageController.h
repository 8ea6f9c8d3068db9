#pragma once
// Paints one layer's polygons into a 32-bit layer image: black exposed,
// white not exposed, grey from antialiasing and the blur. Holes ("black"
// polygons) are cleared again by painting them white after their outline;
// a model's holes clear only its own solid parts, so the light of a layer is
// the union of its models.
#include <QImage>
#include <QStringList>

#include "Jovvxn/SvgFileParser.h"

class PolygonsToPixelConvertor;

/// The rows of an image a draw left other than white: first to last, none
/// when last < first. Unknown, the whole image is taken as drawn.
struct DrawnRows {
    bool known = false;
    int first = 0;
    int last = -1;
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
    int GetLayerCount() const;

    /// Overwrites image (ARGB32, or Grayscale8 with the bytes of the 32-bit
    /// image's blue channel) with layer (from 0); white when the layer is
    /// outside the list. With rows, the image is one drawn before with the
    /// same rows: only the rows it gives are cleared, and it then holds the
    /// rows this draw may have left other than white.
    void Draw(int layer, QImage& image, DrawnRows* rows = nullptr) const;
    /// Copies an image file of exactly the image's size into it.
    void DrawImage(const QString& path, QImage& image) const;
    /// The filter, in place on the image's own buffer; with rows, only
    /// those rows hold other than white, and rows gives back the rows the
    /// filter may have spread them to.
    void ApplyFilter(QImage& image, DrawnRows* rows = nullptr) const;

  private:
    bool rotate180_ = true;
    int filter_ = FILTER_BLUR;
    int kernelSize_ = 3;
    bool antialias_ = true;
    const QList<SvgLayer>* layers_;
    QList<SvgLayer>* releasing_ = nullptr;
    PolygonsToPixelConvertor* convertor_;
    QStringList imageFiles_;
};
