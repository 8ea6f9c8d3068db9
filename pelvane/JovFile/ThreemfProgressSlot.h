#pragma once
// lib3mf reports progress to a plain C callback, so reading and writing each
// keep one process-wide slot for the function that receives the
// percentages. Each slot is held for the whole of one read or one write:
// a second read (or write) waits until the first has finished.
#include <functional>
#include <mutex>

namespace JovCore {

using ThreemfProgress = std::function<bool(int)>;

class ThreemfProgressSlot {
  public:
    /// The slot for reads and the one for writes.
    static ThreemfProgressSlot& Reading();
    static ThreemfProgressSlot& Writing();

    /// Holds the slot with progress in it until destroyed, then empties it.
    class Use {
      public:
        Use(ThreemfProgressSlot& slot, ThreemfProgress progress);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        ThreemfProgressSlot& slot_;
        std::unique_lock<std::mutex> lock_;
    };

    /// What lib3mf's callback passes on: the function's answer (true when the
    /// slot is empty); false asks lib3mf to abort. percent -1 only asks.
    bool Forward(int percent);

  private:
    std::mutex busy_;
    ThreemfProgress progress_;
};

}  // namespace JovCore
