#include "Jovvxn/SvgFileParser.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "Jovvxn/AxisRange.h"

namespace {

struct LayerSpec {
    double z;
    QString polygons;  // child elements
    float total = 0, largest = 0;
    int fp = 0;
};

QString WriteSvg(const QTemporaryDir& dir, const QString& name, const QList<LayerSpec>& layers) {
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">");
    for (int i = 0; i < layers.size(); ++i) {
        const LayerSpec& l = layers[i];
        text +=
            QStringLiteral(
                "<g id=\"layer%1\" z=\"%2\" FP=\"%3\" TotalArea=\"%4\" LargestArea=\"%5\">%6</g>")
                .arg(i)
                .arg(l.z, 0, 'f', 6)
                .arg(l.fp)
                .arg(double(l.total))
                .arg(double(l.largest))
                .arg(l.polygons);
    }
    text += QStringLiteral("</svg>");
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

QList<LayerSpec> Stack(int count, const QString& polygon, float area) {
    QList<LayerSpec> layers;
    for (int i = 0; i < count; ++i) layers.append({0.05 * (i + 1), polygon, area, area, 1});
    return layers;
}

// An outline of count points, about 16 bytes each.
QString LongOutline(int count) {
    QString points;
    for (int i = 0; i < count; ++i) points += QStringLiteral("%1.25,%2.5 ").arg(i % 97).arg(i);
    return QStringLiteral("<polygon points=\"%1\" style=\"fill: white\"/>").arg(points.trimmed());
}

const QString kSquare =
    QStringLiteral("<polygon points=\"0,0 10,0 10,10 0,10\" style=\"fill: white\"/>");

// The same layers, attributes and outlines (exactly the same numbers, not
// only nearly), whether kept or read again from the files.
void ExpectSameLayers(const SvgFileParser& one, const SvgFileParser& other) {
    ASSERT_EQ(one.GetLayerCount(), other.GetLayerCount());
    EXPECT_EQ(one.HasOutlines(), other.HasOutlines());
    for (int i = 0; i < one.GetLayerCount(); ++i) {
        const SvgLayer &a = one.GetLayers()[i], &b = other.GetLayers()[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.peelClass, b.peelClass);
        EXPECT_EQ(a.totalArea, b.totalArea);
        EXPECT_EQ(a.largestArea, b.largestArea);
        QList<SvgPolygon> p, q;
        QVector<int> pStarts, qStarts;
        ASSERT_TRUE(one.OutlinesOf(i, p, pStarts));
        ASSERT_TRUE(other.OutlinesOf(i, q, qStarts));
        EXPECT_EQ(pStarts, qStarts);
        ASSERT_EQ(p.size(), q.size());
        for (int k = 0; k < p.size(); ++k) {
            EXPECT_EQ(p[k].fill, q[k].fill);
            ASSERT_EQ(p[k].points.size(), q[k].points.size());
            for (int m = 0; m < p[k].points.size(); ++m) {
                EXPECT_EQ(p[k].points[m].x(), q[k].points[m].x()) << m;
                EXPECT_EQ(p[k].points[m].y(), q[k].points[m].y()) << m;
            }
        }
    }
}

}  // namespace

TEST(SvgFileParser, MergesModelsByPositionWithOriginsAndAreas) {
    QTemporaryDir dir;
    const QString a = WriteSvg(dir, "model0.svg", Stack(300, kSquare, 100));
    const QString b = WriteSvg(dir, "model1.svg", Stack(250, kSquare, 40));
    SvgFileParser parser;
    parser.SetModelOrigins({QVector3D(1, 2, 0), QVector3D(50, 60, 3)});
    ASSERT_TRUE(parser.Parse({a, b}, false));
    ASSERT_EQ(parser.GetLayerCount(), 300);
    const SvgLayer& shared = parser.GetLayers()[249];
    ASSERT_EQ(shared.polygons.size(), 2);
    EXPECT_EQ(shared.polygons[0].points[2], QPointF(11, 12));  // first model first
    EXPECT_EQ(shared.polygons[1].points[2], QPointF(60, 70));
    EXPECT_FLOAT_EQ(parser.GetTotalArea(249), 140);
    EXPECT_FLOAT_EQ(parser.GetLargestArea(249), 100);
    // Where the second model's polygons begin, so that its holes stay its own.
    EXPECT_EQ(shared.modelStarts, QVector<int>({1}));
    EXPECT_EQ(parser.GetLayers()[250].polygons.size(), 1);
    EXPECT_TRUE(parser.GetLayers()[250].modelStarts.isEmpty());
    EXPECT_FLOAT_EQ(parser.GetTotalArea(299), 100);
    EXPECT_EQ(shared.id, QStringLiteral("249"));
    EXPECT_EQ(parser.GetPeelClass(0), 1);
    // Beyond the last layer: zero and empty.
    EXPECT_EQ(parser.GetPeelClass(300), 0);
    EXPECT_EQ(parser.GetTotalArea(300), 0.0f);

    // Left in the files, the merged layers read back the same.
    SvgFileParser inFiles;
    inFiles.SetModelOrigins({QVector3D(1, 2, 0), QVector3D(50, 60, 3)});
    inFiles.SetOutlinesLeftInFiles(true);
    ASSERT_TRUE(inFiles.Parse({a, b}, false));
    ASSERT_TRUE(inFiles.OutlinesInFiles());
    EXPECT_TRUE(inFiles.GetLayers()[249].polygons.isEmpty());
    ExpectSameLayers(parser, inFiles);
}

