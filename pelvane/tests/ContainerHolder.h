#pragma once
// Holds the job container's lock on a thread of its own, as a read or a
// build running elsewhere does, from construction until Release (or the end
// of its scope).

#include <atomic>
#include <thread>

#include "Jovvxn/JovFileWrapper.h"
#include "testing/BoundedWait.h"

namespace pelvane_test {

class ContainerHolder {
  public:
    ContainerHolder()
        : thread_([this] {
              JovFileWrapper::Instance().LockContainer();
              held_ = true;
              EXPECT_TRUE(jov::testing::WaitUntil([this] { return release_.load(); },
                                                  std::chrono::seconds(60)))
                  << "the container's lock was never released";
              JovFileWrapper::Instance().UnlockContainer();
          }) {
        EXPECT_TRUE(
            jov::testing::WaitUntil([this] { return held_.load(); }, std::chrono::seconds(30)))
            << "the container's lock was never taken";
    }
    ~ContainerHolder() { Release(); }
    ContainerHolder(const ContainerHolder&) = delete;
    ContainerHolder& operator=(const ContainerHolder&) = delete;

    void Release() {
        release_ = true;
        if (thread_.joinable())
            jov::testing::JoinWithin(thread_, std::chrono::seconds(30), "the lock holder");
    }

  private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

}  // namespace pelvane_test
