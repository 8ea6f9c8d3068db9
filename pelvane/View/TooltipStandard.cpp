/*
 * Describes the standard support popup as page data for the SupportTooltip base, with three steps,
 * an empty key list and a final 0.
 */
#include "View/TooltipStandard.h"

#include "View/Fonts/CustomFont.h"
#include "ui_TooltipStandard.h"

namespace {

SupportTooltip::Page PageOfStandard() {
    return {
        ":/gif/references/standard_support_tooltip.gif",
        {TooltipStandard::kOffsetX, TooltipStandard::kOffsetY},
        {
            {"lb_Title", "L_TOOLTIP_INSTRUCTIONS", CustomFont::Medium, 14},
            {"lb_Step1", "L_TOOLTIP_STANDARDSTEP1", CustomFont::Regular, 12},
            {"lb_Step2", "L_TOOLTIP_STANDARDSTEP2", CustomFont::Regular, 12},
            {"lb_Step3", "L_TOOLTIP_STANDARDSTEP3", CustomFont::Regular, 12},
        },
        {},
        0,
    };
}

}  // namespace

TooltipStandard::TooltipStandard(QWidget* parent)
    : SupportTooltip(parent, PageOfStandard()),
      form_(std::make_unique<Ui::Form_TooltipStandard>()) {
    // Start has to stay behind this call: until the form is set up, none of the labels named in
    // the page exist.
    form_->setupUi(this);
    Start();
}

TooltipStandard::~TooltipStandard() = default;
