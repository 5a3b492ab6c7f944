#include "lan/lan_session.h"

#include <array>
#include <cstdio>
#include <freeipmi/api/ipmi-api.h>
#include <string_view>

namespace lan {
namespace {

// One line for each way the session can be refused or lost; {user} and
// {cipher} stand for the settings.
struct FaultText {
    int errnum;
    std::string_view text;
};

constexpr std::array<FaultText, 12> kFaults{{
    {IPMI_ERR_USERNAME_INVALID, "the BMC does not know user \"{user}\""},
    {IPMI_ERR_PASSWORD_INVALID, "the BMC refused the password of user \"{user}\""},
    {IPMI_ERR_K_G_INVALID, "the BMC refused the K_g key (BMC_KG_FILE)"},
    {IPMI_ERR_PRIVILEGE_LEVEL_INSUFFICIENT, "the BMC refused the privilege level (BMC_PRIVILEGE)"},
    {IPMI_ERR_PRIVILEGE_LEVEL_CANNOT_BE_OBTAINED,
     "the BMC refused the privilege level (BMC_PRIVILEGE)"},
    {IPMI_ERR_AUTHENTICATION_TYPE_UNAVAILABLE, "the BMC offers no usable authentication"},
    {IPMI_ERR_CIPHER_SUITE_ID_UNAVAILABLE,
     "the BMC does not offer cipher suite {cipher} (BMC_CIPHER)"},
    // An RMCP+ status in the Open Session answer: the algorithms refused.
    {IPMI_ERR_IPMI_ERROR, "the BMC refused a session with cipher suite {cipher} (BMC_CIPHER)"},
    {IPMI_ERR_IPMI_2_0_UNAVAILABLE, "the BMC does not speak IPMI 2.0 (RMCP+)"},
    {IPMI_ERR_CONNECTION_TIMEOUT, "no answer (BMC_TIMEOUT, BMC_RETRIES)"},
    {IPMI_ERR_SESSION_TIMEOUT, "no answer (BMC_TIMEOUT, BMC_RETRIES)"},
    {IPMI_ERR_HOSTNAME_INVALID, "unknown host (BMC_HOST)"},
}};

void replace(std::string& text, std::string_view name, const std::string& value) {
    const auto at = text.find(name);
    if (at != std::string::npos)
        text.replace(at, name.size(), value);
}

std::string faultLine(ipmi_ctx_t ctx, const LanSettings& settings) {
    const int errnum = ipmi_ctx_errnum(ctx);
    std::string line = "BMC " + settings.address() + ": ";
    for (const FaultText& fault : kFaults) {
        if (fault.errnum != errnum)
            continue;
        std::string text(fault.text);
        replace(text, "{user}", settings.user);
        replace(text, "{cipher}", std::to_string(settings.cipher));
        return line + text;
    }
    return line + ipmi_ctx_errormsg(ctx);
}

bool sessionLost(int errnum) {
    return errnum == IPMI_ERR_SESSION_TIMEOUT || errnum == IPMI_ERR_CONNECTION_TIMEOUT ||
           errnum == IPMI_ERR_DEVICE_NOT_OPEN;
}

class LanSession final : public platform::IpmiDevice {
  public:
    explicit LanSession(LanSettings settings) : settings_(std::move(settings)) {}
    ~LanSession() override {
        if (ctx_ != nullptr) {
            ipmi_ctx_close(ctx_);
            ipmi_ctx_destroy(ctx_);
        }
    }
    LanSession(const LanSession&) = delete;
    LanSession& operator=(const LanSession&) = delete;

    // Some BMCs (OpenIPMI's among them) key the session with the privilege
    // asked in Open Session and refuse the level otherwise; FreeIPMI's
    // workaround for them is tried once when the level is refused.
    bool open(std::string& error) {
        if (ctx_ == nullptr)
            ctx_ = ipmi_ctx_create();
        if (ctx_ == nullptr) {
            error = "BMC " + settings_.address() + ": no memory for the session";
            return false;
        }
        if (openWith(workarounds_))
            return true;
        if (workarounds_ == 0 &&
            ipmi_ctx_errnum(ctx_) == IPMI_ERR_PRIVILEGE_LEVEL_CANNOT_BE_OBTAINED &&
            openWith(IPMI_WORKAROUND_FLAGS_OUTOFBAND_2_0_OPEN_SESSION_PRIVILEGE)) {
            workarounds_ = IPMI_WORKAROUND_FLAGS_OUTOFBAND_2_0_OPEN_SESSION_PRIVILEGE;
            if (privilegeGranted())
                return true;
            error = "BMC " + settings_.address() +
                    ": the BMC refused the privilege level (BMC_PRIVILEGE)";
            return false;
        }
        error = faultLine(ctx_, settings_);
        return false;
    }

