#include "resources/Resources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitPelvaneResources() {
    Q_INIT_RESOURCE(pelvane);
}

void InitBuiltInResources() {
    static std::once_flag once;
    std::call_once(once, InitPelvaneResources);
}
