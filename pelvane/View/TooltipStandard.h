#pragma once
// The help popup of standard supports on the support page (a SupportTooltip).
#include <memory>

#include "View/SupportTooltip.h"

namespace Ui {
class Form_TooltipStandard;
}

class TooltipStandard : public SupportTooltip {
    Q_OBJECT

  public:
    explicit TooltipStandard(QWidget* parent);
    ~TooltipStandard() override;

    /// Offset of the tip from the parent's position when shown.
    static constexpr int kOffsetX = 290;
    static constexpr int kOffsetY = 140;

  private:
    std::unique_ptr<Ui::Form_TooltipStandard> form_;
};
