// Drawing one layer image: a 60 mm disc of 4,000 points with a hole on the
// Arvo120 vR (1920 x 1080, antialiased, turned) and on a 3024 x 3024
// printer, without and with the box blur of smooth mode.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Jovvxn/LayerImageController.h"
#include "Jovvxn/PolygonsToPixelConvertor.h"

namespace {

// The points go once round without repeating the first; at i = 1000 the angle is a quarter turn,
// which gives (cx, cy + r) up to rounding.
SvgPolygon Disc(double cx, double cy, double r, const char* fill) {
    SvgPolygon disc{{}, QString::fromLatin1(fill)};
    for (int i = 0; i < 4000; ++i) {
        const double a = i * 2 * M_PI / 4000;
        disc.points.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return disc;
}

void BM_DrawLayer(benchmark::State& state) {
    const bool large = state.range(0) != 0;
    const int filter = int(state.range(1));
    const QSize image = large ? QSize(3024, 3024) : QSize(1920, 1080);
    const QSizeF area = large ? QSizeF(128, 128) : QSizeF(115.2, 64.8);
    const double radius = 30;
    const double cx = area.width() / 2, cy = area.height() / 2;
    SvgLayer layer;
    // The hole is a second polygon, filled black and listed after the white one, with a third of
    // the radius: 10 mm in 30.
    layer.polygons = {Disc(cx, cy, radius, "white"), Disc(cx, cy, radius / 3, "black")};
    const QList<SvgLayer> layers = {layer};
    // The bounds of the outer disc. On the 115.2 x 64.8 area they run from (27.6, 2.4) to (87.6,
    // 62.4).
    const double origin[2] = {cx - radius, cy - radius}, max[2] = {cx + radius, cy + radius};
    const double offset[2] = {0, 0};
    PolygonsToPixelConvertor convertor(area, image, origin, max, QSizeF(1, 1), QSizeF(1, 1), 1,
                                       offset);
    convertor.SetScaleCompensation(1, 1);
    // The controller gets pointers, so layers and convertor are declared before it and outlive it.
    LayerImageController controller(&layers, &convertor);
    controller.SetImageSetting(true, filter, 3);
    // Allocated once outside the loop, so an iteration times the drawing alone.
    QImage buffer(image, QImage::Format_ARGB32);
    for (auto _ : state) {
        controller.Draw(0, buffer);
        benchmark::DoNotOptimize(buffer.constBits());
    }
}

}  // namespace

BENCHMARK(BM_DrawLayer)
    ->ArgNames({"3024px", "blur"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
