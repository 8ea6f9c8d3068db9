/*
 * Builds the request addresses for one kind of service check and sends them to find out whether
 * the service answers. IsServiceAlive turns the settings in ServiceInputs into addresses through
 * BuildUpdateQueries, then passes them in order to a single HttpGetClient and stops at the first
 * failure. The Windows version, region and serial number are converted to UTF-8 and
 * percent-encoded on the way in, while the host and the model lists are inserted as they are.
 */
#include "ServiceQuery.h"

#include <cstdlib>

#include "platform/WideChar.h"

namespace JovConfig {
namespace {

// Groups other than 0 and 1 have no id, which leaves the app parameter empty.
std::string ApplicationId(int group) {
    if (group == 0) return "com.quorvix.zerinA";
    if (group == 1) return "com.quorvix.RDV";
    return {};
}

constexpr const char* kZerinAModel = "zerinA.engine,zerinA.panel";
constexpr const char* kUltrafineModel = "zerinUltrafine.engine,zerinUltrafine.panel";

std::string Value(const std::u16string& text) {
    return ServiceQuery::PercentEncode(jov::Utf16ToUtf8(text));
}

std::string Environment(const char* name) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string ServiceQuery::PercentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep both table indexes below in the range 0 to 15. The two UTF-8 bytes C3 A9
    // of one accented letter become "%C3%A9".
    for (unsigned char c : bytes) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::optional<std::vector<std::string>> ServiceQuery::BuildUpdateQueries(int kind,
                                                                         const ServiceInputs& in) {
    const std::string updates = "https://" + in.host + "/Quorvix/Members/api2/CheckForUpdates?app=";
    const std::string stage =
        "https://" + in.host + "/Quorvix/Members/api2/CheckForStageUpdates?app=";
    auto query = [&](const char* model) {
        return "&os=w," + Value(in.windowsVersion) + "&model=" + model +
               "&region=" + Value(in.region) + "&sn=" + Value(in.serialNumber);
    };
    const std::string app = PercentEncode(ApplicationId(in.supportedPrinterGroup));
    switch (kind) {
        case 0:
            // Like the update checks, the banner query goes over HTTPS.
            return std::vector<std::string>{
                "https://" + in.host +
                "/JovGallery/Gallery/BANNER/JSON?region=eu&targetlang=eu_en&targetpage=software"
                "&bannerType=CycleBanner"};
        case 2: {
            std::vector<std::string> list{updates + app + query(kZerinAModel)};
            // Types 0, 1 and 4 to 8 get a second request with another app id; types 2, 3 and the
            // unknown 14 send only the first. With type 0 the list has two addresses, and
            // IsServiceAlive needs both to succeed.
            const int t = in.validPrinterType;
            if (t == 0 || t == 1) {
                list.push_back(updates + "com.quorvix.zerin" + query(kZerinAModel));
            } else if (t >= 4 && t <= 8) {
                list.push_back(updates + "com.quorvix.zerin" + query(kUltrafineModel));
            }
            return list;
        }
        case 4:
            return std::vector<std::string>{updates + app + query(kZerinAModel)};
        case 5:
            return std::vector<std::string>{stage + app + query(kZerinAModel)};
        default:
            return std::nullopt;
    }
}

bool ServiceQuery::IsServiceAlive(int kind, const ServiceInputs& in,
                                  const HttpGetClient::Options& options) {
    // Without a host there is nowhere to send a request, so this check comes before the addresses
    // are built.
    if (in.host.empty()) return false;
    auto requests = BuildUpdateQueries(kind, in);
    if (!requests) return false;
    HttpGetClient client(options);
    for (const auto& address : *requests) {
        if (!client.SendHttpGet(address)) return false;
    }
    return true;
}

std::string ServiceQuery::ConfiguredHost() {
    return Environment("JOV_CONFIG_SERVICE_HOST");
}
std::string ServiceQuery::ConfiguredCaFile() {
    return Environment("JOV_CONFIG_SERVICE_CA_FILE");
}

}  // namespace JovConfig
