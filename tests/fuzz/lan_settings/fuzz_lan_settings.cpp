#include "common/require.h"
#include "lan/lan_settings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The LAN settings from any environment: the input's pieces, split at NUL
// bytes, are the values of the variables in turn, and the last one is also
// a K_g line. Whatever is accepted keeps the protocol's limits; whatever
// is refused says so in a line.
namespace {

constexpr std::array<std::string_view, 9> kVariables{
    "BMC_HOST",      "BMC_PORT",    "BMC_USER",    "BMC_PASSWORD",     "BMC_CIPHER",
    "BMC_PRIVILEGE", "BMC_TIMEOUT", "BMC_RETRIES", "BMC_ALLOW_CIPHER0"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    platform::MapEnvironment env;
    std::size_t at = 0;
    std::string last;
    for (std::string_view name : kVariables) {
        if (at > input.size())
            break;
        const std::size_t end = std::min(input.find('\0', at), input.size());
        last = std::string(input.substr(at, end - at));
        env.set(std::string(name), last);
        at = end + 1;
    }
    std::string error;
    const auto settings = lan::readLanSettings(env, error);
    if (settings) {
        fuzz::require(!settings->host.empty() && settings->port != 0);
        fuzz::require(settings->user.size() <= lan::kMaxUserLength);
        fuzz::require(settings->password.value().size() <= lan::kMaxKeyLength);
        fuzz::require(settings->privilege >= 2 && settings->privilege <= 4);
        fuzz::require(settings->cipher <= 17);
        fuzz::require(settings->timeoutMs >= 100 && settings->retries <= 10);
    } else {
        fuzz::require(!error.empty() && error.find('\n') == std::string::npos);
    }
    error.clear();
    const auto kg = lan::parseKg(last, error);
    fuzz::require(kg ? kg->size() <= lan::kMaxKeyLength && !kg->empty() : !error.empty());
    return 0;
}
