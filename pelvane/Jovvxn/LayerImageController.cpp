#include "Jovvxn/LayerImageController.h"

#include <QDebug>
#include <QImageReader>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "Jovvxn/PolygonsToPixelConvertor.h"

namespace {

/// Swaps the rows y and height - 1 - y of rows, each turned, for every row y
/// of rows: the half turn of an image white outside rows.
template <typename Pixel>
void TurnRows(Pixel* pixels, std::size_t width, int height, const DrawnRows& rows) {
    for (int y = rows.first; y <= rows.last; ++y) {
        const int m = height - 1 - y;
        Pixel* row = pixels + std::size_t(y) * width;
        if (m == y) {
            std::reverse(row, row + width);
        } else if (m > y || m < rows.first || m > rows.last) {
            Pixel* mirror = pixels + std::size_t(m) * width;
            std::swap_ranges(row, row + width, std::reverse_iterator<Pixel*>(mirror + width));
        }
    }
}

/// Turns the image by 180 degrees in its own buffer: the pixel order
/// reversed, which is the exact turn, without a second image per layer.
/// With rows, only those rows and their mirror rows are touched, and rows
/// becomes the mirror rows.
void TurnHalfway(QImage& image, DrawnRows* rows) {
    const std::size_t width = std::size_t(image.width());
    const int height = image.height();
    if (image.depth() == 32 && image.bytesPerLine() == image.width() * 4) {
        auto* pixels = reinterpret_cast<quint32*>(image.bits());
        if (rows != nullptr && rows->known) {
            TurnRows(pixels, width, height, *rows);
        } else {
            std::reverse(pixels, pixels + width * std::size_t(height));
        }
    } else if (image.depth() == 8 && image.bytesPerLine() == image.width()) {
        uchar* pixels = image.bits();
        if (rows != nullptr && rows->known) {
            TurnRows(pixels, width, height, *rows);
        } else {
            std::reverse(pixels, pixels + width * std::size_t(height));
        }
    } else {
        const QImage turned = image.transformed(QTransform().rotate(180), Qt::FastTransformation);
        QPainter painter(&image);
        painter.drawImage(0, 0, turned);
        if (rows != nullptr) rows->known = false;
        return;
    }
    if (rows != nullptr && rows->known && rows->first <= rows->last) {
        const int first = height - 1 - rows->last;
        rows->last = height - 1 - rows->first;
        rows->first = first;
    }
}

/// Clears the image to white: all of it (every row written then), or the
/// rows a draw left.
void ClearToWhite(QImage& image, DrawnRows* rows) {
    if (rows == nullptr || !rows->known) {
        // Opaque white as its pixel value: QImage::fill(Qt::white) takes a
        // slow colour path on straight ARGB, tens of milliseconds a 3024 image.
        image.fill(0xFFFFFFFFu);
        if (rows != nullptr) rows->written.clear();
        return;
    }
    const int first = std::max(rows->first, 0);
    const int last = std::min(rows->last, image.height() - 1);
    if (first > last) return;
    std::memset(image.scanLine(first), 0xFF,
                std::size_t(last - first + 1) * std::size_t(image.bytesPerLine()));
}

/// Writes white to the rows first to last that are not written yet.
void WriteWhite(QImage& image, DrawnRows& rows, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, image.height() - 1);
    for (int y = first; y <= last; ++y) {
        if (rows.written[std::size_t(y)]) continue;
        int end = y;
        while (end < last && !rows.written[std::size_t(end) + 1]) ++end;
        std::memset(image.scanLine(y), 0xFF,
                    std::size_t(end - y + 1) * std::size_t(image.bytesPerLine()));
        std::fill(rows.written.begin() + y, rows.written.begin() + end + 1, true);
        y = end;
    }
}

/// Solid outlines black, holes white, every outline stroked black: the
/// polygons first to end - 1 of one model.
void PaintModel(QPainter& painter, const QList<SvgPolygon>& polygons, int first, int end) {
    const QBrush solid(Qt::black, Qt::SolidPattern);
    const QBrush hole(Qt::white, Qt::SolidPattern);
    for (int i = first; i < end; ++i) {
        const SvgPolygon& polygon = polygons[i];
        painter.setBrush(polygon.fill == QLatin1String("white") ? solid : hole);
        painter.drawPolygon(polygon.points.constData(), int(polygon.points.size()),
                            Qt::OddEvenFill);
    }
}

