#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pellam {

class OutputSink;

// Program error codes. Every operation returns one; kSuccess (0) is success
// and kAlreadyReported (274) means "failed, already reported". The codes are
// grouped by topic, each group maps to one exit code, and the quiet codes
// between the groups print nothing.
enum class ErrorCode : std::int16_t {
    kSuccess = 0,
    kQuietSuccess = 1,
    kFruAreaWriteFailed = 2,
    kBoardAreaChecksum = 3,
    kChassisAreaChecksum = 4,
    kEnvVarNotFound = 5,
    kBcdTooLong = 6,
    kInvalidRecordData = 7,
    kFruHeaderNotRetrieved = 8,
    kSendMessageFailed = 9,
    kInsufficientMemory = 10,
    kInvalidBcd = 11,
    kInvalidField = 12,
    kInvalidHeader = 13,
    kFieldLengthOne = 14,
    kInvalidHexLength = 15,
    kInvalidStringEntered = 16,
    kAddressesMustBeEven = 17,
    kOddBcdLength = 18,
    kTooManyFruAddresses = 19,
    kProductAreaChecksum = 20,
    kProcessingFruFile = 21,
    kReadingStringLength = 22,
    kReadingRecord = 23,
    kReadingSdrRecord = 24,
    kFruStringReadFailed = 25,
    kSecurityBreached = 26,
    kTypeNotFound = 27,
    kUnsupportedSaveType = 28,
    kAddressesNotUnique = 29,
    kWrongByteCount = 30,
    kStringVerifyFailed = 31,
    kFruGroupEnd = 32,
    kExpectedFruFileName = 33,
    kTooManyArguments = 34,
    kInvalidCommandLine = 35,
    kInvalidDevCtrl = 36,
    kInvalidDeviceId = 37,
    kInvalidExtension = 38,
    kInvalidLun = 39,
    kOneAddressForDeviceId = 40,
    kMissingParameter = 41,
    kNoArguments = 42,
    kNoExtension = 43,
    kTooManyDeviceAddresses = 44,
    kInvalidFlashLength = 45,
    kCommandLineGroupEnd = 46,
    kAreaNotPresent = 47,
    kBoardDataTooLarge = 48,
    kChassisDataTooLarge = 49,
    kAutoOrvikUnavailable = 50,
    kInternalUseOverflow = 51,
    kMultiRecordOverflow = 52,
    kProductDataTooLarge = 53,
    kSdrClearFailed = 54,
    kAreaSizeGroupEnd = 55,
    kUnexpectedArgument = 56,
    kArgumentTooLong = 57,
    kMaxArgumentLength = 58,
    kBadAtString = 59,
    kBadFruAreaArgument = 60,
    kBadFruNameArgument = 61,
    kBadSdrNameArgument = 62,
    kBadScriptArgument = 63,
    kMbmcPgmArgumentCount = 64,
    kMbmcRmwArgumentCount = 65,
    kBaseboardIdLength = 66,
    kInvalidBmcAddress = 67,
    kInvalidBoardArea = 68,
    kInvalidBusAddress = 69,
    kInvalidScriptCommand = 70,
    kInvalidScriptComment = 71,
    kInvalidScriptString = 72,
    kInvalidChassisArea = 73,
    kInvalidChassisType = 74,
    kInvalidDeviceAddress = 75,
    kInvalidFieldInputType = 76,
    kInvalidFruAddress = 77,
    kInvalidFruAddressFormat = 78,
    kInvalidFruArea = 79,
    kInvalidFruTitleLength = 80,
    kInvalidHeaderArea = 81,
    kInvalidInternalUseArea = 82,
    kInvalidLineNumber = 83,
    kInvalidMultiRecordArea = 84,
    kOddDeviceAddress = 85,
    kFruAddressArgumentCount = 86,
    kFoundArgumentCount = 87,
    kProbeArgumentCount = 88,
    kInvalidProcessorNumber = 89,
    kInvalidProductArea = 90,
    kInvalidSlot2CpuNumber = 91,
    kMissingClosingQuote = 92,
    kAreaBeforeField = 93,
    kFruNameWithoutAreas = 94,
    kNoValidArgument = 95,
    kIfSetWithoutCondition = 96,
    kInvalidFruField = 97,
    kElseWithoutIfSet = 98,
    kEndIfWithoutIfSet = 99,
    kMenuPromptWithoutMenu = 100,
    kFruNameBeforeAddress = 101,
    kFruNameBeforeArea = 102,
    kYesNoWithoutPrompt = 103,
    kFoundWithoutProbe = 104,
    kUnmatchedIfSetEndIf = 105,
    kUnmatchedQuotes = 106,
    kParsingScript = 107,
    kParsingScriptLine = 108,
    kScriptReadProblem = 109,
    kTooManyScriptArguments = 110,
    kTooManyMenus = 111,
    kScriptGroupEnd = 112,
    kDataReadyTimeout = 113,
    kBmcNotDetected = 114,
    kEepromNotInitialized = 115,
    kSmicReadEnd = 116,
    kSmicReadStart = 117,
    kSmicReady = 118,
    kSdrRepositoryClearFailed = 119,
    kMessageParseFailed = 120,
    kMessageReceiveFailed = 121,
    kMessageSendFailed = 122,
    kI2cProtocol = 123,
    kEepromReadFailed = 124,
    kBmcResponseFailed = 125,
    kBadCompletionCode = 126,
    kBmcResponseUnknown = 127,
    kBmcSendFailed = 128,
    kEepromWriteFailed = 129,
    kEepromVerifyFailed = 130,
    kTransmitBufferFull = 131,
    kSmbusByteDone = 132,
    kSmbusSendFailed = 133,
    kSmbusReadFailed = 134,
    kBmcFlashFailed = 135,
    kPasswordRejected = 136,
    kBmcGroupEnd = 137,
    kInt15Unsupported = 138,
    kSmbiosInfoFailed = 139,
    kSmbiosStructureFailed = 140,
    kSmbiosSetFailed = 141,
    kSmbiosWriteFailed = 142,
    kSmbiosGroupEnd = 143,
    kFruVerifyFailed = 144,
    kBoardAreaDiffers = 145,
    kBoardChecksumDiffers = 146,
    kBoardLengthDiffers = 147,
    kBoardOffsetDiffers = 148,
    kChassisAreaDiffers = 149,
    kChassisChecksumDiffers = 150,
    kChassisLengthDiffers = 151,
    kChassisOffsetDiffers = 152,
    kHeaderChecksumDiffers = 153,
    kHeaderAreaDiffers = 154,
    kHeaderLengthMismatch = 155,
    kHeaderVersionDiffers = 156,
    kInternalUseLengthDiffers = 157,
    kInternalUseOffsetDiffers = 158,
    kMultiRecordDiffers = 159,
    kMultiRecordOffsetDiffers = 160,
    kMultiRecordChecksum = 161,
    kMultiRecordInvalid = 162,
    kProductAreaDiffers = 163,
    kProductChecksumDiffers = 164,
    kProductLengthDiffers = 165,
    kProductOffsetDiffers = 166,
    kInvalidBaseboardId = 167,
    kSdrMismatch = 168,
    kSdrWriteFailed = 169,
    kHeaderChecksumInvalid = 170,
    kChassisChecksumInvalid = 171,
    kBoardChecksumInvalid = 172,
    kProductChecksumInvalid = 173,
    kMoreMultiRecordsInMemory = 174,
    kMoreMultiRecordsInFile = 175,
    kVerifyGroupEnd = 176,
    kBoardPaddingNotZero = 177,
    kChassisPaddingNotZero = 178,
    kHexAfterDevAddress = 179,
    kHexAfterDevBus = 180,
    kHexAfterDataLen = 181,
    kHexAfterRecLen = 182,
    kHexAfterSdrType = 183,
    kHexAfterStartAddr = 184,
    kStaticAfterDevAddress = 185,
    kStaticAfterDataLen = 186,
    kStaticAfterDevBus = 187,
    kStaticAfterDevCntr = 188,
    kStaticAfterDevId = 189,
    kStaticAfterNvsLun = 190,
    kStaticAfterStartAddr = 191,
    kDataLenAfterStartAddr = 192,
    kExpectedDataLen = 193,
    kDevAddressAfterDevBus = 194,
    kDevBusAfterNvsType = 195,
    kExpectedTableTag = 196,
    kIpmiVersionAfterFmtVer = 197,
    kExpectedLeftParen = 198,
    kFmtVerAfterVersion = 199,
    kLfNameFirst = 200,
    kVersionAfterName = 201,
    kNvsTypeAfterDataLen = 202,
    kRecLenAfterSdrTag = 203,
    kSelStartAddrFirst = 204,
    kFruStartAddrFirst = 205,
    kTextAfterFruTitle = 206,
    kTextAfterNvsType = 207,
    kTextAfterFmtVer = 208,
    kTextAfterName = 209,
    kUnsupportedNvsType = 210,
    kTextAfterIpmiVersion = 211,
    kTextAfterVersion = 212,
    kStaticAfterSizeAdrs = 213,
    kSizeAdrsAfterNvsType = 214,
    kStaticAfterSizeData = 215,
    kSizeDataAfterSizeAdrs = 216,
    kBoardAreaTwice = 217,
    kChassisAreaTwice = 218,
    kHeaderAreaTwice = 219,
    kInternalUseAreaTwice = 220,
    kProductAreaTwice = 221,
    kBoardLengthInFile = 222,
    kBoardLengthOnServer = 223,
    kCommonHeaderChecksum = 224,
    kChassisLengthInFile = 225,
    kChassisLengthOnServer = 226,
    kEnvVarLength = 227,
    kFieldLengthInFile = 228,
    kInvalidFruFileHeader = 229,
    kInvalidMultiRecordHeader = 230,
    kProductLengthOnServer = 231,
    kInvalidSdrRecord = 232,
    kInvalidTableRecord = 233,
    kInvalidPefRecord = 234,
    kSdrRecordLength = 235,
    kTableRecordLength = 236,
    kPefRecordLength = 237,
    kArgumentsAfterMfgDate = 238,
    kUnsupportedFileFormat = 239,
    kUnsupportedSdrVersion = 240,
    kSdrVersionTooOld = 241,
    kParsingSdrFile = 242,
    kParsingTblFile = 243,
    kParsingPefFile = 244,
    kProductPaddingNotZero = 245,
    kTextAfterSdrTag = 246,
    kParsingDescriptionFile = 247,
    kUnsupportedFieldType = 248,
    kFwTransferEnterFailed = 249,
    kFwTransferExitFailed = 250,
    kFormatGroupEnd = 251,
    kCfgLogOpenFailed = 252,
    kSmbLogOpenFailed = 253,
    kFruLogOpenFailed = 254,
    kSdrLogOpenFailed = 255,
    kTblLogOpenFailed = 256,
    kPefLogOpenFailed = 257,
    kMasterCfgOpenFailed = 258,
    kMasterFruOpenFailed = 259,
    kMasterSdrOpenFailed = 260,
    kInputOpenFailed = 261,
    kCfgOpenFailed = 262,
    kFruOpenFailed = 263,
    kSdrOpenFailed = 264,
    kTblOpenFailed = 265,
    kPefOpenFailed = 266,
    kInvalidCharacter = 267,
    kInvalidCharacterOnLine = 268,
    kInvalidFileSize = 269,
    kLineTooLong = 270,
    kRunLogWriteFailed = 271,
    kPefWriteFailed = 272,
    kFileGroupEnd = 273,
    kAlreadyReported = 274,
};