TEST(SvgFileParser, OutlinesLeftInAFileThatChangedAfterwardsAreRefused) {
    QTemporaryDir dir;
    const QString path = WriteSvg(dir, "model0.svg", Stack(3, kSquare, 100));
    SvgFileParser parser;
    parser.SetModelOrigins({QVector3D()});
    parser.SetOutlinesLeftInFiles(true);
    ASSERT_TRUE(parser.Parse({path}, false));
    QList<SvgPolygon> polygons;
    QVector<int> starts;
    ASSERT_TRUE(parser.OutlinesOf(2, polygons, starts));
    ASSERT_EQ(polygons.size(), 1);
    EXPECT_FALSE(parser.ReadFailed());
    // Shortened: the last layer is gone. Rewritten: its group moved.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 20));
    EXPECT_FALSE(parser.OutlinesOf(2, polygons, starts));
    EXPECT_TRUE(polygons.isEmpty());
    EXPECT_TRUE(parser.ReadFailed());
    ASSERT_TRUE(file.seek(0));
    file.write(QByteArray(file.size(), ' '));
    file.close();
    EXPECT_FALSE(parser.OutlinesOf(0, polygons, starts));
    // Read again whole, the file is what it now holds.
    EXPECT_FALSE(parser.Parse({path}, false));
    EXPECT_FALSE(parser.ReadFailed());
}

TEST(SvgFileParser, FillIdsAndPointsAreReadAsWritten) {
    QTemporaryDir dir;
    const QString polygons = QStringLiteral(
        "<polygon points=\"0,0 1,0 1,1\" style=\"fill: white\"/>"
        "<polygon points=\"0,0 1,0 1,1\" style=\"fill:white\"/>"
        "<polygon points=\"0,0 1,0 1,1\" style=\"fill: White\"/>"
        "<polygon points=\"0,0  x,1 5 1,2,3\"/>");
    const QString path = WriteSvg(dir, "m.svg", {{0.05, polygons}});
    SvgFileParser parser;
    parser.SetModelOrigins({QVector3D()});
    ASSERT_TRUE(parser.Parse({path}, false));
    const QList<SvgPolygon> out = parser.GetLayers()[0].polygons;
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0].fill, QStringLiteral("white"));
    EXPECT_EQ(out[1].fill, QStringLiteral("black"));
    EXPECT_EQ(out[2].fill, QStringLiteral("black"));
    EXPECT_EQ(out[3].fill, QStringLiteral("black"));
    // Empty and comma-less parts are no points; a non-number reads as 0.
    ASSERT_EQ(out[3].points.size(), 3);
    EXPECT_EQ(out[3].points[1], QPointF(0, 1));
    EXPECT_EQ(out[3].points[2], QPointF(1, 2));
    EXPECT_EQ(parser.GetLayers()[0].id, QStringLiteral("0"));
}

TEST(SvgFileParser, RefusesMissingMalformedAndOriginlessFiles) {
    QTemporaryDir dir;
    const QString good = WriteSvg(dir, "good.svg", Stack(3, kSquare, 1));
    const QString bad = dir.filePath("bad.svg");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg><g id=\"layer0\"><polygon points=\"0,0\"</svg>");
    file.close();
    SvgFileParser parser;
    parser.SetModelOrigins({QVector3D(), QVector3D()});
    EXPECT_FALSE(parser.Parse({good, bad}, false));
    EXPECT_EQ(parser.GetLayerCount(), 3);  // the first file's layers stay
    EXPECT_FALSE(parser.Parse({dir.filePath("none.svg")}, false));
    EXPECT_FALSE(parser.Parse({good, good, good}, false));  // only two origins
    EXPECT_FALSE(parser.Parse({dir.path()}, false));        // a folder
}

