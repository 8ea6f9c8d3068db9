#pragma once
// The byte channels to a printer: TCP and the USB printer-class device node.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace Jov::Connect {

class ITransport {
  public:
    virtual ~ITransport() = default;
    /// Writes all bytes; false when the channel failed.
    virtual bool Write(const void* data, std::size_t size) = 0;
    /// One reply, or an empty text when nothing could be read in time.
    virtual std::string ReadReply() = 0;
    /// Drops every byte that arrived and was not read yet: a late answer to
    /// an earlier request, or the rest of a reply longer than one read.
    virtual void DiscardPending() = 0;
    /// Callable from any thread: the read or write in progress ends at once
    /// and every later one fails; the channel stays open until destroyed.
    virtual void Abort() = 0;
};

/// The longest reply line over TCP; a longer line is dropped up to its line
/// feed and reads as no reply.
inline constexpr std::size_t kMaxReplyLine = 64 * 1024;

/// A reply over TCP is read up to its line end (LF), however many segments it
/// arrives in, or until the read time-out; bytes behind the line end are kept
/// for the next read. A line over kMaxReplyLine is dropped up to its LF, in
/// this read or the next ones.
class TcpTransport final : public ITransport {
  public:
    ~TcpTransport() override;
    /// Connects to a numeric IPv4 or IPv6 address; null on failure.
    static std::unique_ptr<TcpTransport> Open(const std::string& address, unsigned short port,
                                              int connectTimeoutMs, int readTimeoutMs);
    bool Write(const void* data, std::size_t size) override;
    std::string ReadReply() override;
    void DiscardPending() override;
    void Abort() override;

  private:
    explicit TcpTransport(int fd, int readTimeoutMs) : fd_(fd), readTimeoutMs_(readTimeoutMs) {}
    /// Drops what belongs to a line over the limit; false while its LF is
    /// still to come.
    bool SkipLongLine();
    int fd_;
    int readTimeoutMs_;
    std::string pending_;
    bool failed_ = false;
    bool skipping_ = false;  // inside a line over the limit
    std::atomic<bool> aborted_{false};
};

/// The USB printer-class node: one read of at most 512 bytes, ending at the
/// first NUL byte.
class UsbTransport final : public ITransport {
  public:
    ~UsbTransport() override;
    static std::unique_ptr<UsbTransport> Open(const std::string& node, int readTimeoutMs);
    bool Write(const void* data, std::size_t size) override;
    std::string ReadReply() override;
    void DiscardPending() override;
    /// The node cannot be shut down: its waits look at the flag every few
    /// tens of milliseconds.
    void Abort() override;

  private:
    explicit UsbTransport(int fd, int readTimeoutMs) : fd_(fd), readTimeoutMs_(readTimeoutMs) {}
    int fd_;
    int readTimeoutMs_;
    std::atomic<bool> aborted_{false};
};

}  // namespace Jov::Connect
