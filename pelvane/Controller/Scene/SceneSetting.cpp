#include "Controller/Scene/SceneSetting.h"

SceneSetting* SceneSetting::Instance() {
    static SceneSetting* instance = new SceneSetting;
    return instance;
}

void SceneSetting::SetPlatformSize(double widthMm, double depthMm, double heightMm) {
    platformWidthMm_ = widthMm;
    platformDepthMm_ = depthMm;
    platformHeightMm_ = heightMm;
}
