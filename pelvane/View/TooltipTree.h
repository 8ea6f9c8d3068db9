#pragma once
// The help popup of tree supports on the support page (a SupportTooltip).
#include <memory>

#include "View/SupportTooltip.h"

namespace Ui {
class Form_TooltipTree;
}

class TooltipTree : public SupportTooltip {
    Q_OBJECT

  public:
    explicit TooltipTree(QWidget* parent);
    ~TooltipTree() override;

    /// Offset of the tip from the parent's position when shown.
    static constexpr int kOffsetX = 290;
    static constexpr int kOffsetY = 240;

  private:
    std::unique_ptr<Ui::Form_TooltipTree> form_;
};
