/*
 * Reads the settings for a LAN session to a BMC from the environment and checks each one against
 * IPMI 2.0 limits, stopping at the first fault with one line in `error`. readLanSettings starts
 * from the defaults in LanSettings and fills in, in order, the host, the user, the privilege, the
 * numeric settings (through a table of ranges and store functions), the cipher 0 guard, and last
 * the password and K_g. Secret holds those two and zeroes its bytes when it is destroyed or moved
 * from, so a moved-from Secret is empty.
 */
#include "lan/lan_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string_view>

namespace lan {
namespace {

struct PrivilegeName {
    std::string_view name;
    std::uint8_t level;
};

// Lookup compares against the upper-cased input, so every name here must be upper case; the short
// forms give the same levels as the long ones.
constexpr std::array<PrivilegeName, 5> kPrivileges{{
    {"USER", 2},
    {"OPERATOR", 3},
    {"OPER", 3},
    {"ADMINISTRATOR", 4},
    {"ADMIN", 4},
}};

// A whole decimal number within [low, high], or nullopt.
std::optional<std::uint32_t> number(const std::string& text, std::uint32_t low,
                                    std::uint32_t high) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no sign or leading space, and ptr != end refuses trailing text: "1000ms"
    // stops at 'm' and is refused. A value too big for 32 bits sets ec.
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// A numeric setting: its variable, its range, where it goes.
struct NumberSetting {
    std::string_view name;
    std::uint32_t low;
    std::uint32_t high;
    void (*store)(LanSettings&, std::uint32_t);
};

// The range is checked before store runs, so the narrowing casts cannot truncate: the port is at
// most 65535 and the cipher at most 17.
constexpr std::array<NumberSetting, 4> kNumbers{{
    {"BMC_PORT", 1, 65535,
     [](LanSettings& s, std::uint32_t v) { s.port = static_cast<std::uint16_t>(v); }},
    {"BMC_CIPHER", 0, 17,
     [](LanSettings& s, std::uint32_t v) { s.cipher = static_cast<std::uint8_t>(v); }},
    {"BMC_TIMEOUT", 100, 60000, [](LanSettings& s, std::uint32_t v) { s.timeoutMs = v; }},
    {"BMC_RETRIES", 0, 10, [](LanSettings& s, std::uint32_t v) { s.retries = v; }},
}};

// The cipher suites FreeIPMI's library can speak.
constexpr std::array<std::uint8_t, 12> kCipherSuites{0, 1, 2, 3, 6, 7, 8, 11, 12, 15, 16, 17};

bool readNumbers(const platform::Environment& env, LanSettings& settings, std::string& error) {
    for (const NumberSetting& setting : kNumbers) {
        const auto text = env.get(setting.name);
        // An unset variable keeps the default from LanSettings.
        if (!text)
            continue;
        const auto value = number(*text, setting.low, setting.high);
        if (!value) {
            error = std::string(setting.name) + "=" + *text + ": not a number from " +
                    std::to_string(setting.low) + " to " + std::to_string(setting.high);
            return false;
        }
        setting.store(settings, *value);
    }
    // This runs after the loop, so the default cipher 3 is checked too. BMC_CIPHER=4 passes the
    // 0-17 range above and is refused here.
    if (std::find(kCipherSuites.begin(), kCipherSuites.end(), settings.cipher) ==
        kCipherSuites.end()) {
        error = "BMC_CIPHER=" + std::to_string(settings.cipher) +
                ": not a cipher suite (0-3, 6-8, 11, 12, 15-17)";
        return false;
    }
    return true;
}

std::optional<std::string> readPassword(const platform::Environment& env, std::string& error) {
    // The file wins when both are set. A file that cannot be read fails with firstLine's error; it
    // does not fall back to BMC_PASSWORD.
    if (const auto path = env.get("BMC_PASSWORD_FILE"))
        return firstLine(*path, error);
    if (auto password = env.get("BMC_PASSWORD"))
        return password;
    error = "BMC_TRANSPORT=lan: no password (set BMC_PASSWORD_FILE or BMC_PASSWORD)";
    return std::nullopt;
}

bool readSecrets(const platform::Environment& env, LanSettings& settings, std::string& error) {
    auto password = readPassword(env, error);
    if (!password)
        return false;
    // The length is counted in bytes. An empty password passes.
    if (password->size() > kMaxKeyLength) {
        error = "the BMC password is longer than 20 bytes";
        return false;
    }
    settings.password = Secret(std::move(*password));
    if (const auto path = env.get("BMC_KG_FILE")) {
        auto line = firstLine(*path, error);
        if (!line)
            return false;
        auto kg = parseKg(*line, error);
        // The raw line may hold the key in clear, so it is zeroed whether or not it parsed.
        std::fill(line->begin(), line->end(), '\0');
        if (!kg) {
            // parseKg's message gets the variable and the path in front of it.
            error = "BMC_KG_FILE=" + *path + ": " + error;
            return false;
        }
        settings.kg = Secret(std::move(*kg));
    }
    return true;
}

} // namespace

// The moved-from string is wiped too, so no copy of the bytes is left in `other`.
Secret::Secret(Secret&& other) noexcept : value_(std::move(other.value_)) {
    other.wipe();
}

Secret& Secret::operator=(Secret&& other) noexcept {
    // Without the self check, a self-move would wipe the value it is about to keep.
    if (this != &other) {
        wipe();
        value_ = std::move(other.value_);
        other.wipe();
    }
    return *this;
}

void Secret::wipe() {
    // Through a volatile pointer, so the stores are not dropped as dead.
    volatile char* bytes = value_.data();
    for (std::size_t i = 0; i < value_.size(); ++i)
        bytes[i] = '\0';
    value_.clear();
}

std::string LanSettings::address() const {
    return host + ":" + std::to_string(port);
}

std::optional<std::string> firstLine(const std::string& path, std::string& error) {
    // Binary mode keeps a CRLF file's '\r', which is dropped below. An empty file gives an empty
    // line, not an error.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::optional<std::uint8_t> privilegeLevel(const std::string& name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const PrivilegeName& entry : kPrivileges)
        if (entry.name == upper)
            return entry.level;
    return std::nullopt;
}

std::optional<std::string> parseKg(const std::string& line, std::string& error) {
    // The "0x" form needs at least one more character. A line of just "0x" falls through and is
    // taken as a two-byte key as written.
    if (line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) {
        const std::string_view digits = std::string_view(line).substr(2);
        if (digits.size() % 2 != 0 || digits.size() > 2 * kMaxKeyLength ||
            !std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isxdigit(c) != 0; })) {
            error = "K_g in hex is 0x and up to 40 hex digits";
            return std::nullopt;
        }
        std::string key;
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            unsigned value = 0;
            // Every digit was checked above, so each pair converts: "0x01ff" gives the bytes 01h
            // and FFh.
            std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
            key.push_back(static_cast<char>(value));
        }
        return key;
    }
    // Without "0x", the key is the line's bytes as they are.
    if (line.empty() || line.size() > kMaxKeyLength) {
        error = "K_g is 1 to 20 bytes";
        return std::nullopt;
    }
    return line;
}

