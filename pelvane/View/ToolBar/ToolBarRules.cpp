/*
 * Pure mappings from page numbers to the view's tool modes, plus the hit test for the mouse; no
 * state is kept.
 */
#include "View/ToolBar/ToolBarRules.h"

int ToolModeForPageStep(int pageStep) {
    switch (pageStep) {
        case 0:
            return kToolModeNoPage;
        case 3:
            return kToolModeSlice;
        case 4:
            return kToolModePrint;
        default:
            return -1;
    }
}

int ToolModeForPositionPage(int positionPage) {
    switch (positionPage) {
        case 1:
            return kToolModeRotate;
        case 3:
            return kToolModeScale;
        default:
            return kToolModeMove;
    }
}

int ToolModeForSupportMode(int supportMode) {
    // Mode 1 gives 6 and mode 6 gives 11; 0 and 7 give -1.
    return supportMode >= 1 && supportMode <= 6 ? supportMode + 5 : -1;
}

bool ToolBarConsumesMouse(int pageStep, int x, int y) {
    // The bar's own column counts at any height, even with no page shown.
    if (x < 100) return true;
    if (x >= 300) return false;
    // Heights of the page areas, from the bar's top.
    switch (pageStep) {
        // At (150, 600) step 2 keeps the event, since 600 < 614, but step 1 lets it go.
        case 1:
            return y < 582;
        case 2:
            return y < 614;
        case 3:
        case 4:
            return y < 683;
        default:
            return false;
    }
}