constexpr std::int16_t toNumber(ErrorCode code) {
    return static_cast<std::int16_t>(code);
}

constexpr ErrorCode fromNumber(int number) {
    return static_cast<ErrorCode>(static_cast<std::int16_t>(number));
}

// True for the codes that never print: kSuccess, kQuietSuccess, the group
// separators (the k...GroupEnd codes) and kAlreadyReported.
bool isQuietCode(ErrorCode code);

// The message of a code, or none for quiet codes, kPasswordRejected and
// numbers outside kFruAreaWriteFailed (2) to kPefWriteFailed (272). Ten
// messages hold a "%d" and three a "%s" (see PrgError::report).
std::optional<std::string_view> messageText(ErrorCode code);

// The process exit code of a final program error code (0 to 10 by group).
int exitCodeFor(ErrorCode code);

// The exit code of a run: a nonzero override (set by the script's ERRORLEVEL)
// wins over the code's group.
int processExitCode(ErrorCode finalCode, std::uint8_t exitOverride);

// The one error reporter: turns a code into one console line "Error, ..." or
// "Warning, ...". Messages go to the error stream (standard error) only,
// never to a run log; standard output is flushed first, so both streams on
// one terminal or file keep their order.
class PrgError {
  public:
    explicit PrgError(OutputSink& out) : out_(out), err_(out) {}
    PrgError(OutputSink& out, OutputSink& err) : out_(out), err_(err) {}

    // Prints the line for `code` and returns the code itself, or
    // kAlreadyReported for the quiet codes and for codes without a message.
    // `number` replaces a "%d" (script line, record or area number), `text` a
    // "%s" (a version).
    ErrorCode report(ErrorCode code, bool warning = false, std::uint32_t number = 0,
                     std::optional<std::string_view> text = std::nullopt);

    ErrorCode warn(ErrorCode code) { return report(code, true); }

    // Called with every line report() prints (without its line feed).
    using Listener = std::function<void(ErrorCode code, bool warning, std::string_view line)>;
    void onReport(Listener listener) { onReport_ = std::move(listener); }

    // The "/D ERR" listing: for kQuietSuccess (1) to kPefWriteFailed (272)
    // the number as "%02X.  " and then the report of that number with no
    // line number and no text, all on standard output. Returns
    // kFileGroupEnd (273).
    ErrorCode listAll();

  private:
    ErrorCode write(OutputSink& sink, ErrorCode code, bool warning, std::uint32_t number,
                    std::optional<std::string_view> text, std::string* said = nullptr);

    OutputSink& out_;
    OutputSink& err_;
    Listener onReport_;
};

} // namespace pellam
