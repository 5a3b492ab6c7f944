/*
 * Sends IPMI requests through the Linux IPMI device node and waits for the matching answer. A
 * request is a netfn/LUN byte, a command byte, then data. exchange gives it a fresh message ID.
 * send splits it into the driver's address and message structures for IPMICTL_SEND_COMMAND.
 * receive polls until a response with that ID arrives or time runs out, then rebuilds it in the
 * same byte layout. openIpmiDevice hands the opened descriptor to the device object, which closes
 * it when destroyed.
 */
#include "hw/ipmi_dev.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/ipmi.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hw {
namespace {

using Clock = std::chrono::steady_clock;

class LinuxIpmiDevice final : public platform::IpmiDevice {
  public:
    explicit LinuxIpmiDevice(int fd) : fd_(fd) {}
    ~LinuxIpmiDevice() override { ::close(fd_); }
    // Copying is deleted so that no second object closes the same descriptor.
    LinuxIpmiDevice(const LinuxIpmiDevice&) = delete;
    LinuxIpmiDevice& operator=(const LinuxIpmiDevice&) = delete;

    Status exchange(std::span<const std::uint8_t> request, std::optional<IpmbAddress> ipmb,
                    std::vector<std::uint8_t>& answer, std::uint32_t timeoutMs) override {
        answer.clear();
        // Fewer than two bytes leaves no netfn or command, and the data after them must fit
        // IPMI_MAX_MSG_LENGTH; either case fails before the driver is called.
        if (request.size() < 2 || request.size() - 2 > IPMI_MAX_MSG_LENGTH)
            return Status::SendFailed;
        // Each exchange takes the next ID (1, 2, ...) so that receive can tell its answer from
        // late answers to earlier requests.
        const long id = ++lastId_;
        if (!send(request, ipmb, id))
            return Status::SendFailed;
        return receive(id, answer, timeoutMs);
    }

  private:
    bool send(std::span<const std::uint8_t> request, std::optional<IpmbAddress> ipmb, long id) {
        ipmi_system_interface_addr system{};
        system.addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
        system.channel = IPMI_BMC_CHANNEL;
        // Byte 0 holds the netfn in its upper six bits and the LUN in its low two: 18h gives netfn
        // 06h, LUN 0.
        system.lun = static_cast<unsigned char>(request[0] & 0x03);
        ipmi_ipmb_addr bridged{};
        // With an IPMB address the request is bridged to that controller; without one it goes to
        // the BMC over the system interface.
        if (ipmb) {
            bridged.addr_type = IPMI_IPMB_ADDR_TYPE;
            bridged.channel = ipmb->channel;
            bridged.slave_addr = ipmb->slaveAddress;
            bridged.lun = ipmb->lun;
        }
        // The data copy must outlive the ioctl, because req.msg.data points into it.
        std::vector<unsigned char> data(request.begin() + 2, request.end());
        ipmi_req req{};
        req.addr = ipmb ? reinterpret_cast<unsigned char*>(&bridged)
                        : reinterpret_cast<unsigned char*>(&system);
        req.addr_len = ipmb ? sizeof bridged : sizeof system;
        req.msgid = id;
        req.msg.netfn = static_cast<unsigned char>(request[0] >> 2);
        req.msg.cmd = request[1];
        req.msg.data = data.empty() ? nullptr : data.data();
        req.msg.data_len = static_cast<unsigned short>(data.size());
        return ::ioctl(fd_, IPMICTL_SEND_COMMAND, &req) == 0;
    }

    // Answers to earlier requests that timed out here may still arrive:
    // only the one with this request's ID counts.
    Status receive(long id, std::vector<std::uint8_t>& answer, std::uint32_t timeoutMs) {
        // The deadline is fixed once, so retries after signals or unrelated messages do not extend
        // the total wait.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return Status::NoAnswer;
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(left));
            // A signal interrupts poll; the loop recomputes the time left and polls again.
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                return Status::NoAnswer;
            unsigned char data[IPMI_MAX_MSG_LENGTH] = {};
            ipmi_addr from{};
            ipmi_recv recv{};
            recv.addr = reinterpret_cast<unsigned char*>(&from);
            recv.addr_len = sizeof from;
            recv.msg.data = data;
            recv.msg.data_len = sizeof data;
            // The truncating variant returns an over-long message cut to the buffer instead of
            // failing the receive.
            if (::ioctl(fd_, IPMICTL_RECEIVE_MSG_TRUNC, &recv) != 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                return Status::NoAnswer;
            }
            // Events, incoming commands and answers carrying other IDs are read and dropped.
            if (recv.msgid != id || recv.recv_type != IPMI_RESPONSE_RECV_TYPE)
                continue;
            const unsigned char lun =
                from.addr_type == IPMI_IPMB_ADDR_TYPE
                    ? reinterpret_cast<ipmi_ipmb_addr*>(&from)->lun
                    : reinterpret_cast<ipmi_system_interface_addr*>(&from)->lun;
            // Byte 0 is rebuilt in the request layout: netfn 07h with LUN 0 gives 1Ch.
            answer.push_back(static_cast<std::uint8_t>((recv.msg.netfn << 2) | (lun & 0x03)));
            answer.push_back(recv.msg.cmd);
            answer.insert(answer.end(), data, data + recv.msg.data_len);
            return Status::Ok;
        }
    }

    int fd_;
    long lastId_ = 0;
};

} // namespace

// Returns the first node that stat finds and that is not a directory, or an empty string when none
// qualifies.
std::string findIpmiDeviceNode(std::span<const char* const> nodes) {
    for (const char* node : nodes) {
        struct stat info {};
        // A character device on the machine; the tests' stand-ins are files.
        if (::stat(node, &info) == 0 && !S_ISDIR(info.st_mode))
            return node;
    }
    return {};
}

std::unique_ptr<platform::IpmiDevice> openIpmiDevice(const std::string& path, std::string& error) {
    // O_CLOEXEC keeps the descriptor from passing into programs started with exec.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<LinuxIpmiDevice>(fd);
}

} // namespace hw
