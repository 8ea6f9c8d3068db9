#pragma once
// Supports for the support points a user placed on one model, on a worker
// thread: the points (the user group's symbols put aside before the task is
// made) and the model, reduced to half its triangles, go to the support
// library; the supports it builds reach the GUI thread as records and
// meshes. Constructed on the GUI thread; the model stays registered until
// the task has finished.
#include <QList>
#include <QMatrix4x4>
#include <QString>

#include "Controller/Support/GenerateTaskBase.h"
#include "Controller/Support/SupportSetting.h"

class ModelData;
class SymbolObject;

/// The library's progress callback of the manual generation: writes the
/// current manual task's stop flag into *cancel and reports percent,
/// truncated, unless it is 100.
void ManualTaskProgress(float percent, char* cancel);

class SupportManualTask : public GenerateTaskBase {
    Q_OBJECT
  public:
    explicit SupportManualTask(const QString& modelId);
    /// The same over the given bindings (tests).
    SupportManualTask(const QString& modelId, SupportWrapper& library,
                      SupportReduceWrapper& reducer);
    ~SupportManualTask() override;

    /// The task constructed last; one for modelId when none lives.
    static SupportManualTask* Instance(const QString& modelId);
    /// The task constructed last, while it lives; null otherwise.
    static SupportManualTask* Current();

    /// A support point's z within 1e-4 of 5 is 5 exactly; others keep theirs.
    static double SnapPointZ(double z);

    float GetBaseZScale() const { return baseZScale; }
    int GetHoneycomb() const { return honeycomb; }
    int GetBrim() const { return brim; }
    int GetPointCount() const { return supportPoints.size(); }

  protected:
    void run() override;

  private:
    void Prepare();

    SupportManualParameter manualSettings;
    ModelData* modelData = nullptr;
    QList<SymbolObject*> supportPoints;
    QMatrix4x4 modelTransform;
    float baseZScale = 0.6f;
    int honeycomb = 0;
    int brim = 0;
};
