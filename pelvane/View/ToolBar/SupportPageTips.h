#pragma once
// The support page's four tool-tip pop-ups, reached through a factory so
// that the page needs only their common surface: a SupportTooltip that is
// shown with show() and emits HidePopup() whenever it is hidden, also when a
// click outside closes it.
#include <functional>

class QWidget;
class SupportTooltip;

enum class SupportTipKind { Tree, Cone, Standard, ContactArea };

/// Makes the pop-up of one tool with parent as its Qt parent (which owns it).
using SupportTipFactory = std::function<SupportTooltip*(SupportTipKind kind, QWidget* parent)>;

/// The program's guide pop-ups: TooltipTree, TooltipCone, TooltipStandard
/// and TooltipContactArea.
SupportTooltip* MakeSupportTip(SupportTipKind kind, QWidget* parent);
