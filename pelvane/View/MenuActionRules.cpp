/*
 * Maps the tool mode, the preview flags and the model counts to one of four constant rows, testing
 * in a fixed order so that the first match decides.
 */
#include "View/MenuActionRules.h"

namespace {
constexpr ActionEnable Off = ActionEnable::Off;
constexpr ActionEnable On = ActionEnable::On;
constexpr ActionEnable Keep = ActionEnable::Unchanged;

//                                        New  Open Save Copy Paste Del  Pos  Rot  Land
constexpr MenuActionStates kSupportEditing{Off, Off, Off, Off, Off, Off, Off, Off, Off};
constexpr MenuActionStates kEmpty{On, On, Off, Off, Keep, Off, Off, Off, Off};
constexpr MenuActionStates kNoSelection{On, On, On, Off, Keep, Off, On, Off, Off};
constexpr MenuActionStates kSelection{On, On, On, On, On, On, On, On, On};
}  // namespace

bool IsSupportEditingMode(int toolMode) {
    return toolMode >= 6 && toolMode <= 11;
}

bool UndoFollowsSupportStack(int toolMode) {
    // Mode 6 is left out on purpose of the range: IsSupportEditingMode(6) is true while this is
    // false, so the two tests are not interchangeable.
    return toolMode >= 7 && toolMode <= 11;
}

MenuActionStates MenuActionStatesOf(const MenuState& s) {
    if (IsSupportEditingMode(s.toolMode)) return kSupportEditing;
    if (s.printPreview) return s.previewOfModels ? kNoSelection : kEmpty;
    if (s.visibleModels == 0) return kEmpty;
    if (s.selectedModels == 0) return kNoSelection;
    return kSelection;
}
