// Layer images: the millimetre-to-pixel mapping with its scale limits, and
// tiny golden images of a square with a hole (laser and projector forms,
// the 180-degree turn, the blur).
#include "Jovvxn/LayerImageController.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>

#include "Jovvxn/PolygonsToPixelConvertor.h"
#include "Jovvxn/VexanFileWrapper.h"

namespace {

QStringList g_messages;
void Capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_messages << text;
}

/// '#' exposed (black), '.' not exposed (white), '+' grey; one text a row.
QString Picture(const QImage& image) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const int blue = qBlue(image.pixel(x, y));
            row += blue == 0 ? '#' : blue == 255 ? '.' : '+';
        }
        rows << row;
    }
    return rows.join('\n');
}

QString Rows(int count, const char* row) {
    QStringList rows;
    for (int i = 0; i < count; ++i) rows << QString::fromLatin1(row);
    return rows.join('\n');
}

QString Lines(std::initializer_list<const char*> rows) {
    QStringList lines;
    for (const char* row : rows) lines << QString::fromLatin1(row);
    return lines.join('\n');
}

SvgPolygon Polygon(std::initializer_list<QPointF> points, const char* fill) {
    return SvgPolygon{QVector<QPointF>(points), QString::fromLatin1(fill)};
}

/// One layer: a 5 x 4 mm square at (1, 1) with a 3 x 2 mm hole.
QList<SvgLayer> SquareWithHole() {
    SvgLayer layer;
    layer.polygons = {Polygon({{1, 1}, {6, 1}, {6, 5}, {1, 5}}, "white"),
                      Polygon({{2, 2}, {5, 2}, {5, 4}, {2, 4}}, "black")};
    return {layer};
}

/// 1 pixel per mm on a 10 x 8 mm area; the models' box is the square's.
template <class Convertor>
Convertor OnePixelPerMm() {
    const double origin[2] = {1, 1}, max[2] = {6, 5}, offset[2] = {0, 0};
    return Convertor(QSizeF(10, 8), QSize(10, 8), origin, max, QSizeF(1, 1), QSizeF(1, 1), 1,
                     offset);
}

QString DrawOnce(PolygonsToPixelConvertor& convertor, bool rotate, int filter = 0) {
    const QList<SvgLayer> layers = SquareWithHole();
    convertor.SetScaleCompensation(1, 1);
    LayerImageController controller(&layers, &convertor);
    controller.SetImageSetting(false, filter, 3);
    controller.SetRotate(rotate);
    QImage image(10, 8, QImage::Format_ARGB32);
    controller.Draw(0, image);
    return Picture(image);
}

}  // namespace

TEST(LayerImageController, GoldenImagesOfASquareWithAHole) {
    // The laser form keeps the plate's orientation; every outline, the
    // hole's too, is stroked black.
    auto laser = OnePixelPerMm<PolygonsToPixelConvertor_LSU>();
    EXPECT_EQ(DrawOnce(laser, false).toStdString(), Lines({"######....",  //
                                                           "######....",  //
                                                           "##..##....",  //
                                                           "######....",  //
                                                           "######....",  //
                                                           "..........",  //
                                                           "..........",  //
                                                           ".........."})
                                                        .toStdString());
    // The projector form mirrors X ...
    auto projector = OnePixelPerMm<PolygonsToPixelConvertor>();
    const QString mirrored = DrawOnce(projector, false);
    EXPECT_EQ(mirrored.toStdString(), Lines({"...######.",  //
                                             "...######.",  //
                                             "...##..##.",  //
                                             "...######.",  //
                                             "...######.",  //
                                             "..........",  //
                                             "..........",  //
                                             ".........."})
                                          .toStdString());
    // ... and the turn makes the two a mirrored Y.
    auto turned = OnePixelPerMm<PolygonsToPixelConvertor>();
    QString expected = mirrored;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(DrawOnce(turned, true).toStdString(), expected.toStdString());
}

