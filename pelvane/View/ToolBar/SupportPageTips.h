#pragma once
// The support page's four tool-tip pop-ups, reached through a factory so
// that the page needs only their common surface: a QWidget pop-up that is
// shown with show() and emits HidePopup() whenever it is hidden, also when a
// click outside closes it. The page connects that signal by its signature.
#include <QWidget>

#include <functional>

enum class SupportTipKind { Tree, Cone, Standard, ContactArea };

/// Makes the pop-up of one tool with parent as its Qt parent (which owns it).
using SupportTipFactory = std::function<QWidget*(SupportTipKind kind, QWidget* parent)>;

/// The program's guide pop-ups: TooltipTree, TooltipCone, TooltipStandard
/// and TooltipContactArea.
QWidget* MakeSupportTip(SupportTipKind kind, QWidget* parent);
