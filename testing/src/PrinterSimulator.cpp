/*
 * Plays a printer on the loopback interface, with one thread answering UDP discovery datagrams and
 * another serving TCP connections one after the other. A request line passes from Handle to
 * Answer, which applies silence, injected faults and scripted replies before Reply builds the
 * regular answer. Job blocks and uploads arrive in the same byte stream as the request lines, so
 * they are taken from the same buffer, and in full, before the next line is parsed. Calls from
 * test threads meet the server threads at mutex_, which is not held during socket waits. Start
 * must succeed before there is anything to talk to; Stop wakes both threads through a pipe, joins
 * them and then closes the descriptors.
 */
#include "testing/PrinterSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "testing/TimeScale.h"

namespace jov::testing {

namespace {

// Limits a single wait in Client::Fill, not a whole transfer: a peer that keeps sending a few
// bytes starts the time anew with each wait.
constexpr int kIoTimeoutMs = 10000;
// A length word with this value ends the job. It exceeds kMaxFrame, so it has to be tested before
// the size limit or the end of a job would be refused as a long frame.
constexpr std::uint32_t kEndFrame = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxFrame = 256u * 1024 * 1024;

// Splits at runs of white space, so an empty line gives no tokens and a value holding spaces is
// broken up. Commands that carry names or keys therefore search the raw line instead.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string token;
    while (in >> token) tokens.push_back(token);
    return tokens;
}

/// The text after the field letter of the first token after token 0 that
/// begins with it.
std::string Field(const std::vector<std::string>& tokens, const std::string& prefix) {
    // Starts at 1 so that the command itself cannot match. For "F103 L200 S5" the prefix "L" gives
    // "200"; where several tokens match, the first one wins.
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i].rfind(prefix, 0) == 0) return tokens[i].substr(prefix.size());
    // An absent field and a field letter with nothing behind it both come back empty, so callers
    // cannot tell them apart.
    return {};
}

// Reads the leading digits and ignores what follows them, so "12abc" gives 12. Text without a
// number, an empty string and a value beyond 64 bits make stoull throw and end up as 0.
std::uint64_t ToU64(const std::string& text) {
    try {
        return std::stoull(text);
    } catch (...) {
        return 0;
    }
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE would end the whole process by default. The loop is needed because send may
        // accept only part of the data.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Received bytes not yet taken; taking from the front moves nothing.
class InBuffer {
  public:
    bool empty() const { return size() == 0; }
    std::size_t size() const { return bytes_.size() - offset_; }
    // Valid only until the next append or erase, which may move or clear the bytes. Callers copy
    // what they need before they erase.
    const char* data() const { return bytes_.data() + offset_; }
    char operator[](std::size_t i) const { return bytes_[offset_ + i]; }
    void append(const char* data, std::size_t n) { bytes_.append(data, n); }
    std::size_t find(char c) const {
        // The search starts at the first unread byte and the result is counted from there, as the
        // other members count. The npos value is passed on unchanged, since subtracting the offset
        // would make it look like a position.
        const std::size_t at = bytes_.find(c, offset_);
        return at == std::string::npos ? at : at - offset_;
    }
    // The position is ignored here too: the bytes are always taken from the unread front.
    std::string substr(std::size_t, std::size_t n) const { return bytes_.substr(offset_, n); }
    /// Takes n bytes from the front (pos is always 0).
    void erase(std::size_t, std::size_t n) {
        offset_ += n;
        // A drained buffer is reset without moving a byte, which is the usual end of a read.
        if (offset_ == bytes_.size()) {
            bytes_.clear();
            offset_ = 0;
        } else if (offset_ > (1u << 20)) {
            // The consumed prefix is cut off only once it exceeds 1 MiB. Unread bytes are thus
            // moved rarely, while the string does not keep everything ever received.
            bytes_.erase(0, offset_);
            offset_ = 0;
        }
    }

  private:
    std::string bytes_;
    std::size_t offset_ = 0;
};

}  // namespace

// State of one connection, living on the stack of Handle for as long as the connection is served.
// Jobs outlive it in jobs_, which is why it holds an index: a pointer would dangle when the vector
// grows.
struct PrinterSimulator::Client {
    // Borrowed: ServeTcp closes it or hands it to stalledFds_.
    int fd = -1;
    InBuffer buffer;
    int job = -1;  // index into jobs_ of the job being received
    // Frame parser of the job stream.
    unsigned char header[4] = {};
    // Bytes of the length word gathered so far. It is kept between calls because a credit can run
    // out in the middle of the word.
    int headerHave = 0;
    std::uint64_t frameRemaining = 0;
    // Collects the payload only when options_.keepFrames is set; otherwise the bytes are merely
    // counted.
    std::vector<std::uint8_t> frame;
    bool inFrame = false;
    bool opened = false;  // a job opened by F353 waits for its F103
    bool stall = false;   // Fault::Stall: after this answer, read nothing more
    bool close = false;   // close the connection after this answer (a restart)
    bool park = false;    // the job stalled: keep the connection open, unread

    // Read end of the wake pipe, also borrowed, so that a wait for data ends when Stop is called.
    int wake = -1;