TEST(LayerImageController, AntialiasedEdgesAreThoseOfTheStraightImage) {
    // Draw paints through a premultiplied view of the buffer; on opaque
    // pixels that must give the bytes a painter on the image itself gives.
    SvgLayer layer;
    SvgPolygon circle{{}, QStringLiteral("white")};
    for (int i = 0; i < 200; ++i)
        circle.points.append(
            QPointF(20 + 15 * std::cos(i * 0.0314159), 16 + 11 * std::sin(i * 0.0314159)));
    SvgPolygon hole{{{14, 12}, {26, 13}, {22, 20}}, QStringLiteral("black")};
    layer.polygons = {circle, hole};
    const QList<SvgLayer> layers = {layer};
    LayerImageController controller(&layers, nullptr);
    controller.SetImageSetting(true, FILTER_NONE, 3);
    controller.SetRotate(false);
    QImage drawn(40, 32, QImage::Format_ARGB32);
    controller.Draw(0, drawn);

    QImage expected(40, 32, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QBrush(Qt::black));
    painter.drawPolygon(QPolygonF(circle.points), Qt::OddEvenFill);
    painter.setBrush(QBrush(Qt::white));
    painter.drawPolygon(QPolygonF(hole.points), Qt::OddEvenFill);
    painter.end();
    EXPECT_TRUE(Picture(drawn).contains('+'));
    EXPECT_EQ(drawn, expected);
}

TEST(LayerImageController, OverlappingModelsLightTheirUnionInAnyOrder) {
    // Two tubes, each an outline with a hole; the second's solid wall
    // crosses the first's hole. Each model drawn alone is the old single
    // model path; the layer of both must be their union, pixel for pixel.
    const auto tube = [](double x, double y) {
        return QList<SvgPolygon>{
            Polygon({{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}}, "white"),
            Polygon({{x + 5, y + 5}, {x + 15, y + 5}, {x + 15, y + 15}, {x + 5, y + 15}}, "black")};
    };
    const auto draw = [](const QList<QList<SvgPolygon>>& models, bool antialias) {
        SvgLayer layer;
        for (const QList<SvgPolygon>& m : models) {
            if (!layer.polygons.isEmpty()) layer.modelStarts.append(int(layer.polygons.size()));
            layer.polygons.append(m);
        }
        const QList<SvgLayer> layers = {layer};
        LayerImageController controller(&layers, nullptr);
        controller.SetImageSetting(antialias, FILTER_NONE, 3);
        controller.SetRotate(false);
        QImage image(48, 40, QImage::Format_ARGB32);
        controller.Draw(0, image);
        return image;
    };
    struct Case {
        const char* name;
        double bx, by;  // the second tube's corner
    };
    for (const Case& c : {Case{"wall across the hole", 12, 4}, Case{"corner in the hole", 8, 8},
                          Case{"apart", 26, 18}}) {
        for (const bool antialias : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (antialias ? ", antialiased" : ""));
            const QImage a = draw({tube(2, 2)}, antialias);
            const QImage b = draw({tube(c.bx, c.by)}, antialias);
            QImage expected = a;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    expected.setPixel(x, y,
                                      qRgb(std::min(qRed(a.pixel(x, y)), qRed(b.pixel(x, y))),
                                           std::min(qGreen(a.pixel(x, y)), qGreen(b.pixel(x, y))),
                                           std::min(qBlue(a.pixel(x, y)), qBlue(b.pixel(x, y)))));
            EXPECT_EQ(draw({tube(2, 2), tube(c.bx, c.by)}, antialias), expected);
            EXPECT_EQ(draw({tube(c.bx, c.by), tube(2, 2)}, antialias), expected);
        }
    }
    // The first tube's hole holds the second's wall: exposed there.
    const QImage both = draw({tube(2, 2), tube(12, 4)}, false);
    EXPECT_EQ(qBlue(both.pixel(14, 12)), 0);
    // Where both are hollow, nothing is exposed.
    EXPECT_EQ(qBlue(draw({tube(2, 2), tube(8, 8)}, false).pixel(15, 15)), 255);
}

