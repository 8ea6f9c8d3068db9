#pragma once

#include <QMetaType>
#include <QVector3D>

#include <cstdint>

/// The kind of a scene object.
enum class OBJECTTYPE : std::int32_t {
    MODEL = 1,
    SIMPLE = 2,
    GUMBALL = 3,
    SUPPORT = 4,
    SYMBOL = 5,
    ARROW = 6,
    PREVIEW = 7,
    FLOOR = 8,
};
Q_DECLARE_METATYPE(OBJECTTYPE)

/// The phase of a three-phase edit: PRESS snapshots, MOVING changes,
/// RELEASE records one undo command.
enum UiAction : std::int32_t {
    PRESS = 0,
    MOVING = 1,
    RELEASE = 2,
};
Q_DECLARE_METATYPE(UiAction)

/// The kind of a model file; chooses loader, saver and the follow-up of an import.
enum FileFormat : int {
    FORMAT_STL = 0,
    FORMAT_OBJ = 1,
    FORMAT_PRINT_JOB = 2,
    FORMAT_PROJECT_LEGACY = 3,
    FORMAT_IGES = 4,
    FORMAT_STEP = 5,
    FORMAT_PROJECT = 6,
    FORMAT_FLOOR = 7,
    FORMAT_3MF = 8,
};
Q_DECLARE_METATYPE(FileFormat)

/// One model's mesh record as the 3D view hands it out: its world bounding
/// box (upper corner first), in millimetres.
struct ModelMesh {
    QVector3D upper;
    QVector3D lower;
};
