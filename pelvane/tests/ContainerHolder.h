#pragma once
// Holds the job container's lock on a thread of its own, as a read or a
// build running elsewhere does, from construction until Release (or the end
// of its scope).
#include <QThread>

#include <atomic>
#include <thread>

#include "Jovvxn/JovFileWrapper.h"

namespace pelvane_test {

class ContainerHolder {
  public:
    ContainerHolder()
        : thread_([this] {
              JovFileWrapper::Instance().LockContainer();
              held_ = true;
              while (!release_) QThread::msleep(5);
              JovFileWrapper::Instance().UnlockContainer();
          }) {
        while (!held_) QThread::msleep(1);
    }
    ~ContainerHolder() { Release(); }
    ContainerHolder(const ContainerHolder&) = delete;
    ContainerHolder& operator=(const ContainerHolder&) = delete;

    void Release() {
        release_ = true;
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

}  // namespace pelvane_test