    bool Fill() {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        // A timeout, a poll error and a stop request are all reported as false. The stop request
        // wins even when data is waiting.
        if (::poll(p, 2, ScaledMs(kIoTimeoutMs)) <= 0 || p[1].revents) return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
};

PrinterSimulator::PrinterSimulator() : PrinterSimulator(Options()) {}
PrinterSimulator::PrinterSimulator(Options options) : options_(std::move(options)) {}
PrinterSimulator::~PrinterSimulator() {
    // Destroying a std::thread that is still joinable terminates the process, so the threads have
    // to be joined first.
    Stop();
}

// Port 0 lets the kernel choose a free port; getsockname then reads back the real one. On failure
// the descriptors opened so far stay in the members until Stop closes them.
bool PrinterSimulator::Start(unsigned short tcpPort, unsigned short udpPort) {
    if (::pipe(wakePipe_) != 0) return false;
    // Zero point for silentAfterMs and silentForMs.
    started_ = std::chrono::steady_clock::now();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    address.sin_port = htons(tcpPort);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 8) != 0)
        return false;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    tcpPort_ = ntohs(address.sin_port);

    // A configured list of ports replaces the udpPort argument altogether.
    const std::vector<unsigned short> ports =
        options_.udpPorts.empty() ? std::vector<unsigned short>{udpPort} : options_.udpPorts;
    udpPorts_.clear();
    for (const unsigned short port : ports) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        // Stored before bind, so that Stop also closes the socket of a port that could not be
        // bound.
        udpFds_.push_back(fd);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        address.sin_port = htons(port);
        // getsockname writes to length, so it is set again for each socket.
        length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) return false;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        udpPorts_.push_back(ntohs(address.sin_port));
    }

    // The threads start last: the ports and descriptors they read are settled by then, and a Start
    // that fails earlier leaves no thread to join.
    tcpThread_ = std::thread([this] { ServeTcp(); });
    udpThread_ = std::thread([this] { ServeUdp(); });
    return true;
}

void PrinterSimulator::Stop() {
    // Nobody reads this byte. The pipe therefore stays readable and wakes both threads, whichever
    // poll they are in or reach later.
    if (wakePipe_[1] >= 0) {
        const char byte = 1;
        (void)!::write(wakePipe_[1], &byte, 1);
    }
    // Both joins come before any close, since a thread could otherwise poll a descriptor number
    // that the system has already given to something else.
    if (tcpThread_.joinable()) tcpThread_.join();
    if (udpThread_.joinable()) udpThread_.join();
    // Setting the descriptors to -1 lets Stop run again, as it does when the destructor follows an
    // explicit call.
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    for (const int fd : udpFds_) ::close(fd);
    udpFds_.clear();
    std::lock_guard lock(mutex_);
    for (const int fd : stalledFds_) ::close(fd);
    stalledFds_.clear();
}

int PrinterSimulator::StalledConnections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(stalledFds_.size());
}

bool PrinterSimulator::StalledConnectionsClosedByPeer() const {
    std::lock_guard lock(mutex_);
    // Without this test the loop would find no open connection and report true although nothing
    // had stalled.
    if (stalledFds_.empty()) return false;
    for (const int fd : stalledFds_) {
        // Looked at without reading: the unread bytes stay where they are.
        pollfd p{fd, POLLRDHUP, 0};
        // A timeout of 0 asks for the present state only. One connection that the peer still keeps
        // open is enough for the answer false.
        if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
            return false;
    }
    return true;
}

// Tells whether enough frames have come in for the job to stop being read. Called by TakeJobBlock
// after each finished frame with mutex_ held, so a setting of 0 percent stalls after the first
// frame.
bool PrinterSimulator::StallsNow(const Job& job) const {
    if (options_.stallJobAtPercent < 0) return false;
    for (const std::string& line : job.announcements) {
        if (line.rfind("F103 ", 0) != 0) continue;
        const std::uint64_t layers = ToU64(Field(Split(line), "L"));
        // Multiplies instead of dividing, so nothing is rounded: at 50 percent of L200 the job
        // stalls with frame 100, as 100 * 100 reaches 50 * 200. A missing layer count reads as 0
        // and must be excluded, because the comparison would then hold at once.
        return layers > 0 && job.frameCount * 100 >=
                                 static_cast<std::uint64_t>(options_.stallJobAtPercent) * layers;
    }
    return false;
}

