#pragma once
// The per-model collections and their factory.
#include "jovconfig/JovConfig.h"

namespace JovConfig {

#define JOV_CONFIG_COLLECTION(Name, jobFileType)                    \
    class Name : public ConfigCollectionBase {                      \
      public:                                                       \
        int GetJobFileType() const override { return jobFileType; } \
    };

JOV_CONFIG_COLLECTION(ConfigCollectionZ10, 0)
JOV_CONFIG_COLLECTION(ConfigCollectionZ10A, 2)
JOV_CONFIG_COLLECTION(ConfigCollectionArvo150vR, 4)
JOV_CONFIG_COLLECTION(ConfigCollectionDurano3400vR, 5)
JOV_CONFIG_COLLECTION(ConfigCollectionZUF, 2)
JOV_CONFIG_COLLECTION(ConfigCollectionArvo120vR, 3)
JOV_CONFIG_COLLECTION(ConfigCollectionZBRISA100VR, 2)
JOV_CONFIG_COLLECTION(ConfigCollectionZARVO100VR, 2)

#undef JOV_CONFIG_COLLECTION

/// A new, initialised collection for a printer type (owned by the library,
/// kept until the process ends); null for 7 and values outside 0..8.
ConfigCollectionBase* CreateConfigCollection(int printerType);

}  // namespace JovConfig
