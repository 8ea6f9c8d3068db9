#pragma once
// The rules of the main window's step buttons and layer slider, apart from the
// widgets so that they can be checked alone.

/// What the step buttons depend on.
struct ToolStepState {
    bool supportPageOpen = false;
    bool printPreview = false;
    int visibleModels = 0;
    int selectedModels = 0;
    int printJobSource = 0;  ///< 0 none, 1 opened print-job file, 2 built by slicing
    bool printReady = false;
};

/// Bits of ToolBar::SetStepsEnabled: 0 open, 1 position, 2 support, 3 slice, 4 print.
unsigned ToolStepMask(const ToolStepState& state);
/// The layer controls show while the support page is open or the preview is shown.
bool LayerControlsVisible(const ToolStepState& state);

/// Layers of a scene whose highest model top is topMm, printed at
/// layerHeightMm: the floored quotient, 0 for a layer height of 0. A quotient
/// within float rounding of a whole number counts as that number, so the
/// float top 0.7f at 0.1 mm gives 7 layers, not 6.
int LayerCount(double topMm, double layerHeightMm);
