#pragma once
// A small HTTP(S) server on 127.0.0.1 for tests: one thread accepts
// connections one after another, records each request's head and answers
// with canned reply bytes. With TLS it serves a self-signed certificate made
// at start (EC P-256, for "localhost" and 127.0.0.1 unless told otherwise)
// whose PEM file a client can be pointed to.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace jov::testing {

class LocalHttpServer {
  public:
    struct Options {
        bool tls = false;
        /// Host name of the certificate; the IP 127.0.0.1 is added when
        /// certificateForLoopback is true.
        std::string certificateHost = "localhost";
        bool certificateForLoopback = true;
        /// The reply, sent in these pieces with pauseMs between them.
        std::vector<std::string> replyPieces = {
            "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
        int pauseMs = 20;
        /// Reads the request, then resets the connection without a reply.
        bool resetAfterRequest = false;
    };

    LocalHttpServer();
    explicit LocalHttpServer(Options options);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    /// Listens on an ephemeral port of 127.0.0.1; false when that fails.
    bool Start();
    void Stop();

    unsigned short Port() const { return port_; }
    /// "127.0.0.1:<port>".
    std::string HostAndPort() const;
    /// PEM file of the certificate (TLS only; removed by the destructor).
    const std::string& CaFile() const { return caFile_; }

    void SetReply(std::vector<std::string> pieces);
    /// The reply for requests whose target starts with pathPrefix, in place
    /// of the common one; the longest matching prefix wins.
    void SetRouteReply(const std::string& pathPrefix, std::vector<std::string> pieces);
    /// First line of each request received, in order.
    std::vector<std::string> RequestLines() const;
    /// Each request's head up to the blank line.
    std::vector<std::string> RequestHeads() const;
    /// Connections accepted so far (also those whose handshake failed).
    int ConnectionCount() const { return connections_.load(); }

  private:
    struct Tls;
    void Serve();
    void Handle(int fd);
    bool MakeCertificate();

    Options options_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    unsigned short port_ = 0;
    std::string caFile_;
    Tls* tls_ = nullptr;
    std::thread thread_;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    std::vector<std::pair<std::string, std::vector<std::string>>> routes_;
};

}  // namespace jov::testing
