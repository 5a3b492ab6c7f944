#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Environment variables, injectable so that tests can run many
// configurations in one process.
class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

// The process's own environment.
class ProcessEnvironment final : public Environment {
  public:
    std::optional<std::string> get(std::string_view name) const override;
};

// A fixed set of variables, for tests.
class MapEnvironment final : public Environment {
  public:
    MapEnvironment() = default;
    explicit MapEnvironment(std::map<std::string, std::string, std::less<>> vars)
        : vars_(std::move(vars)) {}
    void set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }
    std::optional<std::string> get(std::string_view name) const override {
        auto it = vars_.find(name);
        if (it == vars_.end())
            return std::nullopt;
        return it->second;
    }

  private:
    std::map<std::string, std::string, std::less<>> vars_;
};

} // namespace platform
