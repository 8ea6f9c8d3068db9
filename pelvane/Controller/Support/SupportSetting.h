#pragma once
// The process-wide support settings that support editing keeps; here the
// manual parameter group, which a legacy project's base record sets.
// No lock: GUI thread and the import task's index test only.

struct ManualSupportParameter {
    double contactDiameter = 0.8;
    /// 0, 1 or 2.
    int baseType = 0;
};

class SupportSetting {
  public:
    /// Created on first use; lives until the process ends.
    static SupportSetting& Instance();

    ManualSupportParameter GetManualParameter() const { return manual_; }
    void SetManualParameter(const ManualSupportParameter& group) { manual_ = group; }

  private:
    SupportSetting() = default;

    ManualSupportParameter manual_;
};
