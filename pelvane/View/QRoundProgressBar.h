#pragma once
// A round progress indicator: a ring filled clockwise from the top with the
// percentage in its middle.
#include <QWidget>

class QRoundProgressBar : public QWidget {
    Q_OBJECT

  public:
    explicit QRoundProgressBar(QWidget* parent = nullptr);

    double Value() const { return value_; }
    /// Clamped to 0..100.
    void SetValue(double percent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double value_ = 0.0;
};
