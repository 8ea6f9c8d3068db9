#pragma once
// The chosen printer: a transport behind the connection lock. Every exchange
// (one request and its reply, one read, or one block of raw data) holds the
// lock for itself alone.
#include <atomic>
#include <memory>
#include <mutex>

#include "Clock.h"
#include "IConnect.h"
#include "Transport.h"

namespace Jov::Connect {

class Connection final : public IConnect {
  public:
    Connection(std::unique_ptr<ITransport> transport, Clock& clock)
        : transport_(std::move(transport)), clock_(clock) {}

    std::string Execute(const std::string& request) override;
    std::string Receive() override;
    /// No pause once aborted: the retries that follow fail at once too.
    void Pause(std::chrono::milliseconds duration) override {
        if (!aborted_.load()) clock_.Sleep(duration);
    }

    /// Writes raw bytes (job or firmware data); false when the write failed.
    bool WriteData(const void* data, std::size_t size);
    /// From any thread, without the lock: the exchange in progress ends at
    /// once and every later one fails (no reply, a failed write).
    void Abort() {
        aborted_.store(true);
        transport_->Abort();
    }
    Clock& GetClock() { return clock_; }

  private:
    /// Drops the line end: one LF, and a CR in front of it.
    static std::string WithoutLineEnd(std::string reply);

    std::mutex mutex_;
    std::unique_ptr<ITransport> transport_;
    Clock& clock_;
    std::atomic<bool> aborted_{false};
};

}  // namespace Jov::Connect
