#include "app/result_message.h"

#include <algorithm>
#include <array>

namespace vantrel {
namespace {

// What a message is filled with.
enum class Fill {
    kNothing,
    kFileName,
    kHelpFileName,
    kUnknownOption,
    kLineLimit, // the number 256
    kRevisions, // count, last EvMRev
    kTypes,     // count, last record type
    kBoth,      // both pairs
};

struct Message {
    std::int32_t code;
    std::uint32_t string;
    Fill fill;
};

constexpr std::array kMessages{
    Message{-33, 623, Fill::kNothing},      Message{-32, 95, Fill::kNothing},
    Message{-31, 622, Fill::kFileName},     Message{-30, 94, Fill::kNothing},
    Message{-27, 89, Fill::kUnknownOption}, Message{-26, 90, Fill::kNothing},
    Message{-21, 77, Fill::kNothing},       Message{-20, 80, Fill::kNothing},
    Message{-18, 78, Fill::kNothing},       Message{-17, 83, Fill::kFileName},
    Message{-15, 86, Fill::kFileName},      Message{-14, 85, Fill::kLineLimit},
    Message{-13, 88, Fill::kNothing},       Message{-12, 84, Fill::kFileName},
    Message{-11, 82, Fill::kFileName},      Message{-5, 81, Fill::kNothing},
    Message{-4, 92, Fill::kHelpFileName},   Message{1, 56, Fill::kNothing},
    Message{2, 95, Fill::kNothing},         Message{3, 147, Fill::kRevisions},
    Message{4, 148, Fill::kTypes},          Message{5, 149, Fill::kBoth},
};
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const Message& a, const Message& b) { return a.code < b.code; }));

constexpr std::uint32_t kOtherCode = 76;
constexpr std::int64_t kLineLimit = 256;

struct ExitCode {
    std::int32_t result;
    int exit;
};
constexpr std::array kExitCodes{
    ExitCode{0, 0},   ExitCode{-20, 1}, ExitCode{-33, 1}, ExitCode{-32, 3},
    ExitCode{-31, 4}, ExitCode{2, 2},   ExitCode{-21, 3}, ExitCode{-11, 4},
    ExitCode{-17, 4}, ExitCode{-26, 5}, ExitCode{-27, 5}, ExitCode{-1, 6},
    ExitCode{-2, 6},  ExitCode{-7, 7},  ExitCode{-6, 7},  ExitCode{-5, 7},
};
constexpr int kOtherExit = 8;

std::u16string wide(std::string_view text) {
    return widenText(text);
}

} // namespace

std::u16string resultMessage(const UiText& ui, std::int32_t result, const ResultDetails& d) {
    const auto found = std::find_if(kMessages.begin(), kMessages.end(),
                                    [&](const Message& m) { return m.code == result; });
    if (found == kMessages.end())
        return ui.format(kOtherCode, {std::int64_t{result}});
    const std::int64_t revisions = d.unsupportedRevisions, lastRev = d.lastEvmRev;
    const std::int64_t types = d.unknownTypes, lastType = d.lastRecordType;
    switch (found->fill) {
    case Fill::kNothing:
        return ui.format(found->string, {});
    case Fill::kFileName:
        return ui.format(found->string, {wide(d.fileName)});
    case Fill::kHelpFileName:
        return ui.format(found->string, {wide(d.helpFileName)});
    case Fill::kUnknownOption:
        return ui.format(found->string, {wide(d.unknownOption)});
    case Fill::kLineLimit:
        return ui.format(found->string, {kLineLimit});
    case Fill::kRevisions:
        return ui.format(found->string, {revisions, lastRev});
    case Fill::kTypes:
        return ui.format(found->string, {types, lastType});
    case Fill::kBoth:
        return ui.format(found->string, {revisions, lastRev, types, lastType});
    }
    return {};
}

int exitCodeFor(std::int32_t result) {
    const auto found = std::find_if(kExitCodes.begin(), kExitCodes.end(),
                                    [&](const ExitCode& e) { return e.result == result; });
    return found == kExitCodes.end() ? kOtherExit : found->exit;
}

} // namespace vantrel
