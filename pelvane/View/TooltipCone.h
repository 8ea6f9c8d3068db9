#pragma once
// The help popup of cone supports on the support page (a SupportTooltip).
#include <memory>

#include "View/SupportTooltip.h"

namespace Ui {
class Form_TooltipCone;
}

class TooltipCone : public SupportTooltip {
    Q_OBJECT

  public:
    explicit TooltipCone(QWidget* parent);
    ~TooltipCone() override;

    /// Offset of the tip from the parent's position when shown.
    static constexpr int kOffsetX = 290;
    static constexpr int kOffsetY = 192;

  private:
    std::unique_ptr<Ui::Form_TooltipCone> form_;
};
