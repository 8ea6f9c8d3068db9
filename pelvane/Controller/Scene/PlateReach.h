#pragma once
// How far models (with their supports) reach past the build volume, for the
// texts that tell why a scene cannot be sliced. Pure arithmetic apart from
// ModelName; lengths in mm.
#include <QList>
#include <QString>
#include <QVector3D>

class BoundingBox;

/// The largest distance by which box reaches past [0, volume] on any side
/// (the height limit as the top); 0 when it lies inside or is empty.
double ReachPastVolume(const BoundingBox& box, const QVector3D& volume);

/// A model that reaches past the build volume.
struct ModelPastPlate {
    QString id;
    /// The name the window gives the model: its file name without folder.
    QString name;
    double reachMm = 0.0;
};

/// The name of a model whose mesh came from path.
QString ModelName(const QString& path);

/// One line for each model: "“name” reaches n mm past the build area." in
/// the program's language, n with two decimals in the locale's form; names
/// of more than maxNameLength characters end in "…".
QString PastPlateText(const QList<ModelPastPlate>& models, int maxNameLength = 24);