TEST(LayerImageController, BlurFiltersInPlace) {
    auto laser = OnePixelPerMm<PolygonsToPixelConvertor_LSU>();
    const QString blurred = DrawOnce(laser, false, FILTER_BLUR);
    EXPECT_TRUE(blurred.contains('+'));
    EXPECT_TRUE(blurred.endsWith(QStringLiteral("\n..........")));

    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixel(2, 2, qRgb(0, 0, 0));
    const uchar* bits = image.constBits();
    LayerImageController controller(nullptr, nullptr);
    controller.SetImageSetting(false, FILTER_BLUR, 3);
    controller.ApplyFilter(image);
    EXPECT_EQ(image.constBits(), bits);
    // A box of 3 x 3 spreads the black pixel over its neighbours.
    EXPECT_EQ(qBlue(image.pixel(2, 2)), qBlue(image.pixel(1, 1)));
    EXPECT_EQ(qBlue(image.pixel(1, 1)), 227);
    EXPECT_EQ(qBlue(image.pixel(4, 4)), 255);
}

TEST(LayerImageController, GreyImagesHoldTheBlueBytesOfThe32BitImage) {
    // An antialiased disc with a hole, crossed by a second model's wall, in
    // every filter, turned and not, in widths with and without row padding;
    // and a coloured image file.
    SvgLayer layer;
    SvgPolygon circle{{}, QStringLiteral("white")};
    for (int i = 0; i < 200; ++i)
        circle.points.append(
            QPointF(20 + 15 * std::cos(i * 0.0314159), 16 + 11 * std::sin(i * 0.0314159)));
    layer.polygons = {circle, Polygon({{14, 12}, {26, 13}, {22, 20}}, "black")};
    layer.modelStarts = {2};
    layer.polygons.append(Polygon({{17.5, 3.3}, {24.2, 3.3}, {24.2, 30}, {17.5, 30}}, "white"));
    layer.polygons.append(Polygon({{19, 8}, {22, 8}, {22, 25}, {19, 25}}, "black"));
    const QList<SvgLayer> layers = {layer};
    const auto same = [](const QImage& grey, const QImage& full) {
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (grey.constScanLine(y)[x] != qBlue(full.pixel(x, y))) return false;
        return true;
    };
    for (const int width : {44, 41}) {
        for (const int filter :
             {FILTER_NONE, FILTER_BLUR, FILTER_GAUSSIAN_BLUR, FILTER_MEDIAN_BLUR})
            for (const bool antialias : {false, true})
                for (const bool rotate : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << width << " " << filter << " " << antialias << " " << rotate);
                    LayerImageController controller(&layers, nullptr);
                    controller.SetImageSetting(antialias, filter, 3);
                    controller.SetRotate(rotate);
                    QImage full(width, 32, QImage::Format_ARGB32);
                    QImage grey(width, 32, QImage::Format_Grayscale8);
                    controller.Draw(0, full);
                    controller.Draw(0, grey);
                    EXPECT_TRUE(Picture(full).contains('#'));
                    // A median of black and white is black or white.
                    EXPECT_EQ(antialias || filter == FILTER_BLUR || filter == FILTER_GAUSSIAN_BLUR,
                              Picture(full).contains('+'));
                    EXPECT_TRUE(same(grey, full));
                }
    }
    QTemporaryDir dir;
    QImage coloured(12, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) coloured.setPixel(x, y, qRgba(x * 20, y * 30, x * y * 3, 200));
    ASSERT_TRUE(coloured.save(dir.filePath("coloured.png")));
    LayerImageController files(nullptr, nullptr);
    files.SetImageFiles({dir.filePath("coloured.png")});
    QImage full(12, 8, QImage::Format_ARGB32), grey(12, 8, QImage::Format_Grayscale8);
    files.Draw(0, full);
    files.Draw(0, grey);
    EXPECT_TRUE(same(grey, full));
}

