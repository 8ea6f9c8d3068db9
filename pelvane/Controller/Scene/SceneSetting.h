#pragma once
// Scene defaults: the build volume used when the workspace is reset and the
// zoom step of the view menu.
class SceneSetting {
  public:
    static SceneSetting* Instance();

    double PlatformWidth() const { return platformWidthMm_; }
    double PlatformDepth() const { return platformDepthMm_; }
    double PlatformHeight() const { return platformHeightMm_; }
    void SetPlatformSize(double widthMm, double depthMm, double heightMm);
    /// Zoom delta of one menu zoom step (the view zooms by 1 - delta / 6000).
    int ZoomStep() const { return zoomStep_; }
    /// The camera's distance from its target, stored by the camera.
    void SetViewDistance(double distance) { viewDistance_ = distance; }
    double ViewDistance() const { return viewDistance_; }

  private:
    SceneSetting() = default;
    double platformWidthMm_ = 64.0;
    double platformDepthMm_ = 40.0;
    double platformHeightMm_ = 120.0;
    int zoomStep_ = 600;
    double viewDistance_ = 125.0;
};