    bool overNetwork() const override { return true; }

    Status exchange(std::span<const std::uint8_t> request, std::optional<IpmbAddress> ipmb,
                    std::vector<std::uint8_t>& answer, std::uint32_t) override {
        answer.clear();
        if (request.size() < 2)
            return Status::SendFailed;
        // A session that could not be opened again stays lost: said once.
        if (lost_)
            return Status::NoAnswer;
        int length = send(request, ipmb);
        // A session lost mid-run (the BMC restarted, or stopped answering
        // for longer than the retransmits) is opened again once.
        if (length < 0 && sessionLost(ipmi_ctx_errnum(ctx_)) && !reopened_) {
            reopened_ = true;
            std::fprintf(stderr, "%s; opening the session again\n",
                         faultLine(ctx_, settings_).c_str());
            ipmi_ctx_close(ctx_);
            std::string error;
            if (!open(error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                lost_ = true;
                return Status::NoAnswer;
            }
            length = send(request, ipmb);
        }
        if (length < 0)
            return failed(ipmb.has_value());
        // The library gives command, completion code, data; the transport
        // takes NetFn/LUN in front, as on the KCS interface.
        answer.push_back(static_cast<std::uint8_t>(((request[0] | 0x04) & 0xFC) |
                                                   (ipmb ? ipmb->lun : request[0] & 0x03)));
        answer.insert(answer.end(), response_.begin(), response_.begin() + length);
        return Status::Ok;
    }

  private:
    bool openWith(unsigned workarounds) {
        const std::string& kg = settings_.kg.value();
        const unsigned sessionTimeout = settings_.timeoutMs * (settings_.retries + 1);
        return ipmi_ctx_open_outofband_2_0(
                   ctx_, settings_.address().c_str(),
                   settings_.user.empty() ? nullptr : settings_.user.c_str(),
                   settings_.password.value().c_str(),
                   kg.empty() ? nullptr : reinterpret_cast<const unsigned char*>(kg.data()),
                   static_cast<unsigned>(kg.size()), settings_.privilege, settings_.cipher,
                   sessionTimeout, settings_.timeoutMs, workarounds, IPMI_FLAGS_DEFAULT) == 0;
    }

    // Set Session Privilege Level with the level asked: the session opened
    // through the workaround holds it only when this is granted.
    bool privilegeGranted() {
        constexpr std::uint8_t kNetFnApp = 0x06;
        constexpr std::uint8_t kSetSessionPrivilege = 0x3B;
        const std::array<std::uint8_t, 2> request{kSetSessionPrivilege, settings_.privilege};
        const int length = ipmi_cmd_raw(ctx_, 0, kNetFnApp, request.data(), request.size(),
                                        response_.data(), static_cast<unsigned>(response_.size()));
        return length >= 3 && response_[1] == 0x00 && (response_[2] & 0x0F) == settings_.privilege;
    }

    int send(std::span<const std::uint8_t> request, const std::optional<IpmbAddress>& ipmb) {
        const auto lun = static_cast<std::uint8_t>(ipmb ? ipmb->lun : request[0] & 0x03);
        const auto netFn = static_cast<std::uint8_t>(request[0] >> 2);
        const auto* body = request.data() + 1;
        const auto bodyLength = static_cast<unsigned>(request.size() - 1);
        if (ipmb)
            return ipmi_cmd_raw_ipmb(ctx_, ipmb->channel, ipmb->slaveAddress, lun, netFn, body,
                                     bodyLength, response_.data(),
                                     static_cast<unsigned>(response_.size()));
        return ipmi_cmd_raw(ctx_, lun, netFn, body, bodyLength, response_.data(),
                            static_cast<unsigned>(response_.size()));
    }

    // A bridged request the controller behind the BMC did not answer is not
    // acknowledged; anything else that failed is reported in one line.
    Status failed(bool bridged) {
        const int errnum = ipmi_ctx_errnum(ctx_);
        if (!bridged || sessionLost(errnum))
            std::fprintf(stderr, "%s\n", faultLine(ctx_, settings_).c_str());
        if (!sessionLost(errnum))
            return Status::SendFailed;
        lost_ = true;
        return Status::NoAnswer;
    }

    LanSettings settings_;
    ipmi_ctx_t ctx_ = nullptr;
    unsigned workarounds_ = 0;
    bool reopened_ = false;
    bool lost_ = false;
    std::array<std::uint8_t, 256> response_{};
};

} // namespace

std::unique_ptr<platform::IpmiDevice> openLanSession(LanSettings settings, std::string& error) {
    auto session = std::make_unique<LanSession>(std::move(settings));
    if (!session->open(error))
        return nullptr;
    return session;
}

} // namespace lan
