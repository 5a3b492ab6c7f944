/*
 * Holds the message text of each program error code and turns codes into printed lines and process
 * exit codes. kMessages is kept sorted by code, which a static_assert checks at compile time, so
 * messageText can find a text by binary search. PrgError::report flushes standard output, has
 * write print "Error, " or "Warning, " plus the text with its %d and %s filled in, then hands the
 * printed line to the onReport_ callback. Quiet codes (success, the group ends, kAlreadyReported)
 * print nothing. exitCodeFor maps a code's number to the exit code of the group it falls in, and
 * processExitCode lets a nonzero override win over that.
 */
#include "core/prg_error.h"

#include "core/output_sink.h"
#include "core/text_format.h"

#include <algorithm>
#include <array>
#include <string>

namespace pellam {
namespace {

// One row of the message table; the texts are string literals, so the views stay valid for the
// whole run.
struct Message {
    // The key the table is sorted by; messageText's binary search depends on that order.
    ErrorCode code;
    // May hold a %d, filled from report's number, or a %s, filled from its text; no row shown
    // holds both.
    std::string_view text;
};

// Texts follow the "Error, " or "Warning, " prefix exactly as printed.
constexpr auto kMessages = std::to_array<Message>({
    {ErrorCode::kFruAreaWriteFailed, "unsuccessful write of FRU File Area to FRU memory."},
    {ErrorCode::kBoardAreaChecksum, "EEPROM Board area contains an invalid checksum"},
    {ErrorCode::kChassisAreaChecksum, "EEPROM Chassis area contains an invalid checksum"},
    {ErrorCode::kEnvVarNotFound, "environment variable not found"},
    {ErrorCode::kBcdTooLong, "exceeded maximum allowed BCD string length"},
    {ErrorCode::kInvalidRecordData, "invalid data found in record data portion"},
    {ErrorCode::kFruHeaderNotRetrieved, "failed to retrieve header information from FRU file"},
    {ErrorCode::kSendMessageFailed, "failed to send message"},
    {ErrorCode::kInsufficientMemory, "insufficient memory"},
    {ErrorCode::kInvalidBcd, "invalid Binary Coded Decimal (BCD) number was found"},
    {ErrorCode::kInvalidField, "invalid field"},
    {ErrorCode::kInvalidHeader, "invalid header"},
    {ErrorCode::kFieldLengthOne, "an invalid field length of one was found"},
    {ErrorCode::kInvalidHexLength, "invalid number of bytes used to indicate hex number"},
    {ErrorCode::kInvalidStringEntered,
     "invalid string entered. You must enter a valid ASCII string"},
    {ErrorCode::kAddressesMustBeEven, "address values must be even"},
    {ErrorCode::kOddBcdLength, "odd BCD length entered, so a zero was pre-appended"},
    {ErrorCode::kTooManyFruAddresses, "only 16 FRU addresses are allowed per FRU file"},
    {ErrorCode::kProductAreaChecksum, "EEPROM Product area contains an invalid checksum"},
    {ErrorCode::kProcessingFruFile, "processing FRU file"},
    {ErrorCode::kReadingStringLength, "reading string length"},
    {ErrorCode::kReadingRecord, "reading record from file"},
    {ErrorCode::kReadingSdrRecord, "reading SDR record from file"},
    {ErrorCode::kFruStringReadFailed, "failed to read FRU string"},
    {ErrorCode::kSecurityBreached, "security of program has been breached"},
    {ErrorCode::kTypeNotFound, "type not found"},
    {ErrorCode::kUnsupportedSaveType,
     "this utility does not support saving the field in the requested type"},
    {ErrorCode::kAddressesNotUnique, "all addresses must be unique"},
    {ErrorCode::kWrongByteCount, "wrong number of bytes read"},
    {ErrorCode::kStringVerifyFailed, "in verifying the written string"},
    {ErrorCode::kExpectedFruFileName, "expected FRU file name"},
    {ErrorCode::kTooManyArguments, "too many command line arguments"},
    {ErrorCode::kInvalidCommandLine, "invalid command line parameter(s)"},
    {ErrorCode::kInvalidDevCtrl, "invalid DEV Ctrl after NVS Type on the command line"},
    {ErrorCode::kInvalidDeviceId, "invalid Device ID found after NVS Type on command line"},
    {ErrorCode::kInvalidExtension, "invalid file name extension entered"},
    {ErrorCode::kInvalidLun, "invalid LUN address found after NVS Type on command line"},
    {ErrorCode::kOneAddressForDeviceId,
     "only one device address is allowed when using NVS Type of Device ID"},
    {ErrorCode::kMissingParameter, "missing command line parameter(s)"},
    {ErrorCode::kNoArguments, "no command line arguments were given"},
    {ErrorCode::kNoExtension, "no filename extension entered"},
    {ErrorCode::kTooManyDeviceAddresses,
     "too many device addresses, only 16 device addresses are allowed"},
    {ErrorCode::kInvalidFlashLength, "invalid flash data length"},
    {ErrorCode::kAreaNotPresent, "selected area not present"},
    {ErrorCode::kBoardDataTooLarge, "board FRU data is larger than the board FRU area"},
    {ErrorCode::kChassisDataTooLarge, "chassis FRU data is larger than the chassis FRU area"},
    {ErrorCode::kAutoOrvikUnavailable, "Automatic-Orvik is not available"},
    {ErrorCode::kInternalUseOverflow, "Internal Use area size overflow"},
    {ErrorCode::kMultiRecordOverflow, "MultiRecord area size overflow"},
    {ErrorCode::kProductDataTooLarge, "product FRU data is larger than the product FRU area"},
    {ErrorCode::kSdrClearFailed, "failed to clear the SDR Repository."},
    {ErrorCode::kUnexpectedArgument,
     "argument follows a command in the configuration file when it should not"},
    {ErrorCode::kArgumentTooLong,
     "argument is too long that follows command in the configuration file"},
    {ErrorCode::kMaxArgumentLength, "exceeded maximum argument length"},
    {ErrorCode::kBadAtString, "incorrectly formatted input '@' string"},
    {ErrorCode::kBadFruAreaArgument,
     "invalid argument following FRU area in the configuration file"},
    {ErrorCode::kBadFruNameArgument,
     "invalid argument following FRU name in the configuration file"},
    {ErrorCode::kBadSdrNameArgument,
     "invalid argument following SDR name in the configuration file"},
    {ErrorCode::kBadScriptArgument, "invalid argument found in configuration file"},
    {ErrorCode::kMbmcPgmArgumentCount,
     "invalid number of arguments following the MBMC_PGM command"},
    {ErrorCode::kMbmcRmwArgumentCount,
     "invalid number of arguments following the MBMC_RMW command"},
    {ErrorCode::kBaseboardIdLength, "invalid baseboard ID string length specified"},
    {ErrorCode::kInvalidBmcAddress,
     "invalid BMC address found, the BMC address should be IMBDEVICE FF 20"},
    {ErrorCode::kInvalidBoardArea, "invalid Board Area in file"},
    {ErrorCode::kInvalidBusAddress, "invalid bus address"},
    {ErrorCode::kInvalidScriptCommand,
     "invalid command found in the configuration file on line %d"},
    {ErrorCode::kInvalidScriptComment, "invalid comment in configuration file on line %d"},
    {ErrorCode::kInvalidScriptString, "invalid configuration file string found"},
    {ErrorCode::kInvalidChassisArea, "invalid Chassis Area in file"},
    {ErrorCode::kInvalidChassisType,
     "invalid chassis type found, must be a hex number from 01 to 18 hex"},
    {ErrorCode::kInvalidDeviceAddress, "invalid device address found"},
    {ErrorCode::kInvalidFieldInputType,
     "invalid field input type specified in the configuration file"},
    {ErrorCode::kInvalidFruAddress, "invalid FRU address found in configuration file"},
    {ErrorCode::kInvalidFruAddressFormat, "invalid FRU address format in configuration file"},
    {ErrorCode::kInvalidFruArea, "invalid FRU area found in configuration file"},
    {ErrorCode::kInvalidFruTitleLength, "invalid FRU title length was found"},
    {ErrorCode::kInvalidHeaderArea, "invalid Header Area in file"},
    {ErrorCode::kInvalidInternalUseArea, "invalid Internal Use Area in file"},
    {ErrorCode::kInvalidLineNumber, "invalid line number found"},
    {ErrorCode::kInvalidMultiRecordArea, "invalid MultiRecord Area in file"},
    {ErrorCode::kOddDeviceAddress, "invalid device address, must be an even number"},
    {ErrorCode::kFruAddressArgumentCount,
     "invalid number of arguments following the FRUADDRESS command"},
    {ErrorCode::kFoundArgumentCount, "invalid number of arguments following the FOUND command"},
    {ErrorCode::kProbeArgumentCount, "invalid number of arguments following the PROBE command"},
    {ErrorCode::kInvalidProcessorNumber, "invalid PROCESSOR number, valid numbers are 1 through 8"},
    {ErrorCode::kInvalidProductArea, "invalid Product Area in file"},
    {ErrorCode::kInvalidSlot2CpuNumber, "invalid SLOT2CPU number, valid numbers are 0 through 7"},
    {ErrorCode::kMissingClosingQuote,
     "matching quote missing after command in the configuration file"},
    {ErrorCode::kAreaBeforeField, "the FRU file area must come before the FRU field"},
    {ErrorCode::kFruNameWithoutAreas, "a FRU file name was found, but no FRU areas were specified"},
    {ErrorCode::kNoValidArgument,
     "no valid argument found after command in the configuration file"},
    {ErrorCode::kIfSetWithoutCondition, "no conditional statement found after IFSET"},
    {ErrorCode::kInvalidFruField, "invalid FRU field was found"},
    {ErrorCode::kElseWithoutIfSet, "an IFSET statement must precede the ELSE statement"},
    {ErrorCode::kEndIfWithoutIfSet, "an IFSET statement must precede the ENDIF statement"},
    {ErrorCode::kMenuPromptWithoutMenu, "a MENU statement must precede the MENUPROMPT statement"},
    {ErrorCode::kFruNameBeforeAddress, "the FRU file name must come before the FRU address"},
    {ErrorCode::kFruNameBeforeArea, "the FRU file name must come before the FRU area"},
    {ErrorCode::kYesNoWithoutPrompt, "a PROMPT command must precede the YES and NO commands"},
    {ErrorCode::kFoundWithoutProbe, "no previous corresponding PROBE for the FOUND command"},
    {ErrorCode::kUnmatchedIfSetEndIf, "non-matching IfSet and Endif statements"},
    {ErrorCode::kUnmatchedQuotes, "non-matching quotes found on configuration line"},
    {ErrorCode::kParsingScript, "parsing configuration information"},
    {ErrorCode::kParsingScriptLine, "parsing configuration line "},
    {ErrorCode::kScriptReadProblem, "problem in reading configuration file"},
    {ErrorCode::kTooManyScriptArguments,
     "too many arguments found after command in the configuration file"},
    {ErrorCode::kTooManyMenus, "only up to nine MENU commands may precede the MENUPROMPT command"},
    {ErrorCode::kDataReadyTimeout, "DATA READY timeout."},
    {ErrorCode::kBmcNotDetected, "could not detect BMC through ISA/SMBUS driver"},
    {ErrorCode::kEepromNotInitialized, "EEPROM not initialized"},
    {ErrorCode::kSmicReadEnd, "failed to get Read End from SMIC"},
    {ErrorCode::kSmicReadStart, "failed to get Read Start from SMIC"},
    {ErrorCode::kSmicReady, "failed to get Ready from SMIC"},
    {ErrorCode::kSdrRepositoryClearFailed, "failed to clear the SDR repository"},
    {ErrorCode::kMessageParseFailed, "failed parsing message"},
    {ErrorCode::kMessageReceiveFailed, "failed receiving message"},
    {ErrorCode::kMessageSendFailed, "failed sending message"},
    {ErrorCode::kI2cProtocol, "I2C bus protocol problem"},
    {ErrorCode::kEepromReadFailed, "in reading from EEPROM device"},
    {ErrorCode::kBmcResponseFailed, "failed to receive BMC response"},
    {ErrorCode::kBadCompletionCode, "failed to receive BMC response, bad completion code"},
    {ErrorCode::kBmcResponseUnknown, "unknown failure while trying to receive BMC response"},
    {ErrorCode::kBmcSendFailed, "failed to send BMC command"},
    {ErrorCode::kEepromWriteFailed, "in writing to EEPROM device"},
    {ErrorCode::kEepromVerifyFailed, "in verifying write to EEPROM device"},
    {ErrorCode::kTransmitBufferFull, "transmit buffer full"},
    {ErrorCode::kSmbusByteDone, "SMBus byte done bit not set"},
    {ErrorCode::kSmbusSendFailed, "SMBus send failed"},
    {ErrorCode::kSmbusReadFailed, "SMBus read failed"},
    {ErrorCode::kBmcFlashFailed, "BMC flash operation failed"},
    {ErrorCode::kInt15Unsupported, "INT15 (DA92h) Call not supported for CPU Config Info"},
    {ErrorCode::kSmbiosInfoFailed, "\"Get SM BIOS Information\" request failed"},
    {ErrorCode::kSmbiosStructureFailed, "\"Get SM BIOS Structure\" request failed"},
    {ErrorCode::kSmbiosSetFailed, "\"Set SM BIOS Structure\" request failed"},
    {ErrorCode::kSmbiosWriteFailed, "writing to SM BIOS space"},
    {ErrorCode::kFruVerifyFailed, "verification of one or more FRU Area(s) failed."},
    {ErrorCode::kBoardAreaDiffers, "board areas defined in the file and in memory are different"},
    {ErrorCode::kBoardChecksumDiffers,
     "board area checksums defined in the file and in memory are different"},
    {ErrorCode::kBoardLengthDiffers,
     "board area lengths defined in the file and in memory are different"},
    {ErrorCode::kBoardOffsetDiffers,
     "board area offsets defined in the file and in memory are different"},
    {ErrorCode::kChassisAreaDiffers,
     "chassis areas defined in the file and in memory are different"},
    {ErrorCode::kChassisChecksumDiffers,
     "chassis area checksums defined in the file and in memory are different"},
    {ErrorCode::kChassisLengthDiffers,
     "chassis area lengths defined in the file and in memory are different"},
    {ErrorCode::kChassisOffsetDiffers,
     "chassis area offsets defined in the file and in memory are different"},
    {ErrorCode::kHeaderChecksumDiffers,
     "common header checksums defined in the file and in memory are different"},
    {ErrorCode::kHeaderAreaDiffers,
     "file and EEPROM header areas must be identical, but are different"},
    {ErrorCode::kHeaderLengthMismatch,
     "header length does not match with the sum lengths of each area"},
    {ErrorCode::kHeaderVersionDiffers,
     "header format versions defined in the file and in memory are different"},
    {ErrorCode::kInternalUseLengthDiffers,
     "internal use area lengths defined in the file and in memory are different"},
    {ErrorCode::kInternalUseOffsetDiffers,
     "internal use area offsets defined in the file and in memory are different"},
    {ErrorCode::kMultiRecordDiffers,
     "MultiRecord Area %d defined in the file and in memory are different."},
    {ErrorCode::kMultiRecordOffsetDiffers,
     "MultiRecord area offsets defined in the file and in memory are different"},
    {ErrorCode::kMultiRecordChecksum, "FRU EEPROM MultiRecord Area %d checksum is invalid."},
    {ErrorCode::kMultiRecordInvalid, "MultiRecord Area %d in FRU File (or Memory) is invalid."},
    {ErrorCode::kProductAreaDiffers,
     "product areas defined in the file and in memory are different"},
    {ErrorCode::kProductChecksumDiffers,
     "product area checksums defined in the file and in memory are different"},
    {ErrorCode::kProductLengthDiffers,
     "product area lengths defined in the file and in memory are different"},
    {ErrorCode::kProductOffsetDiffers,
     "product area offsets defined in the file and in memory are different"},
    {ErrorCode::kInvalidBaseboardId, "invalid baseboard ID string specified"},
    {ErrorCode::kSdrMismatch, "SDR file does not match with what was programmed into memory"},
    {ErrorCode::kSdrWriteFailed, "SDR file unsuccessfully written"},
    {ErrorCode::kHeaderChecksumInvalid, "FRU EEPROM Common Header Area checksum is invalid."},
    {ErrorCode::kChassisChecksumInvalid, "FRU EEPROM Chassis Area checksum is invalid."},
    {ErrorCode::kBoardChecksumInvalid, "FRU EEPROM Board Area checksum is invalid."},
    {ErrorCode::kProductChecksumInvalid, "FRU EEPROM Product Area checksum is invalid."},
    {ErrorCode::kMoreMultiRecordsInMemory,
     "There are more MULTIREC Records in the FRU Memory than in the FRU File."},
    {ErrorCode::kMoreMultiRecordsInFile,
     "There are more MULTIREC Records in the FRU File than in the FRU Memory."},
    {ErrorCode::kBoardPaddingNotZero,
     "padded Board Area in FRU area on this server must be all zeros"},
    {ErrorCode::kChassisPaddingNotZero,
     "padded Chassis Area in the FRU area on this server must be all zeros"},
    {ErrorCode::kHexAfterDevAddress, "expected valid hexadecimal data after _DEV_ADDRESS"},
    {ErrorCode::kHexAfterDevBus, "expected valid hexadecimal data after _DEV_BUS"},
    {ErrorCode::kHexAfterDataLen, "expected valid hexadecimal data after _DATA_LEN"},
    {ErrorCode::kHexAfterRecLen, "expected valid hexadecimal data after _REC_LEN"},
    {ErrorCode::kHexAfterSdrType, "expected valid hexadecimal data after _SDR_TYPE"},
    {ErrorCode::kHexAfterStartAddr, "expected valid hexadecimal data after _START_ADDR"},
    {ErrorCode::kStaticAfterDevAddress, "expected static data after _DEV_ADDRESS"},
    {ErrorCode::kStaticAfterDataLen, "expected static data after _DATA_LEN"},
    {ErrorCode::kStaticAfterDevBus, "expected static data after _DEV_BUS"},
    {ErrorCode::kStaticAfterDevCntr, "expected static data after _DEV_CNTR"},
    {ErrorCode::kStaticAfterDevId, "expected static data after _DEV_ID"},
    {ErrorCode::kStaticAfterNvsLun, "expected static data after _NVS_LUN"},
    {ErrorCode::kStaticAfterStartAddr, "expected static data after _START_ADDR"},
    {ErrorCode::kDataLenAfterStartAddr, "_DATA_LEN should follow _START_ADDR"},
    {ErrorCode::kExpectedDataLen, "expected _DATA_LEN to follow after _START_ADDR"},
    {ErrorCode::kDevAddressAfterDevBus, "_DEV_ADDRESS should follow _DEV_BUS"},
    {ErrorCode::kDevBusAfterNvsType, "_DEV_BUS should follow _NVS_TYPE"},
    {ErrorCode::kExpectedTableTag, "expected _FRU or _SDR or _ACCESSTABLE or _PEFTABLE tag"},
    {ErrorCode::kIpmiVersionAfterFmtVer, "_IPMI_VERSION should follow _LF_FMT_VER"},
    {ErrorCode::kExpectedLeftParen, "expected a left parenthesis '('"},
    {ErrorCode::kFmtVerAfterVersion, "_LF_FMT_VER should follow _LF_VERSION"},
    {ErrorCode::kLfNameFirst, "_LF_NAME should be the first tag in the file"},
    {ErrorCode::kVersionAfterName, "_LF_VERSION should follow _LF_NAME"},
    {ErrorCode::kNvsTypeAfterDataLen, "_NVS_TYPE should follow _DATA_LEN"},
    {ErrorCode::kRecLenAfterSdrTag, "_REC_LEN should follow _SDR_TAG"},
    {ErrorCode::kSelStartAddrFirst, "_START_ADDR should be first entry in SEL header info"},
    {ErrorCode::kFruStartAddrFirst, "_START_ADDR should be first entry in FRU header info."},
    {ErrorCode::kTextAfterFruTitle, "expected ASCII text after _FRU_TITLE"},
    {ErrorCode::kTextAfterNvsType, "expected ASCII text after _NVS_TYPE"},
    {ErrorCode::kTextAfterFmtVer, "expected ASCII text after _LF_FMT_VER"},
    {ErrorCode::kTextAfterName, "expected ASCII text after _LF_NAME"},
    {ErrorCode::kUnsupportedNvsType, "invalid or unsupported _NVS_TYPE"},
    {ErrorCode::kTextAfterIpmiVersion, "expected ASCII text after _IPMI_VERSION"},
    {ErrorCode::kTextAfterVersion, "expected ASCII text after _LF_VERSION"},
    {ErrorCode::kStaticAfterSizeAdrs, "expected static data after _MBMC_SIZE_ADRS"},
    {ErrorCode::kSizeAdrsAfterNvsType, "_MBMC_SIZE_ADRS should follow _NVS_TYPE"},
    {ErrorCode::kStaticAfterSizeData, "expected static data after _MBMC_SIZE_DATA"},
    {ErrorCode::kSizeDataAfterSizeAdrs, "_MBMC_SIZE_DATA should follow _MBMC_SIZE_ADRS"},
    {ErrorCode::kBoardAreaTwice, "FRU Board Area may only be defined once per FRU file"},
    {ErrorCode::kChassisAreaTwice, "FRU Chassis Area may only be defined once per FRU file"},
    {ErrorCode::kHeaderAreaTwice, "FRU Header Area may only be defined once per FRU file"},
    {ErrorCode::kInternalUseAreaTwice,
     "FRU Internal Use Area may only be defined once per FRU file"},
    {ErrorCode::kProductAreaTwice, "FRU Product Area may only be defined once per FRU file"},
    {ErrorCode::kBoardLengthInFile, "invalid Board Area length in the FRU file"},
    {ErrorCode::kBoardLengthOnServer, "invalid Board Area length in the FRU area on this server"},
    {ErrorCode::kCommonHeaderChecksum, "invalid common header checksum"},
    {ErrorCode::kChassisLengthInFile, "invalid Chassis Area length in the FRU file"},
    {ErrorCode::kChassisLengthOnServer,
     "invalid Chassis Area length in the FRU area on this server"},
    {ErrorCode::kEnvVarLength, "invalid environment variable length"},
    {ErrorCode::kFieldLengthInFile, "invalid field length found in the FRU file"},
    {ErrorCode::kInvalidFruFileHeader, "invalid FRU file header was found"},
    {ErrorCode::kInvalidMultiRecordHeader, "invalid MultiRecord Area header block was found"},
    {ErrorCode::kProductLengthOnServer,
     "invalid Product Area length in the FRU area on this server"},
    {ErrorCode::kInvalidSdrRecord, "invalid Sensor Data Record found, number %d"},
    {ErrorCode::kInvalidTableRecord, "invalid Sensor Table Record found, number %d"},
    {ErrorCode::kInvalidPefRecord, "invalid PEF Record found, number %d"},
    {ErrorCode::kSdrRecordLength, "invalid Sensor Data Record length found"},
    {ErrorCode::kTableRecordLength, "invalid Sensor Table Record length found"},
    {ErrorCode::kPefRecordLength, "invalid PEF Record length found"},
    {ErrorCode::kArgumentsAfterMfgDate,
     "no arguments permitted after the Manufacturing Date & Time field"},
    {ErrorCode::kUnsupportedFileFormat, "this program only supports file format version %s"},
    {ErrorCode::kUnsupportedSdrVersion, "this program only supports SDR format version %s"},
    {ErrorCode::kSdrVersionTooOld, "this program only supports SDR format version %s or higher."},
    {ErrorCode::kParsingSdrFile, "parsing SDR file"},
    {ErrorCode::kParsingTblFile, "parsing TBL file"},
    {ErrorCode::kParsingPefFile, "parsing PEF file"},
    {ErrorCode::kProductPaddingNotZero,
     "padded Product Area in the FRU area on this server must be all zeros"},
    {ErrorCode::kTextAfterSdrTag, "expected ASCII text after _SDR_TAG"},
    {ErrorCode::kParsingDescriptionFile, "parsing SDR or FRU file"},
    {ErrorCode::kUnsupportedFieldType, "unsupported field type found"},
    {ErrorCode::kFwTransferEnterFailed, "Could not enter FW transfer mode"},
    {ErrorCode::kFwTransferExitFailed, "Could not exit FW transfer mode"},
    {ErrorCode::kCfgLogOpenFailed, "failed to open CFG.TMP file"},
    {ErrorCode::kSmbLogOpenFailed, "failed to open SMB.TMP file"},
    {ErrorCode::kFruLogOpenFailed, "failed to open FRU.TMP file"},
    {ErrorCode::kSdrLogOpenFailed, "failed to open SDR.TMP file"},
    {ErrorCode::kTblLogOpenFailed, "failed to open TBL.TMP file"},
    {ErrorCode::kPefLogOpenFailed, "failed to open PEF.TMP file"},
    {ErrorCode::kMasterCfgOpenFailed, "failed to open the default master input file: MASTER.CFG"},
    {ErrorCode::kMasterFruOpenFailed, "failed to open the default master input file: MASTER.FRU"},
    {ErrorCode::kMasterSdrOpenFailed, "failed to open the default master input file: MASTER.SDR"},
    {ErrorCode::kInputOpenFailed, "failed to open the specified input file"},
    {ErrorCode::kCfgOpenFailed, "failed to open the specified configuration file"},
    {ErrorCode::kFruOpenFailed, "failed to open the specified FRU file"},
    {ErrorCode::kSdrOpenFailed, "failed to open the specified SDR file"},
    {ErrorCode::kTblOpenFailed, "failed to open the specified TBL file"},
    {ErrorCode::kPefOpenFailed, "failed to open the specified PEF file"},
    {ErrorCode::kInvalidCharacter, "an invalid character was found on line"},
    {ErrorCode::kInvalidCharacterOnLine, "an invalid character was found on line %d"},
    {ErrorCode::kInvalidFileSize,
     "invalid file size.  FRU, SDR and CFG files must be less than 300 KBytes"},
    {ErrorCode::kLineTooLong, "line %d is too long.  Lines lengths must be 255 characters or less"},
    {ErrorCode::kRunLogWriteFailed, "failed when writing to temporary file"},
    {ErrorCode::kPefWriteFailed, "PEF write failure"},
});

// Codes that never print a line: write returns kSuccess unchanged for kSuccess and
// kAlreadyReported for every other code listed here.
constexpr std::array kQuietCodes = {
    ErrorCode::kSuccess,          ErrorCode::kQuietSuccess,
    ErrorCode::kFruGroupEnd,      ErrorCode::kCommandLineGroupEnd,
    ErrorCode::kAreaSizeGroupEnd, ErrorCode::kScriptGroupEnd,
    ErrorCode::kBmcGroupEnd,      ErrorCode::kSmbiosGroupEnd,
    ErrorCode::kVerifyGroupEnd,   ErrorCode::kFormatGroupEnd,
    ErrorCode::kFileGroupEnd,     ErrorCode::kAlreadyReported,
};

// A linear search over the twelve codes, constexpr so the static_assert below can call it.
constexpr bool quiet(ErrorCode code) {
    return std::find(kQuietCodes.begin(), kQuietCodes.end(), code) != kQuietCodes.end();
}

// Sorted, and complete: every code from kFruAreaWriteFailed (2) to
// kPefWriteFailed (272) has a message except the group separators and
// kPasswordRejected (the rejected mBMC password, reported by prefix only).
constexpr bool tableIsSortedAndComplete() {
    // Starts at 2, the number of kFruAreaWriteFailed, the first row.
    int expected = 2;
    for (const Message& message : kMessages) {
        // Numbers that have no row are stepped over before each comparison: those whose code is
        // quiet, and kPasswordRejected's. When expected reaches a group end's number it moves on
        // by one before it is compared with the next row.
        while (quiet(fromNumber(expected)) || expected == toNumber(ErrorCode::kPasswordRejected))
            ++expected;
        // A missing row, a duplicate or a row out of order makes the row's number differ from
        // expected, so the check fails.
        if (toNumber(message.code) != expected)
            return false;
        ++expected;
    }
    // The last row must be number 272 for expected to end at 273; a table that stops early or runs
    // past 272 fails here.
    return expected == 273;
}
// Compilation stops when the table breaks the order that messageText's lower_bound needs or leaves
// a code that should have a message without one.
static_assert(tableIsSortedAndComplete(), "message table out of order or incomplete");

// Last code of each group and the exit code of the group (kSuccess and
// kQuietSuccess exit 0).
struct ExitGroup {
    // Highest code number in the group, inclusive.
    int lastCode;
    // Process exit code for any number up to lastCode and above the previous group's lastCode.
    int exitCode;
};
// Must stay in ascending lastCode order, since exitCodeFor takes the first group whose lastCode is
// not below the number. For example, 40 passes 1 and 32 and stops at 46, so it exits with 2; 272
// falls in the last group and exits with 9.
constexpr std::array<ExitGroup, 10> kExitGroups = {{
    {1, 0},
    {32, 1},
    {46, 2},
    {55, 3},
    {112, 4},
    {137, 5},
    {143, 6},
    {176, 7},
    {251, 8},
    {273, 9},
}};
// Exit code for negative numbers and for numbers above 273, the last group's bound.
constexpr int kAlreadyReportedExit = 10;

// Only the first occurrence is replaced; a text without the placeholder is left as it is, so a
// number or text given for such a message does not appear.
void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value) {
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

} // namespace

// The public form of quiet, for callers that must know whether a code would print anything.
bool isQuietCode(ErrorCode code) {
    return quiet(code);
}

// Gives nullopt for any code without a row: quiet codes, kPasswordRejected, and numbers outside 2
// to 272.
std::optional<std::string_view> messageText(ErrorCode code) {
    // Binary search is valid only because the static_assert proves kMessages sorted by code;
    // lower_bound gives the first row whose code is not less than the one wanted.
    const auto it = std::lower_bound(
        kMessages.begin(), kMessages.end(), code,
        [](const Message& message, ErrorCode wanted) { return message.code < wanted; });
    // Landing on a larger code, or past the end, means the code has no row.
    if (it == kMessages.end() || it->code != code)
        return std::nullopt;
    return it->text;
}

// Example: number 100 is above 55 and at most 112, so the exit code is 4.
int exitCodeFor(ErrorCode code) {
    const int number = toNumber(code);
    // Negative numbers exit with kAlreadyReportedExit without scanning the groups.
    if (number < 0)
        return kAlreadyReportedExit;
    for (const ExitGroup& group : kExitGroups) {
        if (number <= group.lastCode)
            return group.exitCode;
    }
    // Only numbers above 273 reach here.
    return kAlreadyReportedExit;
}

int processExitCode(ErrorCode finalCode, std::uint8_t exitOverride) {
    // A nonzero override replaces the mapped exit code entirely: override 3 with a code that maps
    // to 8 gives 3, and 0 means there is no override.
    return exitOverride != 0 ? exitOverride : exitCodeFor(finalCode);
}

// Returns whatever write returns: the code itself when its message was printed, kSuccess for
// kSuccess, otherwise kAlreadyReported. Passing that result on to report again prints nothing
// more.
ErrorCode PrgError::report(ErrorCode code, bool warning, std::uint32_t number,
                           std::optional<std::string_view> text) {
    // When errors and output go to different sinks, pending standard output is flushed first so
    // that it shows before the error line rather than after it; with one sink the order already
    // holds.
    if (&err_ != &out_)
        out_.flush();
    std::string line;
    // line receives the printed text without its newline, and stays empty when nothing was
    // printed.
    const ErrorCode result = write(err_, code, warning, number, text, &line);
    // The callback sees only printed lines, since kSuccess and quiet codes leave line empty; a
    // code with no message still passes its bare prefix.
    if (onReport_ && !line.empty())
        onReport_(code, warning, line);
    return result;
}

// Shared by report, which writes on err_ and captures the line, and listAll, which writes on out_
// with said null.
ErrorCode PrgError::write(OutputSink& sink, ErrorCode code, bool warning, std::uint32_t number,
                          std::optional<std::string_view> text, std::string* said) {
    // kSuccess is the one code returned unchanged with nothing printed.
    if (code == ErrorCode::kSuccess)
        return code;
    // Other quiet codes print nothing but come back as kAlreadyReported, so the caller knows no
    // further report is due.
    if (quiet(code))
        return ErrorCode::kAlreadyReported;
    // warning only chooses the prefix; the message and the return value are the same either way.
    std::string line = warning ? "Warning, " : "Error, ";
    const auto message = messageText(code);
    // A code without a row, such as kPasswordRejected, prints the prefix alone.
    if (message) {
        std::string body(*message);
        replaceFirst(body, "%d", std::to_string(number));
        // A missing text (only in the error listing) prints as nothing.
        replaceFirst(body, "%s", text.value_or(std::string_view{}));
        line += body;
    }
    // The line is written before being copied to said, and the newline is written separately, so
    // said never holds the newline.
    sink.write(line);
    if (said != nullptr)
        *said = line;
    sink.write("\n");
    sink.flush();
    // A line printed as a prefix alone counts as already reported.
    return message ? code : ErrorCode::kAlreadyReported;
}

// Prints the whole error list on standard output, each entry numbered, as errors with number 0 and
// no text.
ErrorCode PrgError::listAll() {
    // 272 is kPefWriteFailed's number, the last code the table covers.
    for (int number = 1; number <= 272; ++number) {
        // The number in hex with at least two digits: 10 prints "0A.  " and 272 prints "110.  ".
        out_.write(formatText("%02X.  ", static_cast<unsigned>(number)));
        // Calls write on out_ rather than report, so no other sink is flushed and no callback
        // runs; a %d in a message becomes 0.
        write(out_, fromNumber(number), false, 0, std::nullopt);
    }
    // kFileGroupEnd is quiet, so passing the result to report prints nothing more.
    return ErrorCode::kFileGroupEnd;
}

} // namespace pellam
