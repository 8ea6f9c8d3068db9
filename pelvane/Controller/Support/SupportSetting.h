#pragma once
// The support parameters the user chose last, one group per kind of
// support, and the file the automatic generation exports the model to.
// Nothing is stored: every start begins with the defaults below. A legacy
// project's base record sets the manual group on the import's load thread
// as well as on the GUI thread, so the groups are read and written under a
// lock. The two paths are found when asked for, not when the object is made,
// so that a first use on the load thread asks nothing of the shell (they
// live in SupportSettingPaths.cpp, which the readers' fuzzing build leaves
// out). Lengths are millimetres.
#include <QString>

#include <mutex>

/// Parameters of AUTO.
struct SupportAutoParameter {
    /// 0 low, 1 medium, 2 high.
    int densityLevel = 1;
    /// Tip diameter where a support touches the model.
    double contactDiameter = 0.8;
    bool innerSupport = false;
    /// Raise the model to the printer's lift height before generating.
    bool liftModel = false;
    /// 0 none, 1 honeycomb base, 2 brim.
    int baseMode = 0;
};

/// Parameters of USER.
struct SupportManualParameter {
    double contactDiameter = 0.8;
    /// 0 none, 1 honeycomb base, 2 brim.
    int baseType = 0;
};
using ManualSupportParameter = SupportManualParameter;

/// Tree trunks (TREE).
struct SupportTrunkParameter {
    /// How far a new trunk reaches above the picked point.
    double trunkHeight = 2.0;
    double topDiameter = 1.0;
    double bottomDiameter = 2.0;
};

/// Tree branches (TREEBRANCH).
struct SupportBranchParameter {
    /// At the model.
    double topDiameter = 0.3;
    /// At the trunk.
    double bottomDiameter = 0.6;
};

/// Cone supports (CONE).
struct SupportConeParameter {
    /// At the model.
    double topDiameter = 1.0;
    /// At the platform.
    double baseDiameter = 3.0;
};

class SupportSetting {
  public:
    /// Created with the defaults on first use; lives until the process ends.
    static SupportSetting& Instance();

    SupportAutoParameter GetAutoParameter() const;
    SupportManualParameter GetManualParameter() const;
    SupportTrunkParameter GetTrunkParameter() const;
    SupportBranchParameter GetBranchParameter() const;
    SupportConeParameter GetConeParameter() const;

    void SetAutoParameter(const SupportAutoParameter& group);
    void SetManualParameter(const SupportManualParameter& group);
    void SetTrunkParameter(const SupportTrunkParameter& group);
    void SetBranchParameter(const SupportBranchParameter& group);
    void SetConeParameter(const SupportConeParameter& group);

    /// The automatic density index alone.
    void SetAutoDensity(int index);
    /// The contact diameter of both the automatic and the user group.
    void SetContactDiameter(double diameter);
    /// The user group's base type alone, in one step under the lock.
    void SetManualBaseType(int baseType);

    /// The program's temporary folder: the work folder of the automatic
    /// point search, made when missing. Found at each call.
    QString GetTempFolder() const;
    /// "test.stl" in the temporary folder: the binary STL file the automatic
    /// generation exports the model to. Found at each call.
    QString GetExportPath() const;

  private:
    SupportSetting();

    mutable std::mutex mutex_;
    SupportAutoParameter auto_;
    SupportManualParameter manual_;
    SupportTrunkParameter trunk_;
    SupportBranchParameter branch_;
    SupportConeParameter cone_;
};
