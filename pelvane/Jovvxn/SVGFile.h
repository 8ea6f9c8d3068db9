#pragma once
// Binding of the slicer library jovslicer, loaded by full path from the
// application folder. One object serves one print job: Slice runs on the
// pipeline's worker thread, StopSlice may come from the GUI thread.
#include <QString>

class QLibrary;

class SVGFile {
  public:
    /// Loads "libjovslicer.so" from the application folder; throws the C
    /// string "Failed to load slicer lib." when that fails.
    explicit SVGFile(double layerHeight);
    /// The same with the library at an absolute path (tests).
    SVGFile(double layerHeight, const QString& libraryPath);
    /// Deletes the QLibrary object; the library itself stays loaded.
    virtual ~SVGFile();
    SVGFile(const SVGFile&) = delete;
    SVGFile& operator=(const SVGFile&) = delete;

    /// The slicer's argument line for one model: output before input, the
    /// line begins with a space.
    virtual QString BuildArguments(double layerHeight, const QString& stlPath,
                                   const QString& svgPath) const;

    /// The slicer's results for a full disk and for memory that ran out.
    static constexpr int kResultDiskFull = -6;
    static constexpr int kResultOutOfMemory = -7;

    /// Slices one model (corners: nine doubles a triangle, world mm) into the
    /// layer file at svgPath; true when the slicer returned 0.
    bool Slice(const QString& stlPath, const QString& svgPath, const double* corners,
               const int* triangleCounts, int meshCount);
    /// What the last Slice's slicer returned; -5 when it could not be called.
    int LastResult() const { return lastResult; }
    /// Asks a running slice to stop; true when the request was delivered.
    bool StopSlice();

    double GetLayerHeight() const { return layerHeight; }

  private:
    void Load(const QString& path);

    double layerHeight;
    int lastResult = 0;
    QString libraryPath;
    QLibrary* library = nullptr;
};

/// Appends one space and the text (also to an empty line).
void AppendArgument(QString& line, const QString& text);