/// The pixels one model's polygons may touch (their box, widened for the
/// outline and the antialiased edge), inside the image's frame.
QRect PixelArea(const QList<SvgPolygon>& polygons, int first, int end, const QRectF& frame) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (int i = std::max(first, 0); i < end && i < polygons.size(); ++i) {
        for (const QPointF& p : polygons[i].points) {
            x0 = std::min(x0, p.x());
            y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x());
            y1 = std::max(y1, p.y());
        }
    }
    if (!(x0 <= x1) || !(y0 <= y1)) return {};
    const QRectF box = QRectF(QPointF(x0 - 3, y0 - 3), QPointF(x1 + 3, y1 + 3)) & frame;
    return box.isEmpty() ? QRect() : box.toAlignedRect();
}

}  // namespace

LayerImageController::LayerImageController(const QList<SvgLayer>* layers,
                                           PolygonsToPixelConvertor* convertor)
    : layers_(layers), convertor_(convertor) {}

void LayerImageController::SetImageSetting(bool antialias, int filter, int kernelSize) {
    antialias_ = antialias;
    filter_ = filter;
    kernelSize_ = kernelSize;
}

void LayerImageController::ReleaseLayersOnceDrawn(QList<SvgLayer>* layers) {
    if (layers == nullptr || layers != layers_) {
        releasing_ = nullptr;
        return;
    }
    // Unshared now, so that the draws' writes to their own layers never
    // make the list copy itself under another thread.
    layers->detach();
    releasing_ = layers;
}

int LayerImageController::GetLayerCount() const {
    return layers_ != nullptr ? layers_->size() : imageFiles_.size();
}

void LayerImageController::Draw(int layer, QImage& image, DrawnRows* rows) const {
    if (rows != nullptr && !rows->written.empty()) {
        // Written only where needed: image files, the slow half turn and a
        // mismatched flag list take the whole image.
        const bool rowsTurnInPlace = (image.depth() == 32 || image.depth() == 8) &&
                                     image.bytesPerLine() == image.width() * (image.depth() / 8);
        if (!rows->known || int(rows->written.size()) != image.height() || layers_ == nullptr ||
            (rotate180_ && !rowsTurnInPlace))
            rows->known = false;
    }
    ClearToWhite(image, rows);
    if (rows != nullptr) {
        rows->known = true;
        rows->first = 0;
        rows->last = -1;
    }
    if (layer < 0 || layer >= GetLayerCount()) {
        qCritical() << "layer Id out of range";
        return;
    }
    if (layers_ == nullptr) {
        if (rows != nullptr) rows->known = false;
        DrawImage(imageFiles_.at(layer), image);
        return;
    }
    // A copy of the layer's outlines (the parser's own stay in millimetres),
    // the outlines themselves when they go once drawn, or those read again
    // from the layer files.
    QList<SvgPolygon> polygons;
    QVector<int> starts;
    if (outlines_ != nullptr) {
        outlines_->OutlinesOf(layer, polygons, starts);
    } else if (releasing_ != nullptr) {
        SvgLayer& source = (*releasing_)[layer];
        polygons = std::exchange(source.polygons, {});
        starts = std::exchange(source.modelStarts, {});
    } else {
        polygons = layers_->at(layer).polygons;
        starts = layers_->at(layer).modelStarts;
    }
    if (convertor_ != nullptr) convertor_->Convert(polygons);
    // Each model's pixels first: an image written only where needed gets
    // white in the rows the models, the filter and the turn will touch.
    starts.append(int(polygons.size()));
    QVector<QRect> areas;
    areas.reserve(starts.size());
    {
        const QRectF frame(image.rect());
        int begin = 0;
        for (const int end : std::as_const(starts)) {
            areas.append(PixelArea(polygons, begin, end, frame));
            begin = std::max(begin, end);
        }
    }
    if (rows != nullptr && !rows->written.empty()) WriteNeededRows(image, areas, *rows);
    {
        // Every pixel is opaque, where straight and premultiplied ARGB are
        // the same bytes: painting through a premultiplied view of the
        // buffer spares the raster engine its conversions per span. A grey
        // image is painted as it is: black, white and their blends keep the
        // three channels equal, so its byte is the blue byte of the 32-bit
        // image.
        QImage view = image.format() == QImage::Format_ARGB32
                          ? QImage(image.bits(), image.width(), image.height(),
                                   image.bytesPerLine(), QImage::Format_ARGB32_Premultiplied)
                          : QImage(image.bits(), image.width(), image.height(),
                                   image.bytesPerLine(), image.format());
        QPainter painter(&view);
        if (antialias_) painter.setRenderHint(QPainter::Antialiasing);
        // The light is the union of the models: a model whose pixels may
        // meet another's is drawn on its own and laid over the image with
        // the darker of the two pixels, so its holes clear only its own
        // solid parts. Models apart from the ones drawn before go straight
        // onto the image.
        QVector<QRect> drawn;
        int begin = 0;
        for (int k = 0; k < starts.size(); ++k) {
            const int end = starts[k];
            const QRect& area = areas[k];
            if (!area.isEmpty()) {
                const bool meets = std::any_of(drawn.cbegin(), drawn.cend(),
                                               [&](const QRect& r) { return r.intersects(area); });
                if (!meets) {
                    PaintModel(painter, polygons, begin, end);
                } else {
                    QImage part(area.size(), QImage::Format_ARGB32_Premultiplied);
                    part.fill(0xFFFFFFFFu);
                    {
                        QPainter partPainter(&part);
                        if (antialias_) partPainter.setRenderHint(QPainter::Antialiasing);
                        partPainter.translate(-area.topLeft());
                        PaintModel(partPainter, polygons, begin, end);
                    }
                    painter.setCompositionMode(QPainter::CompositionMode_Darken);
                    painter.drawImage(area.topLeft(), part);
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                }
                drawn.append(area);
            }
            begin = std::max(begin, end);
        }
        if (rows != nullptr) {
            for (const QRect& r : std::as_const(drawn)) {
                rows->first = rows->first <= rows->last ? std::min(rows->first, r.top()) : r.top();
                rows->last = std::max(rows->last, r.bottom());
            }
        }
    }
    if (filter_ != FILTER_NONE) ApplyFilter(image, rows);
    if (rotate180_) TurnHalfway(image, rows);
}

