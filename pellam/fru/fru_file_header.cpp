// The FRU description file's header: the identification block and the
// addressing block, read as tokens.
#include "console/lib_funct.h"
#include "fru/fru_file.h"
#include "input/description_header.h"
#include "input/hex_parse.h"
#include "input/identification_block.h"

#include <algorithm>

namespace pellam {
namespace {

// The title text must be 1 to 16 characters long; title() only checks it and keeps it nowhere.
constexpr std::size_t kMaxTitle = 16;
// Used only when bmcInPlace_ is set. deviceBytes() overwrites the bus with kBmcBus after reading
// it, and deviceAddresses() stores kBmcAddress in each slot it fills instead of the value read.
constexpr std::uint8_t kBmcBus = 0xFF;
constexpr std::uint8_t kBmcAddress = 0x20;

// A hex value of out.size() bytes, or `fault`.
ErrorCode hexValue(TokenReader& tokens, std::span<std::uint8_t> out, ErrorCode fault) {
    // One token is read in every case. A wrong token class and hex text that hexBytes rejects both
    // give the caller's `fault`, so the specific parse error is not passed on.
    const TokenTbl value = tokens.read();
    if (!isHexToken(value.cls) || hexBytes(value.text, out) != ErrorCode::kSuccess)
        return fault;
    return ErrorCode::kSuccess;
}

ErrorCode hexValue(TokenReader& tokens, std::uint8_t& out, ErrorCode fault) {
    return hexValue(tokens, std::span(&out, 1), fault);
}

// Reads `tag` and its one-byte value when it is the next token. Sets `taken`
// when it was there.
ErrorCode optionalByte(TokenReader& tokens, std::initializer_list<TokenClass> tags,
                       std::uint8_t& out, ErrorCode fault, bool& taken) {
    // This is only a peek: when the next token is none of `tags`, nothing is consumed, `out` keeps
    // its value and the call succeeds. Once a tag matches it is consumed, and a missing or bad hex
    // value then gives `fault`.
    taken = std::find(tags.begin(), tags.end(), tokens.peek().cls) != tags.end();
    if (!taken)
        return ErrorCode::kSuccess;
    tokens.read();
    return hexValue(tokens, out, fault);
}

class AddressingBlock {
  public:
    AddressingBlock(TokenReader& tokens, RunContext& run, FruTarget& target)
        : tokens_(tokens), run_(run), target_(target) {}

    // The steps run in this fixed order through member-function pointers, and the first non-zero
    // code ends the read. Fields set by earlier steps stay in the target.
    ErrorCode read() {
        for (const auto step :
             {&AddressingBlock::title, &AddressingBlock::startAndLength, &AddressingBlock::nvsType,
              &AddressingBlock::deviceBytes, &AddressingBlock::deviceAddresses}) {
            if (const ErrorCode code = (this->*step)(); code != ErrorCode::kSuccess)
                return code;
            if (ended_)
                break;
        }
        return ErrorCode::kSuccess;
    }

  private:
    ErrorCode title() {
        if (tokens_.peek().cls != TokenClass::FruTitle)
            return ErrorCode::kSuccess;
        tokens_.read();
        const TokenTbl text = tokens_.read();
        if (text.cls != TokenClass::QuotedText)
            return ErrorCode::kTextAfterFruTitle;
        if (text.text.empty() || text.text.size() > kMaxTitle)
            return ErrorCode::kInvalidFruTitleLength;
        return ErrorCode::kSuccess;
    }

    ErrorCode startAndLength() {
        // _START_ADDR is mandatory and is read straight after the title, or after the "(" when
        // there is no title. _DATA_LEN must follow it at once.
        if (tokens_.read().cls != TokenClass::StartAddr)
            return ErrorCode::kFruStartAddrFirst;
        if (const ErrorCode code =
                hexValue(tokens_, target_.startAddress, ErrorCode::kStaticAfterStartAddr);
            code != ErrorCode::kSuccess)
            return code;
        if (tokens_.read().cls != TokenClass::DataLen)
            return ErrorCode::kExpectedDataLen;
        return hexValue(tokens_, target_.dataLength, ErrorCode::kStaticAfterDataLen);
    }

