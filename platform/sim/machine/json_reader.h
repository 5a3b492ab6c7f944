#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Typed reading of one JSON value by its path in the document, so that a
// problem is reported as "sel.entries[2]: bad hex". Every read returns false
// after the first problem; `error` then holds the one-line message.
namespace sim {

using Json = nlohmann::json;

std::string childPath(const std::string& path, std::string_view key);
std::string indexPath(const std::string& path, std::size_t index);

class JsonReader {
  public:
    bool fail(const std::string& path, std::string_view problem);
    const std::string& error() const { return error_; }

    // `json` must be an object whose keys are all in `allowed`.
    bool object(const Json& json, const std::string& path,
                std::initializer_list<std::string_view> allowed);
    bool array(const Json& json, const std::string& path);

    // Optional members: an absent key leaves `out` unchanged.
    bool hexNumber(const Json& object, const std::string& path, std::string_view key, int digits,
                   std::uint32_t& out);
    bool byte(const Json& object, const std::string& path, std::string_view key, std::uint8_t& out);
    bool word(const Json& object, const std::string& path, std::string_view key,
              std::uint16_t& out);
    bool bytes(const Json& object, const std::string& path, std::string_view key, Bytes& out);
    bool count(const Json& object, const std::string& path, std::string_view key, std::uint32_t max,
               std::uint32_t& out);
    bool flag(const Json& object, const std::string& path, std::string_view key, bool& out);
    bool text(const Json& object, const std::string& path, std::string_view key, std::string& out);

    // A value that is itself hex text (array items, map values).
    bool hexValue(const Json& value, const std::string& path, Bytes& out);
    // A map key that is a hex number of at most `digits` digits.
    bool hexKey(const std::string& key, const std::string& path, int digits, std::uint32_t& out);

  private:
    std::string error_;
};

} // namespace sim
