#pragma once
// Print-job files for the reader, import and preview tests, built through
// the real formatting library as the print-job writer builds them.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace printjob {

/// A binary STL image of a triangle soup (nine floats a facet).
QByteArray BinaryStl(const QVector<float>& soup);

/// Adds the exposure parameters of one layer for the printer model (display
/// name) to the job being formatted.
void AddParameters(const QString& model, int layer);

/// Writes a job of layerCount blank layers for the printer model (display
/// name) with model as its embedded model bytes; false when a step failed.
bool WriteJob(const QString& path, const char* printerModel, const QByteArray& model,
              int layerCount = 2);

/// The same, with the embedded bytes of the 3MF package at projectPath.
bool WriteProjectJob(const QString& path, const char* printerModel, const QString& projectPath);

/// Builds a Zerin Ultrafine job of a 10 x 10 x 5 mm tetrahedron at jobPath
/// through the program's own pipeline (pelvane-make-job beside the test),
/// writing the model as folder/tetra.stl first. Empty when the job was
/// built, else what failed.
QString BuildTetraJob(const QString& folder, const QString& jobPath);

}  // namespace printjob
