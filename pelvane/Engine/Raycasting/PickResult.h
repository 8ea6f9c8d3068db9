#pragma once
// What a ray caster found: the ids hit (the box pass lists every hit, the
// other casters exactly one, "" for none), the hit point and, where the
// caster computes one, the face normal there.
#include <QList>
#include <QString>
#include <QVector3D>

struct PickResult {
    QList<QString> ids;
    QVector3D point;
    QVector3D normal;
};
