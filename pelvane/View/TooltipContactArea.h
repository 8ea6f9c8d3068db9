#pragma once
// The help popup of adjusting contact areas on the support page: a looping animation
// beside a headline and numbered steps. It is shown by the support page and
// closes as a popup does (a click outside, Escape); every hide emits
// HidePopup().
#include <QWidget>

#include <memory>

class QMovie;
class Translation;
namespace Ui {
class Form_TooltipContactArea;
}

class TooltipContactArea : public QWidget {
    Q_OBJECT

  public:
    /// A hidden frameless popup; parent is the main window, whose position
    /// the tip is placed from.
    explicit TooltipContactArea(QWidget* parent);
    ~TooltipContactArea() override;

    /// Offset of the tip from the parent's position when shown.
    static constexpr int kOffsetX = 290;
    static constexpr int kOffsetY = 293;

  signals:
    void HidePopup();

  public slots:
    void UpdateLanguage();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    std::unique_ptr<Ui::Form_TooltipContactArea> form_;
    Translation* translation_ = nullptr;
    QMovie* movie_ = nullptr;
};
