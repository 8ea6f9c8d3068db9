// A library that loads but exports none of the names the bindings look up:
// every binding method must then answer its own default.
#include "platform/Export.h"

JOV_API int jov_test_library_marker() {
    return 42;
}
