// The round progress bar: range and value rules, the value text, and what a
// paint draws, seen through its drawing steps.
#include "View/QRoundProgressBar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "GermanDesktop.h"
#include "WindowTestSupport.h"

namespace {

/// Records the drawing steps of each paint.
class ProbedBar : public QRoundProgressBar {
  public:
    using QRoundProgressBar::formatValue;
    int paints = 0;
    QRectF outer;
    double sweep = -1;
    bool valueText = false;
    bool unitsText = false;

  protected:
    void paintBackground(QPainter& painter, const QRectF& area) override {
        ++paints;
        valueText = unitsText = false;
        QRoundProgressBar::paintBackground(painter, area);
    }
    void paintTrack(QPainter& painter, const QRectF& rect) override {
        outer = rect;
        QRoundProgressBar::paintTrack(painter, rect);
    }
    void paintValueArc(QPainter& painter, const QRectF& rect, double v, double s) override {
        sweep = s;
        QRoundProgressBar::paintValueArc(painter, rect, v, s);
    }
    void paintValueText(QPainter& painter, const QRectF& inner, double side, double v) override {
        valueText = !valueFormat().isEmpty();
        QRoundProgressBar::paintValueText(painter, inner, side, v);
    }
    void paintUnitsText(QPainter& painter, const QRectF& inner, const QString& units) override {
        unitsText = !valueFormat().isEmpty() && !units.isEmpty();
        QRoundProgressBar::paintUnitsText(painter, inner, units);
    }
};

/// Paints the bar into an image and returns it.
QImage Paint(QRoundProgressBar& bar) {
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image);
    return image;
}

void SetColours(QRoundProgressBar& bar) {
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, QColor(248, 248, 248));
    palette.setColor(QPalette::Base, QColor(195, 195, 195));
    palette.setColor(QPalette::Shadow, QColor(195, 195, 195));
    palette.setColor(QPalette::Highlight, QColor(100, 152, 192));
    palette.setColor(QPalette::AlternateBase, QColor(248, 248, 248));
    bar.setPalette(palette);
}

}  // namespace

TEST(RoundProgressBar, StartsAtItsDefaultsAndKeepsTheValueInsideTheRange) {
    QRoundProgressBar bar;
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.value(), 25);
    EXPECT_EQ(bar.valueFormat(), "%p%");
    EXPECT_EQ(bar.decimals(), 1);
    EXPECT_EQ(bar.formatFlags(), QRoundProgressBar::FormatPercent);
    EXPECT_EQ(bar.minimumSizeHint(), QSize(32, 32));
    EXPECT_TRUE(bar.hasHeightForWidth());
    EXPECT_EQ(bar.heightForWidth(57), 57);

    bar.setRange(100, 0);  // swapped
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    struct Case {
        double value, shown;
    };
    for (const Case& c : {Case{-5, 0}, Case{150, 100}, Case{42.5, 42.5}}) {
        bar.setValue(c.value);
        EXPECT_EQ(bar.value(), c.shown) << c.value;
    }
    bar.setMaximum(20);  // the value follows the new end
    EXPECT_EQ(bar.value(), 20);
    bar.setMinimum(30);  // above the maximum: the old maximum becomes the minimum
    EXPECT_EQ(bar.minimum(), 20);
    EXPECT_EQ(bar.maximum(), 30);
    EXPECT_EQ(bar.value(), 20);
    bar.setMaximum(10);  // below the minimum: the old minimum becomes the maximum
    EXPECT_EQ(bar.minimum(), 10);
    EXPECT_EQ(bar.maximum(), 20);
    bar.setValue(7);  // widened from int
    EXPECT_EQ(bar.value(), 10);
}

namespace {

void CheckValueTexts(bool german) {
    struct Case {
        const char* format;
        int decimals;
        double min, max, value;
        const char* text;
        int flags;
    };
    const Case cases[] = {
        {"%p%", 1, 0, 100, 25, "25.0%", 2},   {"%v", 0, 0, 99, 57, "57", 1},
        {"%v", 0, 0, 99, 99, "99", 1},  // a full ring says 99, never 100
        {"%p%", 0, 0, 200, 50, "25%", 2},     {"%v of %m", 1, 0, 9, 3, "3.0 of 10.0", 5},
        {"done", 2, 0, 100, 10, "done", 0},    // no placeholders: as it is
        {"%V %P", 0, 0, 100, 10, "%V %P", 0},  // case-sensitive
    };
    for (const Case& c : cases) {
        ProbedBar bar;
        bar.setRange(c.min, c.max);
        bar.setValue(c.value);
        bar.setValueFormat(c.format);
        bar.setDecimalPlaces(c.decimals);
        bar.setDecimalPlaces(-1);  // ignored
        EXPECT_EQ(bar.formatFlags(), c.flags) << c.format;
        // The desktop's form: the German one has the decimal comma.
        EXPECT_EQ(bar.formatValue(bar.value()),
                  german ? QString(c.text).replace('.', ',') : QString(c.text))
            << c.format;
    }
}

}  // namespace

TEST(RoundProgressBar, FormatsTheValueText) {
    CheckValueTexts(false);
}

TEST(RoundProgressBar, FormatsTheValueTextInTheDesktopsFormUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckValueTexts(true);
}

TEST(RoundProgressBar, PaintsTheRingTheWedgeAndTheTexts) {
    ProbedBar bar;
    bar.resize(100, 100);
    SetColours(bar);
    bar.setBarThicknessRatio(0.5);
    bar.setUnitsText("%");

    bar.setValue(0);  // the minimum: ring and disc without a wedge
    QImage image = Paint(bar);
    EXPECT_EQ(bar.outer, QRectF(1, 1, 98, 98));
    EXPECT_EQ(image.pixelColor(50, 10), QColor(195, 195, 195)) << "track, no wedge";
    EXPECT_TRUE(bar.valueText && bar.unitsText);

    bar.setValue(25);  // a quarter: the wedge from twelve to three o'clock
    image = Paint(bar);
    EXPECT_DOUBLE_EQ(bar.sweep, 90.0);
    EXPECT_EQ(image.pixelColor(62, 10), QColor(100, 152, 192)) << "inside the wedge";
    EXPECT_EQ(image.pixelColor(38, 10), QColor(195, 195, 195)) << "left of twelve o'clock";
    EXPECT_EQ(image.pixelColor(62, 90), QColor(195, 195, 195)) << "past three o'clock";
    EXPECT_EQ(image.pixelColor(50, 30), QColor(248, 248, 248)) << "inner disc";

    bar.setValueFormat("");  // neither text
    Paint(bar);
    EXPECT_FALSE(bar.valueText || bar.unitsText);

    // Wider than high: the drawing takes the left square of the height.
    bar.resize(160, 60);
    Paint(bar);
    EXPECT_EQ(bar.outer, QRectF(1, 1, 58, 58));
    pelvane_test::SaveScreenshot(&bar, "QRoundProgressBar-quarter");
}

TEST(RoundProgressBar, RepaintsOnlyWhenTheValueChanges) {
    ProbedBar bar;
    bar.resize(80, 80);
    bar.show();
    QApplication::processEvents();
    const int before = bar.paints;
    bar.setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(bar.paints, before + 1);
    bar.setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(bar.paints, before + 1);
    // The storing slots wait for the next paint.
    bar.setUnitsText("x");
    bar.setTextOffset(0, 3);
    QApplication::processEvents();
    EXPECT_EQ(bar.paints, before + 1);
}
