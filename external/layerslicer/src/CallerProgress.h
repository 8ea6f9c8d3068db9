#pragma once
// The caller's progress callback as the slicing passes hear it: each report
// is forwarded until the caller cancels, after which every report says stop.
#include "layerslicer/LayerSlicer.h"

namespace layerslicer {

class CallerProgress {
  public:
    CallerProgress(LayerSlicerProgress progress, void* context)
        : progress_(progress), context_(context) {}

    bool Given() const { return progress_ != nullptr; }
    /// Whether the caller cancelled.
    bool Stopped() const { return stopped_; }

    /// Reports percent; false once the caller cancelled.
    bool operator()(double percent) {
        if (!progress_ || stopped_) return !stopped_;
        char cancel = 0;
        progress_(context_, static_cast<float>(percent), &cancel);
        stopped_ = cancel == 1;
        return !stopped_;
    }

  private:
    LayerSlicerProgress progress_;
    void* context_;
    bool stopped_ = false;
};

}  // namespace layerslicer
