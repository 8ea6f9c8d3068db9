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

namespace jov::testing {

namespace {

constexpr int kIoTimeoutMs = 10000;
constexpr std::uint32_t kEndFrame = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxFrame = 256u * 1024 * 1024;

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
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i].rfind(prefix, 0) == 0) return tokens[i].substr(prefix.size());
    return {};
}

std::uint64_t ToU64(const std::string& text) {
    try {
        return std::stoull(text);
    } catch (...) {
        return 0;
    }
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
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
    const char* data() const { return bytes_.data() + offset_; }
    char operator[](std::size_t i) const { return bytes_[offset_ + i]; }
    void append(const char* data, std::size_t n) { bytes_.append(data, n); }
    std::size_t find(char c) const {
        const std::size_t at = bytes_.find(c, offset_);
        return at == std::string::npos ? at : at - offset_;
    }
    std::string substr(std::size_t, std::size_t n) const { return bytes_.substr(offset_, n); }
    /// Takes n bytes from the front (pos is always 0).
    void erase(std::size_t, std::size_t n) {
        offset_ += n;
        if (offset_ == bytes_.size()) {
            bytes_.clear();
            offset_ = 0;
        } else if (offset_ > (1u << 20)) {
            bytes_.erase(0, offset_);
            offset_ = 0;
        }
    }

  private:
    std::string bytes_;
    std::size_t offset_ = 0;
};

}  // namespace

struct PrinterSimulator::Client {
    int fd = -1;
    InBuffer buffer;
    int job = -1;  // index into jobs_ of the job being received
    // Frame parser of the job stream.
    unsigned char header[4] = {};
    int headerHave = 0;
    std::uint64_t frameRemaining = 0;
    std::vector<std::uint8_t> frame;
    bool inFrame = false;
    bool opened = false;  // a job opened by F353 waits for its F103

    int wake = -1;

    bool Fill() {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(p, 2, kIoTimeoutMs) <= 0 || p[1].revents) return false;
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
    Stop();
}

bool PrinterSimulator::Start(unsigned short tcpPort, unsigned short udpPort) {
    if (::pipe(wakePipe_) != 0) return false;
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

    udpFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::setsockopt(udpFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    address.sin_port = htons(udpPort);
    length = sizeof address;
    if (udpFd_ < 0 || ::bind(udpFd_, reinterpret_cast<sockaddr*>(&address), length) != 0)
        return false;
    ::getsockname(udpFd_, reinterpret_cast<sockaddr*>(&address), &length);
    udpPort_ = ntohs(address.sin_port);

    tcpThread_ = std::thread([this] { ServeTcp(); });
    udpThread_ = std::thread([this] { ServeUdp(); });
    return true;
}

void PrinterSimulator::Stop() {
    if (wakePipe_[1] >= 0) {
        const char byte = 1;
        (void)!::write(wakePipe_[1], &byte, 1);
    }
    if (tcpThread_.joinable()) tcpThread_.join();
    if (udpThread_.joinable()) udpThread_.join();
    for (int* fd : {&listenFd_, &udpFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void PrinterSimulator::ServeUdp() {
    for (;;) {
        pollfd fds[2] = {{udpFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        char datagram[1500];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(udpFd_, datagram, sizeof datagram, 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 4 || std::memcmp(datagram, "F195", 4) != 0) continue;
        ++discoveries_;
        if (!options_.answerDiscovery) continue;
        const std::string reply =
            "F195 OK P:" + std::to_string(tcpPort_) + " S:" + options_.serial + "\n";
        ::sendto(udpFd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

void PrinterSimulator::ServeTcp() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Handle(fd);
        ::close(fd);
    }
}

void PrinterSimulator::Handle(int fd) {
    Client client;
    client.fd = fd;
    client.wake = wakePipe_[0];
    for (;;) {
        std::size_t end;
        while ((end = client.buffer.find('\n')) == std::string::npos) {
            // Either more request bytes or the wake pipe.
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return;
            client.buffer.append(chunk, static_cast<std::size_t>(n));
        }
        std::string line = client.buffer.substr(0, end);
        client.buffer.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!Answer(client, line)) return;
    }
}

bool PrinterSimulator::TakeFault(int number, Fault& fault) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->command != 0 && it->command != number) continue;
        fault = it->fault;
        if (--it->times <= 0) faults_.erase(it);
        return true;
    }
    return false;
}

bool PrinterSimulator::Answer(Client& client, const std::string& line) {
    const std::vector<std::string> tokens = Split(line);
    int number = -1;
    if (!tokens.empty() && tokens[0].size() > 1 && tokens[0][0] == 'F') {
        try {
            number = std::stoi(tokens[0].substr(1));
        } catch (...) {
        }
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(line);
    }
    if (number < 0) return true;

    Fault fault{};
    const bool faulty = TakeFault(number, fault);
    if (faulty && fault == Fault::Drop) return false;
    if (faulty && fault == Fault::Silence) return true;

    if (faulty && fault == Fault::Late)
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.lateReplyMs));
    std::string reply;
    bool scripted = false;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [request, answer] : scripted_) {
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
        } else {
            reply = Reply(client, line, number);
        }
    }
    if (reply.empty()) return true;
    reply += options_.crlf ? "\r\n" : "\n";
    if (faulty && fault == Fault::Split) {
        const std::size_t half = reply.size() / 2;
        if (!SendAll(client.fd, reply.data(), half)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (!SendAll(client.fd, reply.data() + half, reply.size() - half)) return false;
    } else if (!SendAll(client.fd, reply.data(), reply.size())) {
        return false;
    }
    return true;
}