void PrinterSimulator::ServeUdp() {
    std::vector<pollfd> fds;
    for (const int fd : udpFds_) fds.push_back({fd, POLLIN, 0});
    // The wake pipe goes last, which is why the loop over the sockets stops one short of the end.
    fds.push_back({wakePipe_[0], POLLIN, 0});
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds.back().revents) return;
        for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            char datagram[1500];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            // MSG_DONTWAIT keeps the thread from hanging here, out of reach of the wake pipe, when
            // poll reported a socket that has no datagram to give after all.
            const ssize_t n = ::recvfrom(fds[i].fd, datagram, sizeof datagram, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            // The length test comes first: it covers the -1 of a failed receive and keeps memcmp
            // away from bytes that were not received.
            if (n < 4 || std::memcmp(datagram, "F195", 4) != 0) continue;
            // Counted before the silence test, so probes that get no answer are counted as well.
            ++discoveries_;
            if (!options_.answerDiscovery || Silent()) continue;
            const unsigned short port =
                options_.discoveryTcpPort != 0 ? options_.discoveryTcpPort : tcpPort_;
            const std::string reply =
                "F195 OK P:" + std::to_string(port) + " S:" + options_.serial + "\n";
            ::sendto(fds[i].fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     length);
            // Each twin is announced with the same serial but a port of its own, so one probe
            // brings several answers that differ only in the port.
            for (const unsigned short twin : options_.twinTcpPorts) {
                const std::string answer =
                    "F195 OK P:" + std::to_string(twin) + " S:" + options_.serial + "\n";
                ::sendto(fds[i].fd, answer.data(), answer.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }
}

void PrinterSimulator::WaitForStop(int fd) {
    // Reads nothing: what the peer sends backs up until Stop.
    pollfd p{wakePipe_[0], POLLIN, 0};
    // poll returns a negative value when it is interrupted, and the wait then simply starts again.
    // The wake pipe ends it.
    while (::poll(&p, 1, -1) < 0) {
    }
    (void)fd;
}

void PrinterSimulator::ServeTcp() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        // The next connection is accepted only after Handle has returned for the current one;
        // until then it waits in the listen queue.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // True means the connection is parked: the descriptor passes to stalledFds_ and stays open
        // and unread until Stop. Otherwise it is closed here.
        if (Handle(fd)) {
            std::lock_guard lock(mutex_);
            stalledFds_.push_back(fd);
        } else {
            ::close(fd);
        }
    }
}

bool PrinterSimulator::Handle(int fd) {
    Client client;
    client.fd = fd;
    client.wake = wakePipe_[0];
    for (;;) {
        std::size_t end;
        // Looks in the buffer before receiving, because one receive may bring several requests, or
        // a request together with the bytes that follow it. Unlike Fill, this wait has no time
        // limit, so a client may stay idle between requests.
        while ((end = client.buffer.find('\n')) == std::string::npos) {
            // Either more request bytes or the wake pipe.
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return false;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            client.buffer.append(chunk, static_cast<std::size_t>(n));
        }
        std::string line = client.buffer.substr(0, end);
        client.buffer.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // False from Answer ends the service of this connection; park then decides whether
        // ServeTcp closes it or keeps it.
        if (!Answer(client, line)) return client.park;
    }
}

bool PrinterSimulator::Silent() const {
    if (silent_.load()) return true;
    if (options_.silentAfterMs < 0) return false;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started_)
                           .count();
    // With silentAfterMs 1000 and silentForMs 500 the printer is mute from 1000 ms up to, but not
    // including, 1500 ms after Start. A negative silentForMs leaves it mute for good.
    return since >= options_.silentAfterMs &&
           (options_.silentForMs < 0 || since < options_.silentAfterMs + options_.silentForMs);
}

// Finds the oldest injected fault that fits the command and uses up one of its times. Returns
// false and leaves fault untouched when none fits.
bool PrinterSimulator::TakeFault(int number, Fault& fault) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // Command 0 in an entry fits every request.
        if (it->command != 0 && it->command != number) continue;
        fault = it->fault;
        // The fault has been copied out before this, as erase destroys the entry. The count is
        // lowered after use, so an entry injected with 0 times still fires once.
        if (--it->times <= 0) faults_.erase(it);
        return true;
    }
    return false;
}

// Answers one request line and returns whether the connection goes on being read. Faults that
// prevent an answer come first, then scripted replies, then faults that replace the answer, and
// last the regular Reply.
bool PrinterSimulator::Answer(Client& client, const std::string& line) {
    const std::vector<std::string> tokens = Split(line);
    int number = -1;
    if (!tokens.empty() && tokens[0].size() > 1 && tokens[0][0] == 'F') {
        try {
            // stoi throws when no digits follow the F or the number is too large; number then
            // stays -1 and the line is left unanswered.
            number = std::stoi(tokens[0].substr(1));
        } catch (...) {
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Logged before anything can suppress the answer, so Requests also lists lines that were
        // ignored, dropped or malformed.
        requests_.push_back(line);
    }
    if (number < 0 || Silent()) return true;

    Fault fault{};
    // Taken only after the silence test, so requests during a silent period do not use up injected
    // faults.
    const bool faulty = TakeFault(number, fault);
    if (faulty && fault == Fault::Drop) return false;
    if (faulty && fault == Fault::Silence) return true;

    if (faulty && fault == Fault::Late)
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.lateReplyMs));
    // Set anew for every request, and before Reply runs, because the credit case there must leave
    // the job data unread when stalling.
    client.stall = faulty && fault == Fault::Stall;
    std::string reply;
    bool scripted = false;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [request, answer] : scripted_) {
            // The request must match the whole line or be followed by a space, so a script for
            // "F10" does not catch "F103". A scripted answer bypasses Reply, and with it any
            // change to jobs or settings.
            if (line == request || line.rfind(request + " ", 0) == 0) {
                reply = answer;
                scripted = true;
                break;
            }
        }
    }
    if (!scripted) {
        if (faulty && fault == Fault::ForeignNumber) {
            reply = "F" + std::to_string(number == 101 ? 102 : 101) + " OK";
        } else if (faulty && fault == Fault::NotOk) {
            reply = "F" + std::to_string(number) + " ERR";
        } else if (faulty && fault == Fault::Garbage) {
            reply = "\x01\x7f#~ \x02\x03";
        } else {
            reply = Reply(client, line, number);
        }
    }
    // Empty means that Reply has already sent its own answer or has none to give, or that the
    // script asks for no answer. The flags set on the way still decide what becomes of the
    // connection.
    if (reply.empty()) {
        if (client.stall) WaitForStop(client.fd);
        return !client.stall && !client.close && !client.park;
    }
    reply += options_.crlf ? "\r\n" : "\n";
    if (faulty && fault == Fault::Split) {
        // "F103 OK" with its line feed is 8 bytes and goes out as 4 and 4. TCP_NODELAY and the
        // pause make it likely that the peer sees two separate reads.
        const std::size_t half = reply.size() / 2;
        if (!SendAll(client.fd, reply.data(), half)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (!SendAll(client.fd, reply.data() + half, reply.size() - half)) return false;
    } else if (!SendAll(client.fd, reply.data(), reply.size())) {
        return false;
    }
    // The answer is out by now, so the peer finds a connection that has just worked and then goes
    // quiet.
    if (client.stall) WaitForStop(client.fd);
    return !client.stall && !client.close;
}

