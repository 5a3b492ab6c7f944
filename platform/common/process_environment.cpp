// The process's own environment behind the platform::Environment interface.
#include "platform/environment.h"

#include <cstdlib>
#include <string>

namespace platform {

std::optional<std::string> ProcessEnvironment::get(std::string_view name) const {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

} // namespace platform
