#pragma once
// The process-wide support settings that support editing keeps; here the
// manual parameter group, which a legacy project's base record sets, on the
// import's load thread as well as on the GUI thread: reads and writes take
// a lock.
#include <mutex>

struct ManualSupportParameter {
    double contactDiameter = 0.8;
    /// 0, 1 or 2.
    int baseType = 0;
};

class SupportSetting {
  public:
    /// Created on first use; lives until the process ends.
    static SupportSetting& Instance();

    ManualSupportParameter GetManualParameter() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return manual_;
    }
    void SetManualParameter(const ManualSupportParameter& group) {
        std::lock_guard<std::mutex> lock(mutex_);
        manual_ = group;
    }
    /// Sets the base type alone, in one step under the lock.
    void SetManualBaseType(int baseType) {
        std::lock_guard<std::mutex> lock(mutex_);
        manual_.baseType = baseType;
    }

  private:
    SupportSetting() = default;

    mutable std::mutex mutex_;
    ManualSupportParameter manual_;
};