// Appends exactly count bytes to out, starting with those that came in along with the request.
// Must be called without mutex_, as Fill may wait; on false, out holds what had arrived until
// then.
bool PrinterSimulator::TakeRaw(Client& client, std::uint64_t count,
                               std::vector<std::uint8_t>& out) {
    while (count > 0) {
        if (client.buffer.empty() && !client.Fill()) return false;
        // Bytes beyond count stay in the buffer, where Handle finds them as the next request line.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, client.buffer.size()));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(client.buffer.data());
        out.insert(out.end(), bytes, bytes + n);
        client.buffer.erase(0, n);
        count -= n;
    }
    return true;
}

// Reads up to credit bytes of the framed job stream. Length words count against the credit too:
// with a credit of 16 and frames of 10 bytes, the first frame takes 14 and the last 2 bytes begin
// the next length word. The parser state is kept in client, so the next call goes on from there.
bool PrinterSimulator::TakeJobBlock(Client& client, std::uint64_t credit) {
    std::uint64_t taken = 0;
    while (taken < credit) {
        // Waits before taking the lock, so that test threads can look at the simulator while the
        // sender pauses.
        if (client.buffer.empty() && !client.Fill()) return false;
        std::lock_guard lock(mutex_);
        if (client.job < 0) return false;
        Job& job = jobs_[static_cast<std::size_t>(client.job)];
        if (!client.inFrame) {
            client.header[client.headerHave++] = static_cast<unsigned char>(client.buffer[0]);
            client.buffer.erase(0, 1);
            ++taken;
            if (client.headerHave < 4) continue;
            client.headerHave = 0;
            // The length is little-endian: 10 27 00 00 in hexadecimal gives 10000. The top byte is
            // made unsigned before the shift, because a value of 128 or more would not fit a
            // signed int there.
            const std::uint32_t length = client.header[0] | (client.header[1] << 8) |
                                         (client.header[2] << 16) |
                                         (static_cast<std::uint32_t>(client.header[3]) << 24);
            if (length == kEndFrame) {
                job.complete = true;
                jobEnded_.notify_all();
                if (options_.printLayerMs > 0) {
                    // The Android family sends its three header parts first.
                    const bool android =
                        !job.announcements.empty() && job.announcements[0].rfind("F508", 0) == 0;
                    const std::size_t parts = android ? 3 : 0;
                    // A job opened by F508 that brought 203 frames thus prints 200 layers. With
                    // nothing left after the subtraction no print is started.
                    const int layers =
                        static_cast<int>(job.frameCount > parts ? job.frameCount - parts : 0);
                    // mutex_ is already held here, and StartPrint would try to take it a second
                    // time.
                    if (layers > 0) StartPrintLocked(layers, options_.printLayerMs);
                }
                // Returns even if credit is left over: what follows the end word is a request line
                // again.
                return true;
            }
            if (length > kMaxFrame) {
                job.error = "frame too long";
                return false;
            }
            client.frame.clear();
            client.frameRemaining = length;
            client.inFrame = true;
        } else {
            // Takes no more than the frame still needs, the buffer holds and the credit allows, so
            // neither the next length word nor the next request is swallowed.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
                {client.frameRemaining, client.buffer.size(), credit - taken}));
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(client.buffer.data());
            if (options_.keepFrames) client.frame.insert(client.frame.end(), bytes, bytes + n);
            job.frameBytes += n;
            client.buffer.erase(0, n);
            client.frameRemaining -= n;
            taken += n;
        }
        // Also reached straight after a length word of 0, so an empty frame counts as a frame.
        if (client.inFrame && client.frameRemaining == 0) {
            ++job.frameCount;
            if (options_.keepFrames) job.frames.push_back(std::move(client.frame));
            client.frame.clear();
            client.inFrame = false;
            if (StallsNow(job)) {
                // The return value alone would not tell a stall from an error. The flag makes
                // Answer stop and ServeTcp keep the connection open.
                client.park = true;
                return false;
            }
        }
    }
    return true;
}

