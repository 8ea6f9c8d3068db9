/*
 * Keeps a table of version texts by index, filled by Initialize and read by Get.
 */
#include "Setting/ComponentVersions.h"

#include "Common/JovConfigWrapper.h"

ComponentVersions& ComponentVersions::Instance() {
    static ComponentVersions* const instance = new ComponentVersions();
    return *instance;
}

void ComponentVersions::Initialize() {
    static const char* const kFixed[] = {"1.1.1.39", "1.2.1.28", "1.3.1.26", "1.4.1.23",
                                         "1.5.1.13", "1.6.0.5",  "1.7.0.42", "1.8.0.1",
                                         "NA",       "NA",       "NA"};
    int index = 0;
    for (const char* version : kFixed) {
        versions_.emplace(index++, version);
    }
    // The loop leaves index at 11, one past the eleven fixed entries.
    versions_.emplace(index, JovConfigWrapper::Instance().GetSoftwareVersion().toStdString());
}

std::string ComponentVersions::Get(int index) {
    // operator[] inserts a missing index, so Get cannot be const.
    return versions_[index];
}
