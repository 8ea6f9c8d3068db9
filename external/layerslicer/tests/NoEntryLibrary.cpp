// A library in the application folder that lacks fnLayerslicer, for the
// loader's failure path in the support library's tests.
#include "platform/Export.h"

JOV_API int layerslicerTestOnly() {
    return 0;
}
