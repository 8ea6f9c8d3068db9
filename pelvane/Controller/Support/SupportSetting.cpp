/*
 * Keeps one shared set of support parameters in memory and hands the groups out by value. The
 * getters and setters here take the same mutex, so a group is copied whole and never half written.
 * The lock spans a single call: reading a group, changing it and writing it back can undo another
 * thread's change, which the single-field setters avoid.
 */
#include "Controller/Support/SupportSetting.h"

SupportSetting::SupportSetting() = default;

SupportSetting& SupportSetting::Instance() {
    static SupportSetting* settings = new SupportSetting;
    return *settings;
}

SupportAutoParameter SupportSetting::GetAutoParameter() const {
    // The guard is released after the return value has been copied, so the copy is covered too.
    std::lock_guard<std::mutex> lock(mutex_);
    return auto_;
}

SupportManualParameter SupportSetting::GetManualParameter() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return manual_;
}

SupportTrunkParameter SupportSetting::GetTrunkParameter() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return trunk_;
}

SupportBranchParameter SupportSetting::GetBranchParameter() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return branch_;
}

SupportConeParameter SupportSetting::GetConeParameter() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cone_;
}

void SupportSetting::SetAutoParameter(const SupportAutoParameter& group) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto_ = group;
}

void SupportSetting::SetManualParameter(const SupportManualParameter& group) {
    std::lock_guard<std::mutex> lock(mutex_);
    manual_ = group;
}

void SupportSetting::SetTrunkParameter(const SupportTrunkParameter& group) {
    std::lock_guard<std::mutex> lock(mutex_);
    trunk_ = group;
}

void SupportSetting::SetBranchParameter(const SupportBranchParameter& group) {
    std::lock_guard<std::mutex> lock(mutex_);
    branch_ = group;
}

void SupportSetting::SetConeParameter(const SupportConeParameter& group) {
    std::lock_guard<std::mutex> lock(mutex_);
    cone_ = group;
}

void SupportSetting::SetAutoDensity(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto_.densityLevel = index;
}

// Both groups change under one lock, but a reader fetches them with two calls and may get one from
// before the change and one from after.
void SupportSetting::SetContactDiameter(double diameter) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto_.contactDiameter = diameter;
    manual_.contactDiameter = diameter;
}

void SupportSetting::SetManualBaseType(int baseType) {
    std::lock_guard<std::mutex> lock(mutex_);
    manual_.baseType = baseType;
}
