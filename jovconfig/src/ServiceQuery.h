#pragma once
// The banner and update queries of the maker's web services.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HttpGetClient.h"

namespace JovConfig {

/// What one query reads from the settings.
struct ServiceInputs {
    std::string host;  // host[:port]; empty: nothing is sent
    int supportedPrinterGroup = 2;
    std::u16string windowsVersion;
    std::u16string region;
    std::u16string serialNumber;
    int validPrinterType = 14;
};

class ServiceQuery {
  public:
    /// The request addresses of kind in sending order; nullopt for a kind
    /// other than 0, 2, 4 and 5. Values from the settings are UTF-8 and
    /// percent-encoded.
    static std::optional<std::vector<std::string>> BuildUpdateQueries(int kind,
                                                                      const ServiceInputs& in);
    /// Sends every request of kind through one client; true when all say OK.
    static bool IsServiceAlive(int kind, const ServiceInputs& in,
                               const HttpGetClient::Options& options);

    /// Keeps A-Z, a-z, 0-9 and "-._~"; every other byte becomes %XX.
    static std::string PercentEncode(std::string_view bytes);

    /// The service host and trusted-certificate file from the environment:
    /// JOV_CONFIG_SERVICE_HOST and JOV_CONFIG_SERVICE_CA_FILE (both empty by
    /// default).
    static std::string ConfiguredHost();
    static std::string ConfiguredCaFile();
};

}  // namespace JovConfig