TEST(LayerImageController, AReusedImageClearsOnlyTheRowsDrawnBeforeAndKeepsNothingOfThem) {
    // A big disc with a second model's wall, a small square near one edge,
    // an empty layer and a square near the other edge, drawn in turn into
    // one image that clears only the rows the draw before left: each image
    // is the one a fresh image gives, and no pixel outside the rows given
    // back is other than white. An image written only where the draws need
    // it (its other bytes a poison value standing for untouched memory)
    // gives the same pixels in every row it has written, which hold all the
    // drawn rows, and leaves the others untouched.
    SvgLayer disc;
    SvgPolygon circle{{}, QStringLiteral("white")};
    for (int i = 0; i < 200; ++i)
        circle.points.append(
            QPointF(20 + 18 * std::cos(i * 0.0314159), 20 + 17 * std::sin(i * 0.0314159)));
    disc.polygons = {circle, Polygon({{14, 12}, {26, 13}, {22, 20}}, "black")};
    disc.modelStarts = {2};
    disc.polygons.append(Polygon({{17.5, 1.3}, {24.2, 1.3}, {24.2, 39}, {17.5, 39}}, "white"));
    SvgLayer top, empty, bottom;
    top.polygons = {Polygon({{5.5, 2.5}, {12.2, 2.5}, {12.2, 7.7}, {5.5, 7.7}}, "white")};
    bottom.polygons = {Polygon({{30.5, 33.2}, {36, 33.2}, {36, 36.6}, {30.5, 36.6}}, "white")};
    const QList<SvgLayer> layers = {disc, top, empty, bottom};
    const int order[] = {1, 2, 3, 0, 1, 2, 3, 0, 3, 1, 0, 2, 0};
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_Grayscale8})
        for (const int filter :
             {FILTER_NONE, FILTER_BLUR, FILTER_GAUSSIAN_BLUR, FILTER_MEDIAN_BLUR})
            for (const int kernel : {3, 5})
                for (const bool antialias : {false, true})
                    for (const bool rotate : {false, true})
                        for (const bool partly : {false, true}) {
                            SCOPED_TRACE(::testing::Message()
                                         << format << " " << filter << " " << kernel << " "
                                         << antialias << " " << rotate << " " << partly);
                            LayerImageController controller(&layers, nullptr);
                            controller.SetImageSetting(antialias, filter, kernel);
                            controller.SetRotate(rotate);
                            QImage reused(44, 42, format);
                            constexpr uchar kUntouched = 0x5A;
                            reused.fill(format == QImage::Format_ARGB32 ? 0x5A5A5A5Au
                                                                        : uint(kUntouched));
                            DrawnRows rows = partly ? DrawnRows::Unwritten(42) : DrawnRows();
                            bool leftUntouched = false;
                            for (const int layer : order) {
                                controller.Draw(layer, reused, &rows);
                                QImage fresh(44, 42, format);
                                controller.Draw(layer, fresh);
                                ASSERT_TRUE(rows.known);
                                ASSERT_EQ(partly, !rows.written.empty());
                                const std::size_t lineBytes =
                                    std::size_t(fresh.width()) * std::size_t(fresh.depth() / 8);
                                for (int y = 0; y < fresh.height(); ++y) {
                                    const bool drawn = y >= rows.first && y <= rows.last;
                                    if (partly && !rows.written[std::size_t(y)]) {
                                        ASSERT_FALSE(drawn) << "layer " << layer << " row " << y;
                                        leftUntouched = true;
                                        for (std::size_t b = 0; b < lineBytes; ++b) {
                                            ASSERT_EQ(kUntouched, reused.constScanLine(y)[b])
                                                << "layer " << layer << " row " << y;
                                        }
                                        continue;
                                    }
                                    ASSERT_EQ(0, std::memcmp(reused.constScanLine(y),
                                                             fresh.constScanLine(y), lineBytes))
                                        << "layer " << layer << " row " << y;
                                    if (drawn) continue;
                                    for (std::size_t b = 0; b < lineBytes; ++b) {
                                        ASSERT_EQ(0xFF, fresh.constScanLine(y)[b])
                                            << "layer " << layer << " row " << y;
                                    }
                                }
                                if (layer == 2) {
                                    EXPECT_GT(rows.first, rows.last);
                                }
                            }
                            // The small squares drawn first leave rows no draw reached.
                            EXPECT_EQ(partly, leftUntouched);
                        }
}