// Carries out the command and returns its answer without a line ending, which Answer adds. An
// empty result means that the case sent its answer itself or that the transfer failed.
std::string PrinterSimulator::Reply(Client& client, const std::string& line, int number) {
    const std::vector<std::string> t = Split(line);
    const std::string n = "F" + std::to_string(number);
    const std::string s = Field(t, "S");
    // A unique_lock, because the cases that exchange data have to release it around their socket
    // calls and take it again afterwards.
    std::unique_lock lock(mutex_);
    // Files the request with the job being received; without an open job the line is dropped here
    // and only remains in requests_.
    auto jobLine = [&] {
        if (client.job >= 0)
            jobs_[static_cast<std::size_t>(client.job)].announcements.push_back(line);
    };
    // Also resets the frame parser, since the previous job on this connection may have ended in
    // the middle of a frame.
    auto newJob = [&] {
        jobs_.emplace_back();
        client.job = static_cast<int>(jobs_.size()) - 1;
        client.inFrame = false;
        client.headerHave = 0;
        jobLine();
    };
    switch (number) {
        case 101:
            return n + " OK V:" + options_.version + " N:1 M:" + options_.model +
                   " S:" + options_.serial + " C:0";
        case 102: {
            // A running print takes precedence and does not advance the list of statuses, which
            // continues where it stood once the print is over.
            const std::string printing = PrintStatus();
            if (!printing.empty()) return n + " OK " + printing;
            // The last status repeats: with two entries the third and later queries get the second
            // one again. The index is bounded here because it keeps growing below.
            const std::string status =
                options_.statuses.empty()
                    ? "S0"
                    : options_.statuses[std::min(statusIndex_, options_.statuses.size() - 1)];
            ++statusIndex_;
            return n + " OK " + status;
        }
        case 103:
            // F103 opens a job, unless the Vemmo family opened it with F353.
            if (client.opened) {
                jobLine();
                client.opened = false;
            } else {
                newJob();
            }
            return n + " OK";
        case 353:
            newJob();
            // Makes the next F103 join this job instead of opening another one.
            client.opened = true;
            return n + " OK";
        case 355:
        case 367:
            jobLine();
            return n + " OK";
        case 508:
            newJob();
            return n + " OK";
        case 501: {
            jobLine();
            const std::uint64_t size = ToU64(s);
            // Released for the transfer, which may take long. The acknowledgement is sent from
            // here because it has to go out before the payload is read, whereas a returned answer
            // would follow it.
            lock.unlock();
            const std::string ok = n + " OK" + (options_.crlf ? "\r\n" : "\n");
            if (!SendAll(client.fd, ok.data(), ok.size())) return {};
            std::vector<std::uint8_t> preview;
            if (!TakeRaw(client, size, preview)) return {};
            lock.lock();
            if (client.job >= 0) jobs_[static_cast<std::size_t>(client.job)].preview = preview;
            return {};
        }
        case 500:
            jobLine();
            return n + " OK";
        case 117:
        case 503: {
            // As with the statuses, the last credit repeats; an empty list grants 0.
            const std::uint64_t credit =
                options_.credits.empty()
                    ? 0
                    : options_.credits[std::min(creditIndex_, options_.credits.size() - 1)];
            ++creditIndex_;
            lock.unlock();
            const std::string reply =
                n + " OK S" + std::to_string(credit) + (options_.crlf ? "\r\n" : "\n");
            if (!SendAll(client.fd, reply.data(), reply.size())) return {};
            // The granted bytes have to be consumed before the next line is parsed, or Handle
            // would take job data for requests. When stalling they are left unread.
            if (!client.stall && credit > 0 && client.job >= 0) TakeJobBlock(client, credit);
            return {};
        }
        case 104:
            if (s == "2" && client.job >= 0) {
                jobs_[static_cast<std::size_t>(client.job)].cancelled = true;
                // A cancelled job counts as ended, so WaitForJobEnd has to be woken here as well.
                jobEnded_.notify_all();
            }
            return n + " OK";
        case 105: {
            const Resin& r = options_.resin;
            return n + " OK S" + std::to_string(r.state) + " R" + std::to_string(r.remaining) +
                   " C:" + r.name + " V" + std::to_string(r.v) + " P" + std::to_string(r.p) + " Q" +
                   r.q;
        }
        case 107:
            PrintStatus();
            return n + " OK L" + std::to_string(totalLayers_) + " T" +
                   std::to_string(totalSeconds_);
        case 120: {
            const Resin& r = options_.resin;
            return n + " OK S" + std::to_string(r.state) + " T" + std::to_string(r.total) + " N" +
                   r.shortName + " D" + std::to_string(r.percent) + " E" + r.expiry + " L" + r.lot +
                   " R" + std::to_string(r.r);
        }
        case 157:
            if (!options_.jobRecords.empty()) {
                const std::string count = std::to_string(options_.jobRecords.size());
                return n + " OK M" + count + " T" + count;
            }
            return n + " OK M2 T3";
        case 169: {
            const JobCounter& c = options_.jobCounter;
            return n + " OK W" + std::to_string(c.w) + " X" + std::to_string(c.x) + " Y" +
                   std::to_string(c.y) + " Z" + std::to_string(c.z) + " K" + std::to_string(c.k);
        }
        case 170:
            return n + " OK X" + std::to_string(lastUpdatedIndex_);
        case 171:
            try {
                lastUpdatedIndex_ = std::stoi(s);
            } catch (...) {
                return n + " ERR";
            }
            return n + " OK";
        case 174:
        case 175:
        case 176:
        case 177: {
            JobRecord record;
            if (!options_.jobRecords.empty()) {
                // Indexes start at 1. A missing or unreadable index becomes 0 and is refused.
                const std::size_t index = ToU64(s);
                if (index == 0 || index > options_.jobRecords.size()) return n + " ERR";
                record = options_.jobRecords[index - 1];
            } else {
                // Made up from the index.
                const std::string index = s.empty() ? "0" : s;
                record.x = static_cast<int>(ToU64(index));
                record.name = record.info = "Job" + index;
            }
            auto i = [](int v) { return std::to_string(v); };
            // The four commands share the lookup above; each sends a different part of the same
            // record.
            if (number == 174)
                return n + " OK X" + i(record.x) + " Y" + i(record.y) + " Z" + i(record.z) + " L" +
                       i(record.layers) + " R" + record.name;
            if (number == 175)
                return n + " OK P" + i(record.p) + " T" + i(record.t) + " K" + i(record.k) + " Q" +
                       i(record.q);
            if (number == 176)
                return n + " OK E" + record.e + " R" + i(record.r) + " H" + i(record.h) + " A" +
                       record.a;
            return n + " OK V" + i(record.v) + " I" + record.info + " =" + record.packed;
        }
        case 186:
            return n + " OK PDSetValue:120 LaserPower:85";
        case 301: {
            const int tank = options_.tankType;
            // Tank type 0 gives V_S0 and T_T0, type 1 gives V_S1 and T_T1, and any other value
            // gives V_S1 with T_T0.
            return n + " OK C_T0 C_B0 ZLT1 ZLB0 V_S" + (tank == 0 ? "0" : "1") +
                   " L_S0 W_H0 Y_H0 Y_F0 C_P1 C_LI0 P_S0 T_T" + (tank == 1 ? "1" : "0");
        }
        case 303:
            return n + " OK LSU:1 P1:100 P2:110 P3:120 P4:130 P5:140";
        case 327:
            return n +
                   " OK S:1 C:2 P:3 L:4 T:5 W:6 Y:7 C1:11 C2:12 C3:13 L1:21 L2:22 L3:23 Z1:31 "
                   "Z2:32 T1:41 T2:42 T3:43";
        case 335:
            return n + " OK S1";
        case 356:
            return n + " OK A:1 B:2";
        case 369:
            return n + " X" + scaling_[0] + " Y" + scaling_[1] + " Z" + scaling_[2] + " OK";
        case 370: {
            // X9985.000000: kept as the whole number.
            const char* keys[] = {"X", "Y", "Z"};
            for (int i = 0; i < 3; ++i) {
                const std::string v = Field(t, keys[i]);
                if (v.empty()) return n + " ERR";
                // "9985.000000" is cut at the point and kept as "9985"; text without a point is
                // used whole. The round trip through a number also drops leading zeros.
                scaling_[i] = std::to_string(ToU64(v.substr(0, v.find('.'))));
            }
            return n + " OK";
        }
        case 515:
            return n + " OK R0";
        case 839:
            return n + " OK A1 B2 E3 G4 T5";
        case 190: {
            const std::size_t index = ToU64(s);
            // Index 0 asks for the number of access points, so it is tested on the text: an
            // unreadable index also becomes 0 but must get the error.
            if (s == "0") return n + " OK S" + std::to_string(options_.accessPoints.size());
            if (index == 0 || index > options_.accessPoints.size()) return n + " ERR S0";
            const AccessPoint& ap = options_.accessPoints[index - 1];
            return n + " OK M1 <" + ap.ssid + "> C" + ap.c + " R-40 S" + ap.s;
        }
        case 191: {
            if (s == "2") {
                joinedSsid_.clear();
                return n + " OK";
            }
            // Works on the raw line, because names and keys may contain spaces.
            const std::size_t open = line.find("SSID=<");
            const std::size_t close = line.find("> KEY=<");
            // The last bracket ends the key, so a key may itself contain '>'.
            const std::size_t keyEnd = line.rfind('>');
            if (open == std::string::npos || close == std::string::npos) return n + " ERR";
            // 6 is the length of "SSID=<" and 7 that of "> KEY=<". In "SSID=<ab> KEY=<cd>" the
            // parts are found at 0, 8 and 17, which gives 2 characters for the name and 17 - 8 - 7
            // = 2 for the key.
            const std::string ssid = line.substr(open + 6, close - open - 6);
            const std::string key = line.substr(close + 7, keyEnd - close - 7);
            for (const AccessPoint& ap : options_.accessPoints) {
                if (ap.ssid == ssid && ap.key == key) {
                    joinedSsid_ = ssid;
                    return n + " OK";
                }
            }
            return n + " ERR M:4 X:0";
        }
        case 192:
            if (s == "0") return n + " OK S0";
            if (s == "1") return n + " OK S1 C" + (joinedSsid_.empty() ? "0" : "1") + " M0 R-40";
            if (s == "2") return n + " OK S2 SSID=<" + joinedSsid_ + ">";
            if (s == "3") return n + " OK S3 IP=<127.0.0.1>";
            if (s == "4") return n + " OK S4 SUB=<255.0.0.0>";
            if (s == "5") return n + " OK S5 GATE=<127.0.0.1>";
            if (s == "6") return n + " OK S6 DNS1=<127.0.0.1>";
            if (s == "7") return n + " OK S7 DNS2=<127.0.0.1>";
            if (s == "8") return n + " OK S8 MAC=<00:11:22:33:44:66>";
            return n + " OK S" + s;
        case 196: {
            const std::size_t eq = line.find('=');
            // Everything after the first '=' is the name, spaces included; a line without one
            // clears it.
            options_.nickname = eq == std::string::npos ? std::string() : line.substr(eq + 1);
            return n + " OK";
        }
        case 197:
            return n + " OK " + options_.nickname;
        case 140:
            return n + " OK S" + (zCompensation_ ? "1" : "0");
        case 141:
            zCompensation_ = s == "1";
            return n + " OK";
        case 188:
            try {
                laserPower_ = std::stoi(s);
            } catch (...) {
                return n + " ERR";
            }
            return n + " OK 1 LaserPower:=" + std::to_string(laserPower_);
        case 189:
            return n + " OK S" + std::to_string(laserPower_);
        case 106:
        case 506: {
            const std::uint64_t size = ToU64(s);
            lock.unlock();
            const std::string ok = n + " OK" + (options_.crlf ? "\r\n" : "\n");
            if (!SendAll(client.fd, ok.data(), ok.size())) return {};
            std::vector<std::uint8_t> data;
            if (!TakeRaw(client, size, data)) return {};
            lock.lock();
            firmware_[number] = std::move(data);
            // Set only after the whole image has arrived, so the transfer itself is still
            // acknowledged.
            if (options_.silentAfterFirmware) silent_ = true;
            if (number == 106) {
                // The engine installs its image and comes back with the new version.
                options_.version = options_.updatedVersion;
                // The answer to F106 went out before the data, so the connection ends as soon as
                // Answer sees the empty result.
                client.close = options_.restartAfterUpdate;
            } else {
                androidReceived_ = true;
            }
            return {};
        }
        case 507:
            // The new version takes effect only after a complete F506 upload, and once per upload;
            // otherwise F507 is merely acknowledged.
            if (androidReceived_) {
                options_.androidVersion = options_.updatedAndroidVersion;
                androidReceived_ = false;
                client.close = options_.restartAfterUpdate;
                // The reply goes out before the restart.
            }
            return n + " OK";
        case 160: {
            const std::uint64_t size = ToU64(s);
            lock.unlock();
            // This command has two answers: START before the data, and FINISH as the regular
            // result after it. Silence after the firmware suppresses the second one.
            const std::string ok = n + " OK START" + (options_.crlf ? "\r\n" : "\n");
            if (!SendAll(client.fd, ok.data(), ok.size())) return {};
            std::vector<std::uint8_t> data;
            if (!TakeRaw(client, size, data)) return {};
            lock.lock();
            firmware_[number] = std::move(data);
            options_.panelVersion = options_.updatedPanelVersion;
            if (options_.silentAfterFirmware) {
                silent_ = true;
                return {};
            }
            // The panel reports the end of its update without being asked.
            return n + " OK FINISH";
        }
        case 310:
            return n + " OK V" + options_.panelVersion + " L1";
        case 504:
            return n + " OK V" + options_.androidVersion;
        case 366:
        case 550:
            return n + " OK M00:11:22:33:44:55";
        case 708:
            // The default keys keep the colon: the use time reads ":1234".
            return n + " OK V:1234";
        default:
            if (number == 354) return n + " ERR";
            return n + " OK";
    }
}