    ErrorCode nvsType() {
        if (tokens_.peek().cls != TokenClass::NvsType)
            return ErrorCode::kSuccess;
        tokens_.read();
        const TokenTbl name = tokens_.read();
        if (name.cls != TokenClass::QuotedText)
            return ErrorCode::kTextAfterNvsType;
        // Any type name other than the mBMC FRU type ends this step here, with no size tags
        // expected.
        target_.nvsType = nvsTypeFromName(name.text);
        if (target_.nvsType != NvsType::MbmcFru)
            return ErrorCode::kSuccess;
        // A board with the full BMC keeps the mBMC's FRU in the BMC's own.
        if (run_.bmc.bmcKind != BmcKind::Mbmc) {
            // When the running BMC is not an mBMC, the type becomes ImbDevice and bmcInPlace_
            // makes the later steps force the bus and the addresses. The two size tags are still
            // required in either case.
            target_.nvsType = NvsType::ImbDevice;
            bmcInPlace_ = true;
        }
        if (tokens_.read().cls != TokenClass::MbmcSizeAdrs)
            return ErrorCode::kSizeAdrsAfterNvsType;
        if (const ErrorCode code =
                hexValue(tokens_, target_.mbmcSizeAddress, ErrorCode::kStaticAfterSizeAdrs);
            code != ErrorCode::kSuccess)
            return code;
        if (tokens_.read().cls != TokenClass::MbmcSizeData)
            return ErrorCode::kSizeDataAfterSizeAdrs;
        return hexValue(tokens_, target_.mbmcSizeData, ErrorCode::kStaticAfterSizeData);
    }

    // _DEV_ID, _DEV_CONTROLLER or _DEV_CNTR, _NVS_LUN, _DEV_BUS: each may be
    // left out, but a tag met out of this order ends the block.
    ErrorCode deviceBytes() {
        struct Step {
            std::initializer_list<TokenClass> tags;
            std::uint8_t FruTarget::*field;
            ErrorCode fault;
        };
        const Step steps[] = {
            {{TokenClass::DevId}, &FruTarget::deviceId, ErrorCode::kStaticAfterDevId},
            {{TokenClass::DevController, TokenClass::DevCntr},
             &FruTarget::controller,
             ErrorCode::kStaticAfterDevCntr},
            {{TokenClass::NvsLun}, &FruTarget::lun, ErrorCode::kStaticAfterNvsLun},
            {{TokenClass::DevBus}, &FruTarget::bus, ErrorCode::kStaticAfterDevBus},
        };
        // Each step is tried once and only peeks. An out-of-order tag is therefore left unread
        // here, and deviceAddresses stops on it.
        for (const Step& step : steps) {
            bool taken = false;
            if (const ErrorCode code =
                    optionalByte(tokens_, step.tags, target_.*step.field, step.fault, taken);
                code != ErrorCode::kSuccess)
                return code;
        }
        // This is applied after the loop, so any _DEV_BUS value from the file is discarded.
        if (bmcInPlace_)
            target_.bus = kBmcBus;
        return ErrorCode::kSuccess;
    }

    ErrorCode deviceAddresses() {
        // Consecutive address tags fill slots from 0, up to kAddressSlots of them. The first other
        // token stops the loop, and slots not reached keep their earlier values. Each value must
        // still parse as hex, even when kBmcAddress replaces it.
        for (std::size_t slot = 0; slot < FruTarget::kAddressSlots; ++slot) {
            bool taken = false;
            std::uint8_t address = 0;
            if (const ErrorCode code = optionalByte(tokens_, {TokenClass::DevAddress}, address,
                                                    ErrorCode::kStaticAfterDevAddress, taken);
                code != ErrorCode::kSuccess)
                return code;
            if (!taken)
                break;
            target_.addresses[slot] = bmcInPlace_ ? kBmcAddress : address;
        }
        ended_ = true;
        return ErrorCode::kSuccess;
    }

    TokenReader& tokens_;
    RunContext& run_;
    FruTarget& target_;
    bool bmcInPlace_ = false;
    bool ended_ = false;
};

} // namespace

ErrorCode parseFruHeader(TokenReader& tokens, RunContext& run, FruTarget& target) {
    FlInfo info;
    // applyFileFormat receives whatever was read into info before the result is checked, so it
    // runs even when the identification block failed.
    const ErrorCode identified = readIdentificationBlock(tokens, info, run.errors);
    applyFileFormat(run, info);
    if (identified != ErrorCode::kSuccess)
        return identified;
    if (tokens.read().cls != TokenClass::Fru)
        return ErrorCode::kExpectedFruFileName;
    if (tokens.read().cls != TokenClass::LeftParen)
        return ErrorCode::kExpectedLeftParen;
    return AddressingBlock(tokens, run, target).read();
}

ErrorCode ReadFruHeader(LibFunct& lib, FruTarget& target) {
    RunContext& run = lib.run();
    FileRecord file;
    const ErrorCode opened = lib.openInput(target.fileName, file, OpenMode::Read);
    // Only a failed open is turned into kFruOpenFailed and reported here; any other open code is
    // returned unchanged.
    if (opened == ErrorCode::kInputOpenFailed)
        return run.report(ErrorCode::kFruOpenFailed);
    if (opened != ErrorCode::kSuccess)
        return opened;
    TokenReader tokens(file);
    const ErrorCode parsed = parseFruHeader(tokens, run, target);
    // The file is closed before any report. kAlreadyReported is passed through so that a fault
    // already reported is not reported twice.
    file.close();
    if (parsed == ErrorCode::kSuccess || parsed == ErrorCode::kAlreadyReported)
        return parsed;
    return run.report(parsed);
}

} // namespace pellam