bool PrinterSimulator::TakeRaw(Client& client, std::uint64_t count,
                               std::vector<std::uint8_t>& out) {
    while (count > 0) {
        if (client.buffer.empty() && !client.Fill()) return false;
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, client.buffer.size()));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(client.buffer.data());
        out.insert(out.end(), bytes, bytes + n);
        client.buffer.erase(0, n);
        count -= n;
    }
    return true;
}

bool PrinterSimulator::TakeJobBlock(Client& client, std::uint64_t credit) {
    std::uint64_t taken = 0;
    while (taken < credit) {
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
            const std::uint32_t length = client.header[0] | (client.header[1] << 8) |
                                         (client.header[2] << 16) |
                                         (static_cast<std::uint32_t>(client.header[3]) << 24);
            if (length == kEndFrame) {
                job.complete = true;
                jobEnded_.notify_all();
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
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
                {client.frameRemaining, client.buffer.size(), credit - taken}));
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(client.buffer.data());
            client.frame.insert(client.frame.end(), bytes, bytes + n);
            client.buffer.erase(0, n);
            client.frameRemaining -= n;
            taken += n;
        }
        if (client.inFrame && client.frameRemaining == 0) {
            job.frames.push_back(std::move(client.frame));
            client.frame.clear();
            client.inFrame = false;
        }
    }
    return true;
}

std::string PrinterSimulator::Reply(Client& client, const std::string& line, int number) {
    const std::vector<std::string> t = Split(line);
    const std::string n = "F" + std::to_string(number);
    const std::string s = Field(t, "S");
    std::unique_lock lock(mutex_);
    auto jobLine = [&] {
        if (client.job >= 0)
            jobs_[static_cast<std::size_t>(client.job)].announcements.push_back(line);
    };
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
            const std::uint64_t credit =
                options_.credits.empty()
                    ? 0
                    : options_.credits[std::min(creditIndex_, options_.credits.size() - 1)];
            ++creditIndex_;
            lock.unlock();
            const std::string reply =
                n + " OK S" + std::to_string(credit) + (options_.crlf ? "\r\n" : "\n");
            if (!SendAll(client.fd, reply.data(), reply.size())) return {};
            if (credit > 0 && client.job >= 0) TakeJobBlock(client, credit);
            return {};
        }
        case 104:
            if (s == "2" && client.job >= 0) {
                jobs_[static_cast<std::size_t>(client.job)].cancelled = true;
                jobEnded_.notify_all();
            }
            return n + " OK";
        case 105:
            return n + " OK S1 R350 C:Standard Grey V2 P1 Q25";
        case 107:
            return n + " OK L1000 T3600";
        case 120:
            return n + " OK S1 T500 NStandard D80 E20270101 L1234 R0";
        case 157:
            return n + " OK M2 T3";
        case 169:
            return n + " OK W12 X10 Y1 Z1 K0";
        case 170:
            return n + " OK X" + std::to_string(lastUpdatedIndex_);
        case 171:
            try {
                lastUpdatedIndex_ = std::stoi(s);
            } catch (...) {
                return n + " ERR";
            }
            return n + " OK";
        case 174: {
            const std::string index = s.empty() ? "0" : s;
            return n + " OK X" + index + " Y2 Z3 L1000 RJob" + index;
        }
        case 175:
            return n + " OK P100 T3600 K1 Q0";
        case 176:
            return n + " OK E12.5 R1 H2 A0.05";
        case 177:
            return n + " OK V1 IJob" + (s.empty() ? "0" : s) + " =2406011";
        case 186:
            return n + " OK PDSetValue:120 LaserPower:85";
        case 301:
            return n + " OK C_T0 C_B0 ZLT1 ZLB0 V_S1 L_S0 W_H0 Y_H0 Y_F0 C_P1 C_LI0 P_S0 T_T1";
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
            return n + " X10000 Y10000 Z10000 OK";
        case 515:
            return n + " OK R0";
        case 839:
            return n + " OK A1 B2 E3 G4 T5";
        case 190: {
            const std::size_t index = ToU64(s);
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
            const std::size_t open = line.find("SSID=<");
            const std::size_t close = line.find("> KEY=<");
            const std::size_t keyEnd = line.rfind('>');
            if (open == std::string::npos || close == std::string::npos) return n + " ERR";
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
            return {};
        }
        case 160: {
            const std::uint64_t size = ToU64(s);
            lock.unlock();
            const std::string ok = n + " OK START" + (options_.crlf ? "\r\n" : "\n");
            if (!SendAll(client.fd, ok.data(), ok.size())) return {};
            std::vector<std::uint8_t> data;
            if (!TakeRaw(client, size, data)) return {};
            lock.lock();
            firmware_[number] = std::move(data);
            // The panel reports the end of its update without being asked.
            return n + " OK FINISH";
        }
        case 310:
            return n + " OK V2.1 L1";
        case 504:
            return n + " OK V9.0";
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
    statusIndex_ = 0;
}
void PrinterSimulator::SetCredits(std::vector<std::uint64_t> credits) {
    std::lock_guard lock(mutex_);
    options_.credits = std::move(credits);
    creditIndex_ = 0;
}
std::vector<std::string> PrinterSimulator::Requests() const {
    std::lock_guard lock(mutex_);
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
bool PrinterSimulator::WaitForJobEnd(std::size_t count) {
    std::unique_lock lock(mutex_);
    return jobEnded_.wait_for(lock, std::chrono::seconds(10), [&] {
        return static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) {
                   return j.complete || j.cancelled;
               })) >= count;
    });
}

}  // namespace jov::testing
