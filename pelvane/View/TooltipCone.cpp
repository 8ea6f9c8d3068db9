/*
 * Describes the cone support popup as page data and passes it to the SupportTooltip base, which is
 * started once the form's widgets exist.
 */
#include "View/TooltipCone.h"

#include "View/Fonts/CustomFont.h"
#include "ui_TooltipCone.h"

namespace {

SupportTooltip::Page PageOfCone() {
    return {
        ":/gif/references/cone_support_tooltip.gif",
        {TooltipCone::kOffsetX, TooltipCone::kOffsetY},
        {
            {"lb_Title", "L_TOOLTIP_INSTRUCTIONS", CustomFont::Medium, 14},
            {"lb_Step1", "L_TOOLTIP_CONESTEP1", CustomFont::Regular, 12},
            {"lb_Step2", "L_TOOLTIP_CONESTEP2", CustomFont::Regular, 12},
            {"lb_Notes", "L_TOOLTIP_NOTES", CustomFont::Regular, 12},
            {"lb_Note1", "L_TOOLTIP_CONENOTE1", CustomFont::Light, 12},
            {"lb_Note2", "L_TOOLTIP_CONENOTE2", CustomFont::Light, 12},
            {"lb_Note3", "L_TOOLTIP_CONENOTE3", CustomFont::Light, 12},
        },
        {"L_TOOLTIP_CONESTEP1", "L_TOOLTIP_CONESTEP2", "L_TOOLTIP_NOTES", "L_TOOLTIP_CONENOTE1",
         "L_TOOLTIP_CONENOTE2", "L_TOOLTIP_CONENOTE3"},
        338,
    };
}

}  // namespace

TooltipCone::TooltipCone(QWidget* parent)
    : SupportTooltip(parent, PageOfCone()), form_(std::make_unique<Ui::Form_TooltipCone>()) {
    // The base class is constructed before form_, so the labels named in the page exist only after
    // setupUi; Start therefore has to come last.
    form_->setupUi(this);
    Start();
}

// Defined here because unique_ptr needs the complete form type, which the header only declares.
TooltipCone::~TooltipCone() = default;
