/*
 * Calls lan::readLanSettings on MapEnvironment values and checks the settings it returns or the
 * error text it fills. A base environment with host and password gives the defaults. Single
 * variables are then changed, removed or pointed at temporary files to show each value that is
 * taken or refused. Refusal texts are matched as substrings, and each one is checked not to
 * contain the password.
 */
#include "lan/lan_settings.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// The LAN settings come from the environment: what each variable gives,
// what is refused with which line, and that the password comes from its
// file's first line.
namespace {

// Without either of these two variables the settings are refused; every other field takes its
// default.
platform::MapEnvironment baseEnv() {
    platform::MapEnvironment env;
    env.set("BMC_HOST", "bmc.example");
    env.set("BMC_PASSWORD", "secret");
    return env;
}

TEST(LanSettings, DefaultsAndAddress) {
    std::string error;
    const auto settings = lan::readLanSettings(baseEnv(), error);
    ASSERT_TRUE(settings) << error;
    // address() joins host and port, and the port is 623 when BMC_PORT is unset.
    EXPECT_EQ(settings->address(), "bmc.example:623");
    EXPECT_EQ(settings->cipher, 3);
    EXPECT_EQ(settings->privilege, 4);
    EXPECT_EQ(settings->timeoutMs, 1000u);
    EXPECT_EQ(settings->retries, 3u);
    EXPECT_EQ(settings->password.value(), "secret");
    EXPECT_TRUE(settings->kg.value().empty());
    EXPECT_TRUE(settings->user.empty());
}

TEST(LanSettings, EachVariableTakesEffect) {
    auto env = baseEnv();
    env.set("BMC_PORT", "26623");
    env.set("BMC_USER", "admin");
    env.set("BMC_CIPHER", "17");
    // Privilege is given by name and stored as a number: operator becomes 3, while the default is
    // 4.
    env.set("BMC_PRIVILEGE", "operator");
    env.set("BMC_TIMEOUT", "250");
    env.set("BMC_RETRIES", "0");
    std::string error;
    const auto settings = lan::readLanSettings(env, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->address(), "bmc.example:26623");
    EXPECT_EQ(settings->user, "admin");
    EXPECT_EQ(settings->cipher, 17);
    EXPECT_EQ(settings->privilege, 3);
    EXPECT_EQ(settings->timeoutMs, 250u);
    EXPECT_EQ(settings->retries, 0u);
}

struct Refusal {
    const char* name;
    const char* variable;
    const char* value; // nullptr: the variable is removed
    const char* error;
};

// Each case starts from the host alone, adds the password, then sets one variable. A case with a
// null value skips both, so no password is set at all. The error only has to contain the expected
// text, so the missing-file cases match just the path and colon.
TEST(LanSettings, RefusedSettingsSayWhy) {
    const Refusal cases[] = {
        {"no host", "BMC_HOST", "", "BMC_TRANSPORT=lan: no BMC_HOST"},
        {"port zero", "BMC_PORT", "0", "BMC_PORT=0: not a number from 1 to 65535"},
        {"port with text", "BMC_PORT", "623x", "BMC_PORT=623x: not a number"},
        {"port too large", "BMC_PORT", "65536", "BMC_PORT=65536: not a number"},
        {"cipher unknown", "BMC_CIPHER", "4", "BMC_CIPHER=4: not a cipher suite"},
        {"cipher too large", "BMC_CIPHER", "18", "BMC_CIPHER=18: not a number from 0 to 17"},
        {"cipher 0", "BMC_CIPHER", "0", "BMC_CIPHER=0: cipher suite 0 has no authentication"},
        {"privilege", "BMC_PRIVILEGE", "root", "BMC_PRIVILEGE=root: unknown level"},
        {"timeout too short", "BMC_TIMEOUT", "10", "BMC_TIMEOUT=10: not a number from 100"},
        {"too many retries", "BMC_RETRIES", "11", "BMC_RETRIES=11: not a number from 0 to 10"},
        {"long user", "BMC_USER", "a-user-name-of-17", "BMC_USER: longer than 16 bytes"},
        {"long password", "BMC_PASSWORD", "123456789012345678901",
         "the BMC password is longer than 20 bytes"},
        {"no password", "BMC_PASSWORD", nullptr, "no password (set BMC_PASSWORD_FILE or"},
        {"missing password file", "BMC_PASSWORD_FILE", "/nonexistent/pw", "/nonexistent/pw: "},
        {"missing K_g file", "BMC_KG_FILE", "/nonexistent/kg", "/nonexistent/kg: "},
    };
    for (const Refusal& c : cases) {
        platform::MapEnvironment env;
        env.set("BMC_HOST", "bmc.example");
        if (c.value != nullptr) {
            env.set("BMC_PASSWORD", "secret");
            // Set after the defaults, so the case value replaces them. An empty BMC_HOST counts as
            // no host, and an over-long BMC_PASSWORD replaces the short one.
            env.set(c.variable, c.value);
        }
        std::string error;
        EXPECT_FALSE(lan::readLanSettings(env, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        // No line shows the password.
        EXPECT_EQ(error.find("secret"), std::string::npos) << c.name;
    }
}

// Cipher suite 0 is refused unless BMC_ALLOW_CIPHER0 is set; set to 1, it keeps the cipher as 0.
TEST(LanSettings, CipherZeroOnlyWhenAllowed) {
    auto env = baseEnv();
    env.set("BMC_CIPHER", "0");
    env.set("BMC_ALLOW_CIPHER0", "1");
    std::string error;
    const auto settings = lan::readLanSettings(env, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->cipher, 0);
}

// Writes text to a file under googletest's temporary directory and removes it on destruction. The
// static counter gives each instance in the process a new name, so cases in one loop do not share
// a file.
class TempFile {
  public:
    explicit TempFile(const std::string& text)
        : path_(testing::TempDir() + "lan_settings_" + std::to_string(++count_)) {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    static inline int count_ = 0;
    std::string path_;
};

// The first line is taken without its CR LF ending and overrides BMC_PASSWORD from the base
// environment.
TEST(LanSettings, PasswordFileFirstLineWinsOverVariable) {
    const TempFile file("from-file\r\nsecond line\n");
    auto env = baseEnv();
    env.set("BMC_PASSWORD_FILE", file.path());
    std::string error;
    const auto settings = lan::readLanSettings(env, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->password.value(), "from-file");
}

// A K_g file holds raw text or, after a 0x or 0X prefix, hex digit pairs that become bytes. An odd
// digit count, a non-hex digit, an empty line, 21 text bytes or 21 hex bytes (42 digits) are
// refused with an error naming BMC_KG_FILE=.
TEST(LanSettings, KgFromFile) {
    struct Case {
        std::string text;
        std::string key; // empty: refused
    };
    const Case cases[] = {
        {"plainkey\n", "plainkey"},
        {"0x0102ff\n", std::string("\x01\x02\xff", 3)},
        {"0X0A\n", std::string("\x0a", 1)},
        {"0x0g\n", ""},
        {"0x123\n", ""},
        {"\n", ""},
        {"123456789012345678901\n", ""},
        {"0x" + std::string(42, 'a') + "\n", ""},
    };
    for (const Case& c : cases) {
        const TempFile file(c.text);
        auto env = baseEnv();
        env.set("BMC_KG_FILE", file.path());
        std::string error;
        const auto settings = lan::readLanSettings(env, error);
        // An empty expected key marks a refused case, so no case here can expect an empty key.
        if (c.key.empty()) {
            EXPECT_FALSE(settings) << c.text;
            EXPECT_NE(error.find("BMC_KG_FILE="), std::string::npos) << error;
        } else {
            ASSERT_TRUE(settings) << c.text << error;
            EXPECT_EQ(settings->kg.value(), c.key) << c.text;
        }
    }
}

// Moving a Secret leaves the source's value empty.
TEST(LanSettings, SecretMovesAndEmpties) {
    lan::Secret first(std::string("hunter2"));
    lan::Secret second(std::move(first));
    EXPECT_EQ(second.value(), "hunter2");
    EXPECT_TRUE(first.value().empty()); // NOLINT(bugprone-use-after-move): moved-from is empty
}

} // namespace
