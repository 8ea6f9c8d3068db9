#pragma once
// Automatic supports for one model on a worker thread: the model, reduced to
// half its triangles, goes to the support library, which finds the support
// points and builds the supports; every element and every point's mark then
// reaches the GUI thread as a record and a mesh. Constructed on the GUI
// thread (construction may lift the model); the model stays registered in
// both registries until the task has finished.
#include <QString>
#include <QVector3D>

#include "Controller/Printer/PrinterType.h"
#include "Controller/Support/GenerateTaskBase.h"
#include "Controller/Support/SupportSetting.h"

class ModelData;

class SupportAutoTask : public GenerateTaskBase {
    Q_OBJECT
  public:
    explicit SupportAutoTask(const QString& modelId);
    /// The same over the given bindings (tests).
    SupportAutoTask(const QString& modelId, SupportWrapper& library, SupportReduceWrapper& reducer);
    ~SupportAutoTask() override;

    /// The library's progress callback: writes the current task's stop flag
    /// into *cancel and reports percent, truncated, unless it is 100.
    static void ProgressCallback(float percent, char* cancel);
    /// The task constructed last, while it lives; null otherwise.
    static SupportAutoTask* Current();

    /// The four thresholds of the automatic point search.
    static void Thresholds(int printerType, int densityLevel, int thresholds[4]);

    const int* GetThresholds() const { return thresholds; }
    const float* GetModelTransform() const { return modelTransform; }
    QVector3D GetBoxMinimum() const { return boxMinimum; }
    const SupportAutoParameter& GetAutoParameters() const { return AutoParameters; }
    int GetBaseType() const { return baseType; }
    int GetHaveBrim() const { return haveBrim; }
    QString GetSlicerLibraryPath() const { return slicerLibraryPath; }
    QString GetMeshLibraryPath() const { return meshLibraryPath; }
    /// Of the last run: the points the search found, and those of them the
    /// build could not support (dropped from the points it kept).
    int GetFoundPoints() const { return foundPoints; }
    int GetUnsupportedPoints() const { return unsupportedPoints; }

  protected:
    void run() override;

  private:
    void Prepare();
    void CopyModelTransform();

    ModelData* modelData = nullptr;
    float modelTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QVector3D boxMinimum;
    int thresholds[4] = {};
    SupportAutoParameter AutoParameters;
    QString slicerLibraryPath;
    QString meshLibraryPath;
    /// The support settings' temporary folder, taken at construction.
    QString workFolder;
    float newBaseZScale = 0.6f;
    int baseType = 0;
    int haveBrim = 0;
    int printerType = PRINTER_NONE;
    int foundPoints = 0;
    int unsupportedPoints = 0;
};
