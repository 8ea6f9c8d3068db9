/*
 * Obtains the host program's version details from a function looked up by name at run time, so a
 * host without it still links and simply yields no version. A value set for testing takes
 * precedence until it is reset.
 */
#include "platform/HostVersion.h"

#include <dlfcn.h>

#include <mutex>

namespace jov::platform {
namespace {

// active is separate from value so that a test can also simulate a host without version details:
// active with an empty value.
struct Override {
    bool active = false;
    std::optional<HostVersion> value;
};

// Never destroyed: asked for by calls that may come after main returned.
std::mutex& OverrideMutex() {
    static auto* m = new std::mutex;
    return *m;
}

Override& TheOverride() {
    static auto* o = new Override;
    return *o;
}

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

}  // namespace

std::optional<HostVersion> GetHostVersion() {
    {
        // Released at the end of this block, so the provider is not called under the lock.
        std::lock_guard<std::mutex> lock(OverrideMutex());
        if (TheOverride().active) return TheOverride().value;
    }
    using Provider = const JovHostVersionInfo* (*)();
    auto provider = reinterpret_cast<Provider>(dlsym(RTLD_DEFAULT, "jov_host_version_info"));
    if (!provider) return std::nullopt;
    const JovHostVersionInfo* info = provider();
    if (!info) return std::nullopt;
    HostVersion v;
    // The texts are copied, so the result does not depend on how long the provider's strings live;
    // null becomes empty.
    v.assemblyVersion = Text(info->assemblyVersion);
    for (int i = 0; i < 4; ++i) v.fileVersion[i] = info->fileVersion[i];
    v.companyName = Text(info->companyName);
    v.productName = Text(info->productName);
    v.productVersion = Text(info->productVersion);
    return v;
}

void SetHostVersionForTesting(std::optional<HostVersion> version) {
    std::lock_guard<std::mutex> lock(OverrideMutex());
    TheOverride().active = true;
    TheOverride().value = std::move(version);
}

void ResetHostVersionForTesting() {
    std::lock_guard<std::mutex> lock(OverrideMutex());
    TheOverride() = Override{};
}

}  // namespace jov::platform
