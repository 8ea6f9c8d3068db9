/*
 * Describes the contact area popup as page data for the SupportTooltip base, with an empty key
 * list and a final 0.
 */
#include "View/TooltipContactArea.h"

#include "View/Fonts/CustomFont.h"
#include "ui_TooltipContactArea.h"

namespace {

SupportTooltip::Page PageOfContactArea() {
    return {
        ":/gif/references/contact_support_tooltip.gif",
        {TooltipContactArea::kOffsetX, TooltipContactArea::kOffsetY},
        {
            {"lb_Title", "L_TOOLTIP_INSTRUCTIONS", CustomFont::Medium, 14},
            {"lb_Step1", "L_TOOLTIP_CONTACTSTEP1", CustomFont::Regular, 12},
            {"lb_Step2", "L_TOOLTIP_CONTACTSTEP2", CustomFont::Regular, 12},
        },
        {},
        0,
    };
}

}  // namespace

TooltipContactArea::TooltipContactArea(QWidget* parent)
    : SupportTooltip(parent, PageOfContactArea()),
      form_(std::make_unique<Ui::Form_TooltipContactArea>()) {
    // Creates the labels the page names; Start must follow it, since the base constructor ran
    // before they existed.
    form_->setupUi(this);
    Start();
}

TooltipContactArea::~TooltipContactArea() = default;
