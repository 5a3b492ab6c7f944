#pragma once

#include "platform/environment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a LAN (RMCP+) session to a BMC needs, read from the environment:
// BMC_HOST, BMC_PORT, BMC_USER, BMC_PASSWORD_FILE or BMC_PASSWORD,
// BMC_KG_FILE, BMC_CIPHER, BMC_PRIVILEGE, BMC_TIMEOUT, BMC_RETRIES and
// BMC_ALLOW_CIPHER0.
namespace lan {

inline constexpr std::uint16_t kDefaultPort = 623;
inline constexpr std::uint8_t kDefaultCipher = 3;
inline constexpr std::uint32_t kDefaultTimeoutMs = 1000;
inline constexpr std::uint32_t kDefaultRetries = 3;
// IPMI 2.0 limits: user name 16 bytes, password and K_g 20 bytes.
inline constexpr std::size_t kMaxUserLength = 16;
inline constexpr std::size_t kMaxKeyLength = 20;

// A secret that wipes its bytes when it goes.
class Secret {
  public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    ~Secret() { wipe(); }

    const std::string& value() const { return value_; }

  private:
    void wipe();
    std::string value_;
};

struct LanSettings {
    std::string host;
    std::uint16_t port = kDefaultPort;
    std::string user;
    Secret password;
    Secret kg; // empty: no K_g (the password keys the session)
    std::uint8_t cipher = kDefaultCipher;
    std::uint8_t privilege = 4;                  // ADMINISTRATOR
    std::uint32_t timeoutMs = kDefaultTimeoutMs; // one try
    std::uint32_t retries = kDefaultRetries;     // tries after the first

    // "HOST:PORT", as the session library and the messages take it.
    std::string address() const;
};

// The first line of a file, without its line end; nullopt with `error` set
// when the file cannot be read.
std::optional<std::string> firstLine(const std::string& path, std::string& error);

// The settings, or nullopt with one line in `error`. A password file is read
// here; the password never comes from the command line.
std::optional<LanSettings> readLanSettings(const platform::Environment& env, std::string& error);

// The privilege level for a BMC_PRIVILEGE name (USER, OPERATOR or
// ADMINISTRATOR, OPER and ADMIN for short, any case); nullopt for another.
std::optional<std::uint8_t> privilegeLevel(const std::string& name);

// K_g from its file's first line: "0x" and 40 hex digits or at most 20 bytes
// as they are; nullopt with `error` set otherwise.
std::optional<std::string> parseKg(const std::string& line, std::string& error);

} // namespace lan
