#pragma once
// A one-shot HTTP/1.1 GET per request, over TLS for "https://" addresses,
// that only tells whether the reply's status line says "OK".
#include <string>
#include <string_view>

namespace JovConfig {

class HttpGetClient {
  public:
    struct Options {
        /// PEM file of trusted certificates; empty for the system's own.
        std::string caFile;
        /// Bound on connecting, and on receiving the status line.
        int timeoutMs = 5000;
    };

    explicit HttpGetClient(Options options) : options_(std::move(options)) {}
    ~HttpGetClient() { Close(); }
    HttpGetClient(const HttpGetClient&) = delete;
    HttpGetClient& operator=(const HttpGetClient&) = delete;

    /// Sends "GET <path> HTTP/1.1" with Host and "Connection: close" to the
    /// address's host (port 80, or 443 for https, unless the address names
    /// one) and is true when "OK" occurs in the first 15 bytes of the reply.
    /// Certificates and the host name are checked for https. False for an
    /// address without "//" or path, a host or request over 1023 bytes, a
    /// failed lookup, connection, handshake or receive.
    bool SendHttpGet(std::string_view address);

  private:
    void Close();

    Options options_;
    int socket_ = -1;
};

}  // namespace JovConfig