void PrinterSimulator::InjectFault(int command, Fault fault, int times) {
    std::lock_guard lock(mutex_);
    faults_.push_back({command, fault, times});
}
// Replaces the answer of a request already scripted and keeps its place in the list, which matters
// because Answer takes the first match.
void PrinterSimulator::SetReply(const std::string& request, std::string reply) {
    std::lock_guard lock(mutex_);
    for (auto& entry : scripted_) {
        if (entry.first == request) {
            entry.second = std::move(reply);
            return;
        }
    }
    scripted_.emplace_back(request, std::move(reply));
}
void PrinterSimulator::ClearReplies() {
    std::lock_guard lock(mutex_);
    scripted_.clear();
}
void PrinterSimulator::SetStatuses(std::vector<std::string> statuses) {
    std::lock_guard lock(mutex_);
    options_.statuses = std::move(statuses);
    // Starts the new list from its beginning; the old index could lie anywhere, even past the end.
    statusIndex_ = 0;
}
void PrinterSimulator::SetCredits(std::vector<std::uint64_t> credits) {
    std::lock_guard lock(mutex_);
    options_.credits = std::move(credits);
    creditIndex_ = 0;
}
// Changes both under one lock, so no request can meet the new credits without the fault or the
// fault with the old credits.
void PrinterSimulator::SetCreditsAndFault(std::vector<std::uint64_t> credits, int command,
                                          Fault fault, int times) {
    std::lock_guard lock(mutex_);
    options_.credits = std::move(credits);
    creditIndex_ = 0;
    faults_.push_back({command, fault, times});
}
void PrinterSimulator::SetResin(Resin resin) {
    std::lock_guard lock(mutex_);
    options_.resin = std::move(resin);
}
void PrinterSimulator::SetResinId(int id) {
    std::lock_guard lock(mutex_);
    options_.resin.v = id;
}
void PrinterSimulator::SetTankType(int type) {
    std::lock_guard lock(mutex_);
    options_.tankType = type;
}
void PrinterSimulator::SetJobRecords(std::vector<JobRecord> records) {
    std::lock_guard lock(mutex_);
    options_.jobRecords = std::move(records);
}
void PrinterSimulator::SetJobCounter(JobCounter counter) {
    std::lock_guard lock(mutex_);
    options_.jobCounter = counter;
}
void PrinterSimulator::StartPrint(int layers, int layerMs) {
    std::lock_guard lock(mutex_);
    StartPrintLocked(layers, layerMs);
}
// Requires mutex_ to be held. Starts the clock from which PrintStatus later derives the progress;
// no thread advances the print.
void PrinterSimulator::StartPrintLocked(int layers, int layerMs) {
    print_.active = layers > 0;
    print_.layers = std::max(layers, 0);
    // At least 1 ms, because PrintStatus divides by it.
    print_.layerMs = std::max(layerMs, 1);
    print_.finishMs = std::max(options_.finishMs, 0);
    print_.start = std::chrono::steady_clock::now();
    totalLayers_ = print_.layers;
    // Rounded up to whole seconds: 3 layers of 500 ms give (1500 + 999) / 1000 = 2. The product is
    // formed in 64 bits, since it could overflow an int.
    totalSeconds_ =
        static_cast<int>((static_cast<long long>(print_.layers) * print_.layerMs + 999) / 1000);
}
void PrinterSimulator::StopPrint() {
    std::lock_guard lock(mutex_);
    print_.active = false;
}
bool PrinterSimulator::Printing() const {
    std::lock_guard lock(mutex_);
    return PrintStatus().rfind("S1 ", 0) == 0;
}
bool PrinterSimulator::Finishing() const {
    std::lock_guard lock(mutex_);
    return PrintStatus() == "S12";
}
// Derives the state of the print from the time elapsed, and returns an empty string when none is
// active. Requires mutex_, even for the const queries, because it also retires a finished print.
std::string PrinterSimulator::PrintStatus() const {
    if (!print_.active) return {};
    const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - print_.start)
                                  .count();
    // Layers count from 1. With 10 layers of 100 ms, 250 ms gives 250 / 100 + 1 = 3 and the status
    // "S1 L3 T0 R10 C30"; from 1000 ms on the result is 11, past the last layer.
    const long long layer = elapsed / print_.layerMs + 1;
    if (layer > print_.layers) {
        const long long printedMs = static_cast<long long>(print_.layers) * print_.layerMs;
        if (elapsed < printedMs + print_.finishMs) return "S12";
        // The print ends only when someone asks after the finishing time is over; later queries
        // then return at the first line.
        print_.active = false;
        return {};
    }
    // T is the time the print has taken so far, in whole seconds.
    return "S1 L" + std::to_string(layer) + " T" + std::to_string(elapsed / 1000) + " R" +
           std::to_string(print_.layers) + " C" + std::to_string(layer * 100 / print_.layers);
}
std::string PrinterSimulator::Version() const {
    std::lock_guard lock(mutex_);
    return options_.version;
}
std::vector<std::string> PrinterSimulator::Requests() const {
    std::lock_guard lock(mutex_);
    // Hands out a copy made under the lock, so the caller can go through it while requests keep
    // coming in.
    return requests_;
}
std::vector<PrinterSimulator::Job> PrinterSimulator::Jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}
std::map<int, std::vector<std::uint8_t>> PrinterSimulator::Firmware() const {
    std::lock_guard lock(mutex_);
    return firmware_;
}
std::string PrinterSimulator::Nickname() const {
    std::lock_guard lock(mutex_);
    return options_.nickname;
}
std::string PrinterSimulator::JoinedSsid() const {
    std::lock_guard lock(mutex_);
    return joinedSsid_;
}
// Waits until count jobs in all have completed or been cancelled since the simulator was created,
// not since this call. Jobs that ended earlier count at once, while one that broke off with an
// error does not. Returns false if the scaled 10 seconds pass first.
bool PrinterSimulator::WaitForJobEnd(std::size_t count) {
    std::unique_lock lock(mutex_);
    return jobEnded_.wait_for(lock, Scaled(std::chrono::seconds(10)), [&] {
        return static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) {
                   return j.complete || j.cancelled;
               })) >= count;
    });
}

}  // namespace jov::testing
