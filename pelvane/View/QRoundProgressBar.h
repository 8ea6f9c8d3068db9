#pragma once
// A value shown as a wedge of a ring filled clockwise from twelve o'clock,
// with the value as text in the middle and a units text below it. Colours
// come from the palette (Window, Base, Shadow, Highlight, AlternateBase,
// Text), sizes from the widget's own square area.
#include <QPointF>
#include <QString>
#include <QWidget>

class QPainter;

class QRoundProgressBar : public QWidget {
    Q_OBJECT

  public:
    /// Placeholders found in the value format.
    enum FormatFlag { FormatValue = 1, FormatPercent = 2, FormatMax = 4 };

    explicit QRoundProgressBar(QWidget* parent = nullptr);

    double minimum() const { return min_; }
    double maximum() const { return max_; }
    double value() const { return value_; }
    const QString& valueFormat() const { return format_; }
    int decimals() const { return decimals_; }
    int formatFlags() const { return formatFlags_; }

    /// Format with "%v" (value), "%p" (percent of the range) and "%m"
    /// (range size + 1); an equal format changes nothing.
    void setValueFormat(const QString& format);
    /// Decimals of the numbers put into the format; negative or equal
    /// counts are ignored.
    void setDecimalPlaces(int count);

    QSize minimumSizeHint() const override { return QSize(32, 32); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

  public slots:
    /// Swaps the ends when min > max, then clamps the value and repaints.
    void setRange(double min, double max);
    void setMinimum(double min);
    void setMaximum(double max);
    /// Clamped into the range; an equal value neither changes nor repaints.
    void setValue(double value);
    void setValue(int value);
    // The storing slots below take effect at the next paint.
    void setBarThicknessRatio(double ratio);
    void setTextOffset(double x, double y);
    void setUnitsOffset(double x, double y);
    void setUnitsText(const QString& text);
    void setUnitsFontSize(int pixelSize);

  protected:
    void paintEvent(QPaintEvent* event) override;

    virtual void paintBackground(QPainter& painter, const QRectF& area);
    virtual void paintTrack(QPainter& painter, const QRectF& outer);
    /// sweep in degrees, clockwise from twelve o'clock.
    virtual void paintValueArc(QPainter& painter, const QRectF& outer, double value, double sweep);
    /// The square of the inner disc inside an image of side d.
    virtual QRectF innerRect(const QRectF& outer, double d) const;
    virtual void paintInnerDisc(QPainter& painter, const QRectF& inner);
    virtual void paintValueText(QPainter& painter, const QRectF& inner, double side, double value);
    virtual void paintUnitsText(QPainter& painter, const QRectF& inner, const QString& units);
    /// The format with every placeholder present replaced.
    virtual QString formatValue(double value) const;
    virtual void updateFormatFlags();

  private:
    void clampValue();

    double min_ = 0.0;
    double max_ = 100.0;
    double value_ = 25.0;
    QString format_ = QStringLiteral("%p%");
    int decimals_ = 1;
    double thicknessRatio_ = 0.85;
    QPointF textOffset_{0.0, 0.0};
    QString unitsText_;
    QPointF unitsOffset_{0.0, 0.0};
    int unitsFontSize_ = 10;
    int formatFlags_ = FormatPercent;
};
