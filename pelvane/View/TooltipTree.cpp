/*
 * Describes the tree support popup as page data and passes it to the SupportTooltip base. The page
 * carries a table of label rows and, apart from it, a list of text keys that names the rows' keys
 * without the title.
 */
#include "View/TooltipTree.h"

#include "View/Fonts/CustomFont.h"
#include "ui_TooltipTree.h"

namespace {

// A new step or note needs its row in the label table and, like the present ones, its key in the
// second list.
SupportTooltip::Page PageOfTree() {
    return {
        ":/gif/references/tree_support_tooltip.gif",
        {TooltipTree::kOffsetX, TooltipTree::kOffsetY},
        {
            {"lb_Title", "L_TOOLTIP_TREE", CustomFont::Medium, 14},
            {"lb_Step1", "L_TOOLTIP_TREESTEP1", CustomFont::Regular, 12},
            {"lb_Step1_1", "L_TOOLTIP_TREESTEP1_1", CustomFont::Light, 12},
            {"lb_Step1_2", "L_TOOLTIP_TREESTEP1_2", CustomFont::Light, 12},
            {"lb_Step1_3", "L_TOOLTIP_TREESTEP1_3", CustomFont::Light, 12},
            {"lb_Step2", "L_TOOLTIP_TREESTEP2", CustomFont::Regular, 12},
            {"lb_Step2_1", "L_TOOLTIP_TREESTEP2_1", CustomFont::Light, 12},
            {"lb_Step2_2", "L_TOOLTIP_TREESTEP2_2", CustomFont::Light, 12},
            {"lb_Step2_3", "L_TOOLTIP_TREESTEP2_3", CustomFont::Light, 12},
            {"lb_Notes", "L_TOOLTIP_NOTES", CustomFont::Regular, 12},
            {"lb_Note1", "L_TOOLTIP_TREENOTE1", CustomFont::Light, 12},
            {"lb_Note2", "L_TOOLTIP_TREENOTE2", CustomFont::Light, 12},
            {"lb_Note3", "L_TOOLTIP_TREENOTE3", CustomFont::Light, 12},
        },
        {"L_TOOLTIP_NOTES", "L_TOOLTIP_TREENOTE1", "L_TOOLTIP_TREENOTE2", "L_TOOLTIP_TREENOTE3",
         "L_TOOLTIP_TREESTEP1", "L_TOOLTIP_TREESTEP1_1", "L_TOOLTIP_TREESTEP1_2",
         "L_TOOLTIP_TREESTEP1_3", "L_TOOLTIP_TREESTEP2", "L_TOOLTIP_TREESTEP2_1",
         "L_TOOLTIP_TREESTEP2_2", "L_TOOLTIP_TREESTEP2_3"},
        339,
    };
}

}  // namespace

TooltipTree::TooltipTree(QWidget* parent)
    : SupportTooltip(parent, PageOfTree()), form_(std::make_unique<Ui::Form_TooltipTree>()) {
    // The rows are matched to widgets by object name, and those widgets are made here, so Start
    // comes after it.
    form_->setupUi(this);
    Start();
}

// The form type is complete only in this source, which the unique_ptr's deleter needs.
TooltipTree::~TooltipTree() = default;
