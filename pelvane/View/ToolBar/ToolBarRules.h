#pragma once
// The tool bar's rules apart from its widgets: which page states become which
// tool mode of the 3D view, and which mouse input the bar keeps for itself.

/// The 3D view's tool modes that the tool bar sets.
enum ToolModeNumber : int {
    kToolModeRotate = 2,
    kToolModeMove = 4,
    kToolModeScale = 5,
    kToolModeSlice = 12,
    kToolModePrint = 13,
    kToolModeNoPage = 14,
};

/// Tool mode of a shown page step (0 none, 3 slice, 4 print); -1 for the
/// position and support steps, whose own sub-modes decide, and for unknown
/// values.
int ToolModeForPageStep(int pageStep);
/// Tool mode of a position sub-page (0 none, 1 rotate, 2 move, 3 scale);
/// the move mode for none and unknown values.
int ToolModeForPositionPage(int positionPage);
/// Tool mode of a support mode: the mode plus 5 for modes 1 to 6, else -1
/// (the modes stay unchanged).
int ToolModeForSupportMode(int supportMode);

/// Whether a mouse event at (x, y) in tool-bar coordinates stays with the bar
/// while pageStep is shown: the bar's own column and the shown page's area.
bool ToolBarConsumesMouse(int pageStep, int x, int y);