std::optional<LanSettings> readLanSettings(const platform::Environment& env, std::string& error) {
    LanSettings settings;
    settings.host = env.get("BMC_HOST").value_or("");
    // A set but empty BMC_HOST is refused the same as an unset one.
    if (settings.host.empty()) {
        error = "BMC_TRANSPORT=lan: no BMC_HOST (the BMC's name or address)";
        return std::nullopt;
    }
    settings.user = env.get("BMC_USER").value_or("");
    if (settings.user.size() > kMaxUserLength) {
        error = "BMC_USER: longer than 16 bytes";
        return std::nullopt;
    }
    if (const auto name = env.get("BMC_PRIVILEGE")) {
        const auto level = privilegeLevel(*name);
        if (!level) {
            error = "BMC_PRIVILEGE=" + *name + ": unknown level (USER, OPERATOR or ADMINISTRATOR)";
            return std::nullopt;
        }
        settings.privilege = *level;
    }
    if (!readNumbers(env, settings, error))
        return std::nullopt;
    // Only the exact value "1" allows cipher 0. Any other value, "yes" among them, refuses it.
    if (settings.cipher == 0 && env.get("BMC_ALLOW_CIPHER0").value_or("") != "1") {
        error = "BMC_CIPHER=0: cipher suite 0 has no authentication and is refused (set "
                "BMC_ALLOW_CIPHER0=1 to allow it)";
        return std::nullopt;
    }
    if (!readSecrets(env, settings, error))
        return std::nullopt;
    return settings;
}

} // namespace lan
