#pragma once
// A USB printer for the connection library: a pseudo-terminal in raw mode
// named lp0 in a folder, whose other end is relayed to a printer
// simulator's TCP port, one reply line per read (closed by a NUL byte, as
// the printer-class node delivers it).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace pelvane_test {

class UsbPrinterNode {
  public:
    UsbPrinterNode(const std::string& folder, unsigned short tcpPort) : link_(folder + "/lp0") {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const std::string node = ::ptsname(master_);
        // Kept open, so that the terminal keeps its raw settings and the
        // master never sees a hang-up while the library reopens the node.
        slave_ = ::open(node.c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        tcp_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(tcpPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(tcp_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        ::unlink(link_.c_str());
        if (::symlink(node.c_str(), link_.c_str()) != 0) return;
        ok_ = true;
        thread_ = std::thread([this] { Relay(); });
    }

    ~UsbPrinterNode() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::unlink(link_.c_str());
        for (int fd : {tcp_, slave_, master_})
            if (fd >= 0) ::close(fd);
    }

    bool Ok() const { return ok_; }

  private:
    void Relay() {
        std::string pending;
        char buffer[4096];
        while (!stop_) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {tcp_, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) (void)!::write(tcp_, buffer, static_cast<std::size_t>(n));
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::read(tcp_, buffer, sizeof buffer);
                if (n <= 0) return;
                pending.append(buffer, static_cast<std::size_t>(n));
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    std::string line = pending.substr(0, end + 1);
                    line.push_back('\0');
                    pending.erase(0, end + 1);
                    (void)!::write(master_, line.data(), line.size());
                }
            }
        }
    }

    std::string link_;
    int master_ = -1;
    int slave_ = -1;
    int tcp_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pelvane_test