TEST(LayerImageController, LayersOutsideTheListAndImageFiles) {
    const QList<SvgLayer> layers = SquareWithHole();
    auto laser = OnePixelPerMm<PolygonsToPixelConvertor_LSU>();
    LayerImageController controller(&layers, &laser);
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(Qt::black);
    g_messages.clear();
    const QtMessageHandler old = qInstallMessageHandler(Capture);
    controller.Draw(1, image);
    EXPECT_EQ(Picture(image), Rows(8, ".........."));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("layer Id out of range")));

    // Image files of the printer's size are copied, others refused.
    QTemporaryDir dir;
    QImage right(10, 8, QImage::Format_ARGB32);
    right.fill(Qt::black);
    QImage wrong(3, 2, QImage::Format_ARGB32);
    wrong.fill(Qt::black);
    ASSERT_TRUE(right.save(dir.filePath("right.png")));
    ASSERT_TRUE(wrong.save(dir.filePath("wrong.png")));
    LayerImageController files(nullptr, nullptr);
    files.SetImageFiles(
        {dir.filePath("right.png"), dir.filePath("wrong.png"), dir.filePath("missing.png")});
    EXPECT_EQ(files.GetLayerCount(), 3);
    files.Draw(0, image);
    EXPECT_EQ(Picture(image), Rows(8, "##########"));
    g_messages.clear();
    files.Draw(1, image);
    EXPECT_EQ(Picture(image), Rows(8, ".........."));
    files.Draw(2, image);
    qInstallMessageHandler(old);
    EXPECT_EQ(g_messages, QStringList({QStringLiteral("Image size error: 3,2"),
                                       QStringLiteral("Image cannot be read.")}));
}

TEST(PolygonsToPixelConvertor, ScaleIsLimitedToTheArea) {
    struct Case {
        double originX, maxX;
        double request;
        double expected;
    };
    // On a 128 mm area: a 100 mm box at 10 mm scales up to 1.2; one at -5 mm
    // is cut to 0.9, on both axes; a flat box sets no limit.
    const Case cases[] = {
        {10, 110, 2.0, 1.2}, {10, 110, 1.1, 1.1}, {-5, 95, 1.0, 0.9}, {10, 10, 1.0, 1.0}};
    for (const Case& c : cases) {
        const double origin[2] = {c.originX, 10}, max[2] = {c.maxX, 110}, offset[2] = {0, 0};
        PolygonsToPixelConvertor convertor(QSizeF(128, 128), QSize(3024, 3024), origin, max,
                                           QSizeF(1, 1), QSizeF(1, 1), 1, offset);
        convertor.SetScaleCompensation(c.request, c.request);
        EXPECT_DOUBLE_EQ(convertor.ScaleX(), c.expected) << c.originX;
        EXPECT_DOUBLE_EQ(convertor.ScaleY(), c.expected) << c.originX;
    }
    // A box of no extent on both axes: the requested scale, no NaN.
    const double point[2] = {20, 20}, offset[2] = {0, 0};
    PolygonsToPixelConvertor flat(QSizeF(128, 128), QSize(3024, 3024), point, point, QSizeF(1, 1),
                                  QSizeF(1, 1), 1, offset);
    flat.SetScaleCompensation(1.01, 1.01);
    EXPECT_DOUBLE_EQ(flat.ScaleX(), 1.01);
    QList<SvgPolygon> polygons = {Polygon({{20, 20}}, "white")};
    flat.Convert(polygons);
    EXPECT_TRUE(std::isfinite(polygons[0].points[0].x()));
    EXPECT_TRUE(std::isfinite(polygons[0].points[0].y()));
}

