#pragma once

#include "input/file_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellam {

// Token classes of the description files. Values up to 39 are the keyword
// codes (the tags and the punctuation); 29 to 31 and 40 classify other text.
enum class TokenClass : std::uint8_t {
    DataLen = 0,
    DevAddress = 1,
    Fru = 2,
    FruTitle = 3,
    LfFmtVer = 4,
    LfName = 5,
    LfVersion = 6,
    DevBus = 7,
    NvsType = 8,
    DevCntr = 9,
    DevController = 10,
    DevId = 11,
    NvsLun = 12,
    RecLen = 13,
    Sdr = 14,
    SdrTag = 15,
    SdrType = 16,
    SdrVersion = 17,
    IpmiVersion = 18,
    SeeBoard = 19,
    SeeChassis = 20,
    SeeCommon = 21,
    SeeInternal = 22,
    SeeProduct = 23,
    // 24 is not used.
    Sel = 25,
    SelType = 26,
    StartAddr = 27,
    Comment = 28,       // "//"
    QuotedText = 29,    // 'text', the apostrophes removed
    HexNumber = 30,     // hex digits only
    HexNumberHash = 31, // hex digits and '#', the '#' removed
    LineFeed = 32,
    LeftParen = 33,
    Empty = 34, // nothing left: the end of the file
    RightParen = 35,
    MbmcSizeAdrs = 36,
    MbmcSizeData = 37,
    AccessTable = 38,
    PefTable = 39,
    Other = 40, // also the class before the first token
};

struct Keyword {
    std::string_view text;
    TokenClass cls;
};

// The vocabulary, compared with case.
inline constexpr std::array<Keyword, 36> kKeywords = {{
    {"(", TokenClass::LeftParen},
    {")", TokenClass::RightParen},
    {"//", TokenClass::Comment},
    {"", TokenClass::Empty},
    {"\n", TokenClass::LineFeed},
    {"_DATA_LEN", TokenClass::DataLen},
    {"_DEV_ADDRESS", TokenClass::DevAddress},
    {"_FRU", TokenClass::Fru},
    {"_FRU_TITLE", TokenClass::FruTitle},
    {"_LF_FMT_VER", TokenClass::LfFmtVer},
    {"_LF_NAME", TokenClass::LfName},
    {"_LF_VERSION", TokenClass::LfVersion},
    {"_DEV_ID", TokenClass::DevId},
    {"_DEV_BUS", TokenClass::DevBus},
    {"_NVS_TYPE", TokenClass::NvsType},
    {"_DEV_CONTROLLER", TokenClass::DevController},
    {"_DEV_CNTR", TokenClass::DevCntr},
    {"_NVS_LUN", TokenClass::NvsLun},
    {"_REC_LEN", TokenClass::RecLen},
    {"_SDR", TokenClass::Sdr},
    {"_SDR_TAG", TokenClass::SdrTag},
    {"_SDR_TYPE", TokenClass::SdrType},
    {"_SDR_VERSION", TokenClass::SdrVersion},
    {"_IPMI_VERSION", TokenClass::IpmiVersion},
    {"_SEE_BOARD", TokenClass::SeeBoard},
    {"_SEE_CHASSIS", TokenClass::SeeChassis},
    {"_SEE_COMMON", TokenClass::SeeCommon},
    {"_SEE_INTERNAL", TokenClass::SeeInternal},
    {"_SEE_PRODUCT", TokenClass::SeeProduct},
    {"_SEL", TokenClass::Sel},
    {"_SEL_TYPE", TokenClass::SelType},
    {"_START_ADDR", TokenClass::StartAddr},
    {"_MBMC_SIZE_ADRS", TokenClass::MbmcSizeAdrs},
    {"_MBMC_SIZE_DATA", TokenClass::MbmcSizeData},
    {"_ACCESSTABLE", TokenClass::AccessTable},
    {"_PEFTABLE", TokenClass::PefTable},
}};

// The current token.
struct TokenTbl {
    std::string text;
    TokenClass cls = TokenClass::Other;
};

// The class of a token's text; the text loses its '#' or its apostrophes.
TokenClass classifyToken(std::string& text);

// The keyword's text of a class that has one.
std::optional<std::string_view> keywordText(TokenClass cls);

// Splits a description file into tokens: blanks and tabs separate them, "//"
// where a token would start comments out the rest of the line, and a token
// that starts with an apostrophe runs to the next one on the same line.
// The reader never fails: at the end of the file the token is empty (class 34).
class TokenReader {
  public:
    explicit TokenReader(FileRecord& record) : record_(record) {}

    TokenTbl read();
    // The next token without taking it.
    const TokenTbl& peek();
    // Puts one token back; the next read returns it.
    void unread(TokenTbl token) { pending_ = std::move(token); }

    FileRecord& record() { return record_; }

  private:
    TokenTbl scan();
    bool needsNewLine();

    FileRecord& record_;
    std::optional<TokenTbl> pending_;
};

} // namespace pellam
