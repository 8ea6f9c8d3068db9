#pragma once
// The enable table of the main menu's file and edit actions, apart from the
// widgets so that it can be checked alone.

/// What the actions depend on.
struct MenuState {
    int toolMode = 0;  ///< modes 6..11 edit supports
    bool printPreview = false;
    /// The preview shows a job sliced from the scene's models (not an
    /// opened print-job file).
    bool previewOfModels = false;
    int visibleModels = 0;
    int selectedModels = 0;
};

/// On, off or left as it is (Paste without a selection).
enum class ActionEnable { Off, On, Unchanged };

struct MenuActionStates {
    /// saveAs: Save and Save As alike.
    ActionEnable newFile, open, saveAs, copy, paste, remove, autoPosition, autoRotate, land;
};

/// The first case that holds: support editing, print preview, no visible
/// model, visible models without selection, visible and selected models.
/// The print preview offers what the scene behind it does (the models of a
/// sliced job, none selected; none for an opened job): an action taken there
/// ends the preview first.
MenuActionStates MenuActionStatesOf(const MenuState& state);
/// Undo and redo follow the support stack in the tool modes 7 to 11.
bool UndoFollowsSupportStack(int toolMode);
bool IsSupportEditingMode(int toolMode);
