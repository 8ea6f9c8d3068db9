#pragma once
// The scene's pick helpers. The usual pick is two calls into one result:
// the box pass (kind 0) and, only when it found something, the triangle
// pass (kind 1) over the ids it left.
#include <QString>
#include <QVector3D>

struct PickResult;

/// Kind 0 the box pass, 1 the triangle pass, over every object; other kinds
/// find nothing.
bool PickObjects(int kind, float x, float y, PickResult* result);
/// The same, testing only the object of id.
bool PickObject(int kind, float x, float y, PickResult* result, const QString& id);
/// Where the mouse ray meets the platform plane z = 0 (within 1000 mm of the
/// origin), rounded to 3 decimals; (0, 0, 0) when it misses.
QVector3D PickPlatformPoint(float x, float y);
/// The same; false, with point untouched, when the ray misses.
bool PickPlatformPoint(float x, float y, QVector3D* point);
