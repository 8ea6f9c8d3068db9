#pragma once
// The help popup of adjusting contact areas on the support page (a SupportTooltip).
#include <memory>

#include "View/SupportTooltip.h"

namespace Ui {
class Form_TooltipContactArea;
}

class TooltipContactArea : public SupportTooltip {
    Q_OBJECT

  public:
    explicit TooltipContactArea(QWidget* parent);
    ~TooltipContactArea() override;

    /// Offset of the tip from the parent's position when shown.
    static constexpr int kOffsetX = 290;
    static constexpr int kOffsetY = 293;

  private:
    std::unique_ptr<Ui::Form_TooltipContactArea> form_;
};