TEST(SvgFileParser, LowResolutionThinsLayersBelowTheLimit) {
    QTemporaryDir dir;
    // layer0 at 0.05 mm, then 0.15 (+0.1 mm), 0.2 (+0.15 mm), 10.05 (+10 mm),
    // 10.1 (+10.05 mm).
    const QList<double> heights = {0.05, 0.15, 0.2, 10.05, 10.1};
    QList<LayerSpec> layers;
    for (double z : heights) layers.append({z, kSquare, 1, 1, 0});
    const QString path = WriteSvg(dir, "m.svg", layers);
    SvgFileParser parser;
    parser.SetModelOrigins({QVector3D()});
    ASSERT_TRUE(parser.Parse({path}, true));
    QStringList ids;
    for (const SvgLayer& l : parser.GetLayers()) ids << l.id;
    EXPECT_EQ(ids, (QStringList{"0", "1", "3", "4"}));
    ASSERT_TRUE(parser.Parse({path}, false));
    EXPECT_EQ(parser.GetLayerCount(), 5);
    parser.SetLowResolutionLimit(0);
    ASSERT_TRUE(parser.Parse({path}, true));
    EXPECT_EQ(parser.GetLayerCount(), 5);
}

TEST(SvgFileParser, LowResolutionKeepsLayersFarAboveTheFirst) {
    // Heights in tenths of a micrometre beyond an int: far above the first
    // layer, they are never thinned; a NaN height counts as 0, 0.05 mm below
    // the first layer, and is thinned.
    QTemporaryDir dir;
    const QString path = dir.filePath("far.svg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<svg><g id=\"layer0\" z=\"0.05\"></g><g id=\"layer1\" z=\"1e30\"></g>"
        "<g id=\"layer2\" z=\"300000.05\"></g><g id=\"layer3\" z=\"nan\"></g>"
        "<g id=\"layer4\" z=\"0.15\"></g></svg>");
    file.close();
    for (const int threads : {1, 4}) {
        SvgFileParser parser;
        parser.SetModelOrigins({QVector3D()});
        parser.SetThreadCount(threads);
        ASSERT_TRUE(parser.Parse({path}, true));
        QStringList ids;
        for (const SvgLayer& l : parser.GetLayers()) ids << l.id;
        EXPECT_EQ(ids, (QStringList{"0", "1", "2", "4"})) << threads;
    }
}

TEST(SvgFileParser, ReadsTheSameLayersOnOneThreadOrSeveral) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    QList<LayerSpec> thinned;
    for (double z : {0.05, 0.15, 0.2, 10.05, 10.1}) thinned.append({z, kSquare, 2, 1, 1});
    const QByteArray hole = "<polygon points=\"1,1 2,1 2,2\" style=\"fill: black\"/>";
    const QString cases[] = {
        // As the slicer writes: a declaration, one group a line.
        write("flat.svg",
              "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
              "<g id=\"layer0\" z=\"0.05\" FP=\"2\">" +
                  kSquare.toUtf8() + hole + "</g>\n<g id=\"layer1\" z=\"0.1\"></g>\n</svg>\n"),
        WriteSvg(dir, "thinned.svg", thinned),
        // Nested groups, a comment, an empty group: read whole.
        write("nested.svg", "<svg><g id=\"layer0\" z=\"0.05\">" + kSquare.toUtf8() +
                                "<g id=\"layer1\" z=\"0.1\">" + hole + "</g></g></svg>"),
        write("comment.svg", "<svg><g id=\"layer0\"><!-- x -->" + kSquare.toUtf8() +
                                 "</g><g id=\"layer1\"/></svg>"),
        write("bad.svg", "<svg><g id=\"layer0\"><polygon points=\"0,0\"</g></svg>"),
        write("trailing.svg", "<svg><g id=\"layer0\"></g></svg><x/>"),
        // Point texts of every shape, single quotes, a child with an end
        // tag, text between children.
        write("points.svg",
              "<svg><g id='layer0' z='0.05' TotalArea='1e2' LargestArea='x'>"
              "<polygon points=\" 1,2  +3.5,-4e1 a,b 1.5abc,2 ,7 8, .5,5. 1,2,3 9 1e308,1e-400 "
              "-0,e1\" style='fill: white'></polygon>\n"
              "<polygon points='0,0' style='fill:white'/>text<path/></g>"
              "<g id=\"layer1\" z=\"0.1\" FP=\"+2\"><p points=\"1,1\"/></g></svg>"),
        // Forms left to the document reader: entities, an odd end tag,
        // nested children, a repeated attribute, white space in a value,
        // a bad entity between children.
        write("entities.svg",
              "<svg><g id=\"layer&#48;\" z=\"0.05\"><polygon points=\"1&#44;2 3,4\" "
              "style=\"fill:&#32;white\"/></g><g id=\"layer1\"><a points=\"1,1\"></a >"
              "<b><c/></b></g><g id=\"layer2\"><q points=\"1,1\tx\"/></g></svg>"),
        write("repeated.svg", "<svg><g id=\"layer0\" id=\"layer1\"></g></svg>"),
        write("badentity.svg", "<svg><g id=\"layer0\">&bad;" + kSquare.toUtf8() + "</g></svg>"),
        // Heads the document reader refuses or decodes otherwise than the
        // groups: a malformed svg tag or declaration, another encoding.
        write("badtag.svg",
              "<?xml version=\"1.0\"?>\n<svg xmlns\"http://www.w3.org/2000/svg\">"
              "<g id=\"layer0\" z=\"0.05\">" +
                  kSquare.toUtf8() + "</g></svg>"),
        write("digitname.svg", "<svg><g id=\"layer0\" 2otalArea=\"1\">" + kSquare.toUtf8() +
                                   "</g><g id=\"layer1\"><polygon -a=\"1\"/></g></svg>"),
        write("baddeclaration.svg", "<?xml version=1.0?><svg><g id=\"layer0\"></g></svg>"),
        write(
            "latin1.svg",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg><g id=\"layer\xe9\" z=\"0.05\">" +
                kSquare.toUtf8() + "</g></svg>"),
        // Over 4 MiB, in pieces: groups across the pieces' ends, thinned
        // layers in both.
        WriteSvg(dir, "pieces.svg", Stack(400, LongOutline(1300), 5)),
    };
    for (const QString& path : cases) {
        for (const bool lowResolution : {false, true}) {
            SCOPED_TRACE(path.toStdString() + (lowResolution ? " low" : ""));
            SvgFileParser one, several, inFiles;
            for (SvgFileParser* p : {&one, &several, &inFiles})
                p->SetModelOrigins({QVector3D(3, 4, 0)});
            several.SetThreadCount(4);
            inFiles.SetThreadCount(4);
            inFiles.SetOutlinesLeftInFiles(true);
            const bool read = one.Parse({path}, lowResolution);
            ASSERT_EQ(read, several.Parse({path}, lowResolution));
            ASSERT_EQ(read, inFiles.Parse({path}, lowResolution));
            ExpectSameLayers(one, several);
            ExpectSameLayers(one, inFiles);
        }
    }
}