void LayerImageController::WriteNeededRows(QImage& image, const QVector<QRect>& areas,
                                           DrawnRows& rows) const {
    int top = image.height(), bottom = -1;
    for (const QRect& r : areas) {
        if (r.isEmpty()) continue;
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    if (top > bottom) return;
    // The filter reads and writes the drawn rows and twice its reach around
    // them, and leaves its reach around them to the half turn, which swaps
    // them with their mirror rows.
    const int reach = filter_ != FILTER_NONE ? std::max(kernelSize_ / 2, 0) : 0;
    WriteWhite(image, rows, top - 2 * reach, bottom + 2 * reach);
    if (rotate180_) {
        const int last = image.height() - 1;
        WriteWhite(image, rows, last - std::min(bottom + reach, last),
                   last - std::max(top - reach, 0));
    }
}

void LayerImageController::DrawImage(const QString& path, QImage& image) const {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        qCritical() << "Image cannot be read.";
        return;
    }
    const QImage read = reader.read();
    if (read.isNull()) return;
    if (read.size() != image.size()) {
        qCritical().noquote()
            << QStringLiteral("Image size error: %1,%2").arg(read.width()).arg(read.height());
        return;
    }
    if (image.format() == QImage::Format_Grayscale8) {
        // The blue bytes of the 32-bit image the file would give.
        QImage full(image.size(), QImage::Format_ARGB32);
        full.fill(0xFFFFFFFFu);
        QPainter(&full).drawImage(0, 0, read);
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(full.constScanLine(y));
            uchar* out = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) out[x] = uchar(qBlue(in[x]));
        }
        return;
    }
    QPainter painter(&image);
    painter.drawImage(0, 0, read);
}

void LayerImageController::ApplyFilter(QImage& image, DrawnRows* rows) const {
    if (image.isNull() || (image.depth() != 32 && image.format() != QImage::Format_Grayscale8))
        return;
    // Each channel is filtered on its own: a grey image gives the same bytes
    // as any channel of the 32-bit one.
    cv::Mat whole(image.height(), image.width(), image.depth() == 32 ? CV_8UC4 : CV_8UC1,
                  image.bits(), std::size_t(image.bytesPerLine()));
    cv::Mat pixels = whole;
    if (rows != nullptr && rows->known) {
        // White filters to white: only the drawn rows, widened by the
        // kernel's reach, can change, and they read no farther than that
        // again, so the band's own border (isolated: the Gaussian's exact
        // integer path is taken only so) holds only white beyond it.
        if (rows->first > rows->last) return;
        const int reach = std::max(kernelSize_ / 2, 0);
        const int first = std::max(rows->first - 2 * reach, 0);
        const int last = std::min(rows->last + 2 * reach, image.height() - 1);
        pixels = whole.rowRange(first, last + 1);
        rows->first = std::max(rows->first - reach, 0);
        rows->last = std::min(rows->last + reach, image.height() - 1);
    }
    const cv::Size kernel(kernelSize_, kernelSize_);
    const int border = cv::BORDER_REFLECT_101 | cv::BORDER_ISOLATED;
    switch (filter_) {
        case FILTER_BLUR:
            cv::blur(pixels, pixels, kernel, cv::Point(-1, -1), border);
            break;
        case FILTER_GAUSSIAN_BLUR:
            cv::GaussianBlur(pixels, pixels, kernel, 0, 0, border);
            break;
        case FILTER_MEDIAN_BLUR:
            cv::medianBlur(pixels, pixels, kernelSize_);
            break;
        default:
            break;
    }
}
