/*
 * Maps a tip kind to a newly built guide pop-up, handing the given parent to its constructor and
 * the result back as the common base pointer.
 */
#include "View/ToolBar/SupportPageTips.h"

#include "View/TooltipCone.h"
#include "View/TooltipContactArea.h"
#include "View/TooltipStandard.h"
#include "View/TooltipTree.h"

SupportTooltip* MakeSupportTip(SupportTipKind kind, QWidget* parent) {
    switch (kind) {
        case SupportTipKind::Tree:
            return new TooltipTree(parent);
        case SupportTipKind::Cone:
            return new TooltipCone(parent);
        case SupportTipKind::Standard:
            return new TooltipStandard(parent);
        case SupportTipKind::ContactArea:
            // ContactArea shares the fallback return below.
            break;
    }
    return new TooltipContactArea(parent);
}
