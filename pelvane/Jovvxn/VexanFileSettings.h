#pragma once
// The settings of one print job, filled by the formatting phase and copied
// into the writer. The three text pointers belong to the filler, which keeps
// them alive until the writer has finished.
#include <QString>
#include <QVector3D>

class DcfFile;

struct VexanFileSettings {
    int printerType = 0;
    bool IsDcfMode = false;
    bool IsLR = true;
    int LSLN = 0;  ///< tenths of a millimetre
    QString projectFilePath;
    QVector3D Size;      ///< mm
    QVector3D Pos;       ///< centre x, centre y, box height; mm
    QVector3D STLScale;  ///< percent minus 100 in x and y, -100 in z
    const char* fileVersion = "";
    QString thumbnailPath;
    const char* resinName = "";
    const char* resinMode = "";
    int qualityIndex = 0;
    int materialIndex = 0;
    float layerHeight = 0.0f;  ///< mm
    int reserved = 0;
    int imageWidth = 0;  ///< px
    int imageHeight = 0;
    int tank = 0;
    const DcfFile* dcf = nullptr;  ///< not owned

    /// The text that follows "Settings: " in the job's log line.
    QString ToString() const;
};
