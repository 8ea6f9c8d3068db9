#include "Jovvxn/LayerImageController.h"

#include <QDebug>
#include <QImageReader>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "Jovvxn/PolygonsToPixelConvertor.h"

namespace {

/// Turns the image by 180 degrees in its own buffer: the pixel order
/// reversed, which is the exact turn, without a second image per layer.
void TurnHalfway(QImage& image) {
    if (image.depth() == 32 && image.bytesPerLine() == image.width() * 4) {
        auto* pixels = reinterpret_cast<quint32*>(image.bits());
        std::reverse(pixels, pixels + std::size_t(image.width()) * std::size_t(image.height()));
        return;
    }
    const QImage turned = image.transformed(QTransform().rotate(180), Qt::FastTransformation);
    QPainter painter(&image);
    painter.drawImage(0, 0, turned);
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

void LayerImageController::Draw(int layer, QImage& image) const {
    // Opaque white as its pixel value: QImage::fill(Qt::white) takes a
    // slow colour path on straight ARGB, tens of milliseconds a 3024 image.
    image.fill(0xFFFFFFFFu);
    if (layer < 0 || layer >= GetLayerCount()) {
        qCritical() << "layer Id out of range";
        return;
    }
    if (layers_ == nullptr) {
        DrawImage(imageFiles_.at(layer), image);
        return;
    }
    // A copy of the layer's outlines (the parser's own stay in millimetres),
    // or the outlines themselves when they go once drawn.
    QList<SvgPolygon> polygons = releasing_ != nullptr
                                     ? std::exchange((*releasing_)[layer].polygons, {})
                                     : layers_->at(layer).polygons;
    if (convertor_ != nullptr) convertor_->Convert(polygons);
    {
        // Every pixel is opaque, where straight and premultiplied ARGB are
        // the same bytes: painting through a premultiplied view of the
        // buffer spares the raster engine its conversions per span.
        QImage view(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                    QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        if (antialias_) painter.setRenderHint(QPainter::Antialiasing);
        const QBrush solid(Qt::black, Qt::SolidPattern);
        const QBrush hole(Qt::white, Qt::SolidPattern);
        for (const SvgPolygon& polygon : polygons) {
            painter.setBrush(polygon.fill == QLatin1String("white") ? solid : hole);
            painter.drawPolygon(polygon.points.constData(), int(polygon.points.size()),
                                Qt::OddEvenFill);
        }
    }
    if (filter_ != FILTER_NONE) ApplyFilter(image);
    if (rotate180_) TurnHalfway(image);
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
    QPainter painter(&image);
    painter.drawImage(0, 0, read);
}

void LayerImageController::ApplyFilter(QImage& image) const {
    if (image.isNull() || image.depth() != 32) return;
    cv::Mat pixels(image.height(), image.width(), CV_8UC4, image.bits(),
                   std::size_t(image.bytesPerLine()));
    const cv::Size kernel(kernelSize_, kernelSize_);
    switch (filter_) {
        case FILTER_BLUR:
            cv::blur(pixels, pixels, kernel, cv::Point(-1, -1), cv::BORDER_REFLECT_101);
            break;
        case FILTER_GAUSSIAN_BLUR:
            cv::GaussianBlur(pixels, pixels, kernel, 0, 0, cv::BORDER_REFLECT_101);
            break;
        case FILTER_MEDIAN_BLUR:
            cv::medianBlur(pixels, pixels, kernelSize_);
            break;
        default:
            break;
    }
}