TEST(SvgFileParser, PeelingClassesCountFailedThresholdPairs) {
    QTemporaryDir dir;
    const auto square = [](int side) {
        return QStringLiteral("<polygon points=\"0,0 %1,0 %1,%1 0,%1\" style=\"fill: white\"/>")
            .arg(side);
    };
    // Layer 0 empty; 1 a 4 mm square; 2 a 20 mm square; 3 two 20 mm squares;
    // 4 a 4 mm square in a layer of 1500 mm2 in all.
    QList<LayerSpec> layers = {{0.05, QString(), 0, 0},
                               {0.1, square(4), 16, 16},
                               {0.15, square(20), 400, 400},
                               {0.2, square(20) + square(20), 800, 400},
                               {0.25, square(4), 1500, 16}};
    const QString path = WriteSvg(dir, "m.svg", layers);
    SvgFileParser parser;
    parser.SetModelOrigins({QVector3D()});
    ASSERT_TRUE(parser.Parse({path}, false));
    // Rows: width, single area, total area (loosest last).
    const QList<PeelingThreshold> rows = {{6, 50, 1000}, {30, 1000, 2000}, {0, 0, 0}};
    parser.ClassifyPeeling(rows);
    const QList<int> expected = {2, 2, 1, 0, 1};
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(parser.GetPeelClass(i), expected[i]) << i;
    parser.ClassifyPeeling({});
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(parser.GetPeelClass(i), 0) << i;

    // The outlines left in the file are read again for it.
    SvgFileParser inFiles;
    inFiles.SetModelOrigins({QVector3D()});
    inFiles.SetThreadCount(3);
    inFiles.SetOutlinesLeftInFiles(true);
    ASSERT_TRUE(inFiles.Parse({path}, false));
    ASSERT_TRUE(inFiles.OutlinesInFiles());
    inFiles.ClassifyPeeling(rows);
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(inFiles.GetPeelClass(i), expected[i]) << i;
}

TEST(AxisRange, ScaleLimitsAndScaledStart) {
    const AxisRange range(10, 20, 100);
    EXPECT_DOUBLE_EQ(range.MaxCenteredScale(), 2.0);
    EXPECT_DOUBLE_EQ(range.ScaledStart(2), 0.0);
    EXPECT_DOUBLE_EQ(AxisRange(71, 20, 100).MaxCenteredScale(), (2 * 9.0 + 20) / 20);
    // A flat range leaves its limit unbounded instead of dividing by zero.
    const double flat = AxisRange(5, 0, 100).MaxCenteredScale();
    EXPECT_TRUE(std::isinf(flat) && flat > 0);
    EXPECT_DOUBLE_EQ(AxisRange(5, 0, 100).ScaledStart(3), 5.0);
}