TEST(PolygonsToPixelConvertor, PercentAndPixelsOfTheArvo120) {
    // The job's own convertor of the Arvo120 vR (printer type 5).
    const double origin[2] = {0, 0}, max[2] = {50, 30};
    const double offset[2] = {(115.2f - 114.0f) / 2.0, (64.8f - 64.0f) / 2.0};
    const std::unique_ptr<PolygonsToPixelConvertor> convertor =
        VexanFileWrapper::CreatePixelConvertor(5, 0, origin, max, QSizeF(1.001, 0.998),
                                               QSizeF(0.999, 1.003));
    convertor->SetScaleCompensation(1, 1);
    EXPECT_DOUBLE_EQ(convertor->PixelsPerMmX(), 1920 / double(115.2f));
    // At scale 1 the plate's x = 0 lands at W - 1 - offset.x px/mm.
    QList<SvgPolygon> polygons = {Polygon({{0, 0}, {-200, 0}}, "white")};
    const std::unique_ptr<PolygonsToPixelConvertor> plain =
        VexanFileWrapper::CreatePixelConvertor(5, 0, origin, max, QSizeF(1, 1), QSizeF(1, 1));
    plain->SetScaleCompensation(1, 1);
    plain->Convert(polygons);
    EXPECT_NEAR(polygons[0].points[0].x(), 1919 - offset[0] * plain->PixelsPerMmX(), 1e-9);
    // A point that maps beyond the left or top edge lands on column or row 0.
    PolygonsToPixelConvertor_LSU laser(QSizeF(128, 128), QSize(3024, 3024), origin, max,
                                       QSizeF(1, 1), QSizeF(1, 1), 1, offset);
    QList<SvgPolygon> outside = {Polygon({{-3, -3}}, "white")};
    laser.Convert(outside);
    EXPECT_EQ(outside[0].points[0], QPointF(0, 0));

    PolygonsToPixelConvertor user(QSizeF(128, 128), QSize(3024, 3024), origin, max,
                                  QSizeF(1.001, 0.998), QSizeF(0.999, 1.003), 1, offset);
    user.SetScaleCompensation(1.002, 1.002);
    EXPECT_NEAR(user.GetScalePercentX(), 0.2, 1e-9);
    EXPECT_NEAR(user.GetScalePercentY(), 0.2, 1e-9);
}

TEST(PolygonsToPixelConvertor, DoubledRowsOfTheLaserPrinters) {
    const double origin[2] = {0, 0}, max[2] = {10, 10}, offset[2] = {0, 0};
    PolygonsToPixelConvertor_LSU arvo150(QSizeF(150, 150), QSize(3552, 7104), origin, max,
                                         QSizeF(1, 1), QSizeF(1, 1), 2, offset);
    EXPECT_DOUBLE_EQ(arvo150.PixelsPerMmX(), 23.68);
    EXPECT_DOUBLE_EQ(arvo150.PixelsPerMmY(), 23.68);
    QList<SvgPolygon> polygons = {Polygon({{1, 1}}, "white")};
    arvo150.SetScaleCompensation(1, 1);
    arvo150.Convert(polygons);
    EXPECT_DOUBLE_EQ(polygons[0].points[0].x(), 23.68 - 1);
    EXPECT_DOUBLE_EQ(polygons[0].points[0].y(), 47.36 - 1);
}
