#pragma once
// The plain records shared by the 3MF reader, the 3MF writer and the
// project layout: the 3 x 4 transform record, build-item and component
// entries, object types, part-number entries and the project's fields of a
// support parameter record.
#include <QList>
#include <QMatrix4x4>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

/// lib3mf's object transform: the upper three rows of a 4 x 4 matrix that
/// maps column vectors, stored row after row; column 3 is the translation.
struct ThreemfTransform {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static ThreemfTransform Identity() { return {}; }
    bool operator==(const ThreemfTransform& other) const;
};

/// One build item or component: the object's resource id and its transform
/// (the identity when the file gives none).
struct ThreemfItemEntry {
    int objectId = 0;
    ThreemfTransform transform;
};
using ThreemfItemEntries = std::vector<ThreemfItemEntry>;

/// The 3MF object types, with lib3mf's numbers.
enum ThreemfObjectType : int {
    THREEMF_OTHER = 0,
    THREEMF_MODEL = 1,
    THREEMF_SUPPORT = 2,
    THREEMF_SOLIDSUPPORT = 3,
};

/// Program data kept in an object's part number: key ":" value "#", repeated.
using PartNumberEntry = QPair<QString, QString>;
using PartNumberEntries = QList<PartNumberEntry>;

/// Largest size or coordinate, in mm, a project's support may hold: ten
/// metres, far beyond any build volume.
constexpr double kMostSupportExtentMm = 10000.0;

/// What a project file keeps of a support's or symbol's 120-byte parameter
/// record; the rest of the record is not stored.
struct ProjectSupportRecord {
    std::int32_t supType = 0;
    double depthAdjust = 0;
    double topRadius = 0;
    double bottomRadius = 0;
    double length = 0;
    /// The placement: the matrix's sixteen values column after column (Qt's order).
    std::array<float, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::int32_t moduleId = 0;

    bool operator==(const ProjectSupportRecord& other) const = default;
};
