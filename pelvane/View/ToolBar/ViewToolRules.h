#pragma once
// The view tool's geometry and its layer-edit rule, apart from the widgets.
#include <QRect>
#include <QString>

/// Where the view tool docks in a parent of parentWidth x parentHeight with a
/// side bar sideBarWidth wide (0 while hidden) at the right: against the side
/// bar at y 40, ownWidth wide, parentHeight - 210 high from a parent height
/// of 768 on and 544 high below it.
QRect ViewToolDock(int parentWidth, int parentHeight, int sideBarWidth, int ownWidth);

/// The layer typed into the layer edit, read as a decimal integer in the C
/// locale; false when the text is no such number or lies outside
/// minimum .. maximum, so that the slider keeps its layer.
bool ParseTypedLayer(const QString& text, int minimum, int maximum, int* layer);
