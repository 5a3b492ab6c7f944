#include "fakes.h"
#include "hw/hw_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// Opens the hardware as an unprivileged user (in a child process when the
// tests run as root) over a memory image anyone may read, so that the port
// privilege is what is refused. Returns the error line.
std::string openAsNobody(const std::string& image) {
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(3);
        std::string error;
        hw::HwOptions options;
        options.devMem = image;
        bool opened = hw::openHardware(options, error) != nullptr;
        ssize_t written = write(fds[1], error.data(), error.size());
        _exit(opened ? 1 : written == static_cast<ssize_t>(error.size()) ? 0 : 2);
    }
    close(fds[1]);
    std::string error;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child ended with status " + std::to_string(status);
    return error;
}

TEST(Refusal, WithoutPortPrivilegeOpenHardwareGivesOneLine) {
    hwtest::TempDir dir;
    std::string image = dir.path() + "/mem";
    dir.write("mem", {});
    std::filesystem::resize_file(image, platform::kOneMegabyte);
    namespace fs = std::filesystem;
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    std::string error = openAsNobody(image);
    EXPECT_NE(error.find("iopl"), std::string::npos) << error;
    EXPECT_NE(error.find("needs root"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

} // namespace
