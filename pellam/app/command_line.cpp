// The option examination: one argument after the other, in the order of the
// option table, until one fails.
#include "app/command_line.h"

#include "core/text_case.h"

#include <algorithm>
#include <array>
#include <set>

namespace pellam {
namespace {

constexpr std::size_t kMaxPasswordLength = 16;

// Run settings that take no value; each may be given once.
struct FlagOption {
    std::string_view name;
    bool RunSettings::*setting;
};

constexpr std::array<FlagOption, 5> kFlagOptions = {{
    {"DMP", &RunSettings::dump},
    {"TMP", &RunSettings::runLog},
    {"TST", nullptr}, // the trace flag belongs to the transport flags
    {"MA", &RunSettings::allocationTrace},
    {"MD", &RunSettings::manufacturingDate},
}};

// The input file options and what their file name rule needs.
struct FileOption {
    std::string_view extension;
    RunMode mode;
    ErrorCode masterOpenFailed;
};

constexpr FileOption kCfgFile{"CFG", RunMode::ScriptRun, ErrorCode::kMasterCfgOpenFailed};
constexpr FileOption kFruFile{"FRU", RunMode::FruProgram, ErrorCode::kMasterFruOpenFailed};
constexpr FileOption kSdrFile{"SDR", RunMode::SdrProgram, ErrorCode::kMasterSdrOpenFailed};

// The /D selections that need no further arguments.
struct DisplaySelection {
    std::string_view name;
    RunMode mode;
};

constexpr std::array<DisplaySelection, 4> kSimpleDisplays = {{
    {"DMI", RunMode::SmbiosDisplay},
    {"SMB", RunMode::SmbiosDisplay},
    {"ERR", RunMode::ErrorList},
    {"SDR", RunMode::SdrDisplay},
}};

class OptionExaminer {
  public:
    OptionExaminer(RunContext& run, LibFunct& lib, const ModeActions& actions,
                   std::span<const std::string> args, CommandLine& line)
        : run_(run), lib_(lib), actions_(actions), args_(args), line_(line) {}

    ErrorCode examine() {
        ErrorCode pending = ErrorCode::kSuccess;
        while (pending == ErrorCode::kSuccess && at_ < args_.size())
            pending = examineOne();
        return pending;
    }

  private:
    using Handler = ErrorCode (OptionExaminer::*)();
    struct Option {
        std::string_view name;
        Handler handler;
    };

    ErrorCode examineOne();
    bool is(std::string_view name) const { return isOption(args_[at_], name); }
    static bool isOption(std::string_view arg, std::string_view name) {
        return looksLikeOption(arg) && equalsIgnoringCase(arg.substr(1), name);
    }
    bool once(std::string_view name) { return seen_.insert(std::string(name)).second; }
    bool modeChosen() const { return line_.mode != RunMode::None; }
    bool detectAgain();

    ErrorCode pause();
    ErrorCode password();
    ErrorCode save();
    ErrorCode flag(const FlagOption& option);
    ErrorCode help();
    ErrorCode unsupported();
    ErrorCode noVerify();
    ErrorCode display();
    ErrorCode cfgFile() { return inputFile(kCfgFile); }
    ErrorCode fruFile();
    ErrorCode sdrFile() { return inputFile(kSdrFile); }
    ErrorCode inputFile(const FileOption& option);
    bool resolveName(std::string_view extension, bool anyExtension, std::string& name,
                     bool& isDefault, ErrorCode& code);

    static constexpr std::array<Option, 11> kOptions = {{
        {"P", &OptionExaminer::pause},
        {"PWD", &OptionExaminer::password},
        {"S", &OptionExaminer::save},
        {"H", &OptionExaminer::help},
        {"?", &OptionExaminer::help},
        {"UN", &OptionExaminer::unsupported},
        {"NV", &OptionExaminer::noVerify},
        {"D", &OptionExaminer::display},
        {"CFG", &OptionExaminer::cfgFile},
        {"FRU", &OptionExaminer::fruFile},
        {"SDR", &OptionExaminer::sdrFile},
    }};

    RunContext& run_;
    LibFunct& lib_;
    const ModeActions& actions_;
    std::span<const std::string> args_;
    CommandLine& line_;
    std::size_t at_ = 0;
    std::set<std::string> seen_;
};

ErrorCode OptionExaminer::examineOne() {
    // The flag options sit between /S and /H in the order of comparison; no
    // two options share a name, so only /S's own rule depends on the order.
    for (const Option& option : kOptions) {
        if (is(option.name))
            return (this->*option.handler)();
    }
    for (const FlagOption& option : kFlagOptions) {
        if (is(option.name))
            return flag(option);
    }
    return ErrorCode::kInvalidCommandLine;
}

bool OptionExaminer::detectAgain() {
    return actions_.detect && actions_.detect(run_) == ErrorCode::kSuccess;
}

ErrorCode OptionExaminer::pause() {
    ++at_;
    if (!once("P"))
        return ErrorCode::kInvalidCommandLine;
    run_.settings.pause = true;
    return ErrorCode::kSuccess;
}

// The value replaces the stored password whole; the value argument is
// skipped also when it is refused.
ErrorCode OptionExaminer::password() {
    const std::size_t valueAt = at_ + 1;
    at_ += 2;
    if (valueAt >= args_.size() || args_[valueAt].size() > kMaxPasswordLength)
        return ErrorCode::kInvalidCommandLine;
    const std::string& value = args_[valueAt];
    run_.password.bytes.fill(0);
    std::copy(value.begin(), value.end(), run_.password.bytes.begin());
    run_.password.given = true;
    return ErrorCode::kSuccess;
}

// "/D SDR /S" and the like read as a display argument gone wrong, not as
// the save option: only a /S that does not follow a display name saves.
ErrorCode OptionExaminer::save() {
    if (at_ > 0) {
        for (const std::string_view display : {"SMB", "SDR", "FRU"}) {
            if (equalsIgnoringCase(args_[at_ - 1], display))
                return ErrorCode::kInvalidCommandLine;
        }
    }
    ++at_;
    if (!once("S"))
        return ErrorCode::kInvalidCommandLine;
    run_.settings.save = true;
    ErrorCode code = ErrorCode::kSuccess;
    resolveName("ATE", true, run_.settings.saveFileName, run_.settings.saveNameIsDefault, code);
    return code;
}

ErrorCode OptionExaminer::flag(const FlagOption& option) {
    ++at_;
    if (!once(option.name))
        return ErrorCode::kInvalidCommandLine;
    if (option.setting == nullptr)
        run_.bmc.trace = true;
    else
        run_.settings.*option.setting = true;
    return ErrorCode::kSuccess;
}

ErrorCode OptionExaminer::help() {
    ++at_;
    if (!detectAgain())
        return ErrorCode::kBmcNotDetected;
    if (modeChosen())
        return ErrorCode::kInvalidCommandLine;
    line_.mode = RunMode::Help;
    return ErrorCode::kSuccess;
}

ErrorCode OptionExaminer::unsupported() {
    ++at_;
    if (modeChosen())
        return ErrorCode::kInvalidCommandLine;
    line_.mode = RunMode::Unsupported;
    return ErrorCode::kSuccess;
}

ErrorCode OptionExaminer::noVerify() {
    ++at_;
    if (!once("NV"))
        return ErrorCode::kInvalidCommandLine;
    run_.settings.noVerify = true;
    return ErrorCode::kSuccess;
}

ErrorCode OptionExaminer::display() {
    if (modeChosen())
        return ErrorCode::kInvalidCommandLine;
    ++at_;
    if (!detectAgain())
        return ErrorCode::kBmcNotDetected;
    if (at_ >= args_.size())
        return ErrorCode::kMissingParameter;
    const std::string_view what = args_[at_++];
    for (const DisplaySelection& display : kSimpleDisplays) {
        if (equalsIgnoringCase(what, display.name)) {
            line_.mode = display.mode;
            return ErrorCode::kSuccess;
        }
    }
    if (equalsIgnoringCase(what, "FRU")) {
        line_.mode = RunMode::FruDisplay;
        return readFruDisplayArgs(args_, at_, run_.bmc.interfaceKind, line_.fruTarget);
    }
    // Over the network the mode is taken, to say that it has no LAN form.
    const bool remote = run_.bmcMachine && run_.bmcMachine->overNetwork();
    if (equalsIgnoringCase(what, "TBL") &&
        (run_.bmc.interfaceKind == InterfaceKind::Mbmc || remote)) {
        line_.mode = RunMode::TableDisplay;
        return readTableWindow(args_, at_, line_.table);
    }
    return ErrorCode::kInvalidCommandLine;
}

// The file name rule. On return at_ stands at the next argument to examine.
// False (with `code`) when the name is refused.
bool OptionExaminer::resolveName(std::string_view extension, bool anyExtension, std::string& name,
                                 bool& isDefault, ErrorCode& code) {
    if (at_ >= args_.size() || looksLikeOption(args_[at_])) {
        name = "MASTER." + std::string(extension);
        isDefault = true;
        return true;
    }
    const std::string& given = args_[at_++];
    isDefault = false;
    const auto dot = given.rfind('.');
    if (dot == std::string::npos) {
        name = given + "." + std::string(extension);
        return true;
    }
    if (!anyExtension && !equalsIgnoringCase(given.substr(dot + 1, 3), extension)) {
        code = ErrorCode::kInvalidExtension;
        return false;
    }
    name = given;
    return true;
}

// Each input file is opened and checked here already, so that a missing or
// malformed file is refused with the usage text before anything runs.
ErrorCode OptionExaminer::inputFile(const FileOption& option) {
    ++at_;
    if (run_.settings.save)
        return ErrorCode::kInvalidCommandLine;
    if (!detectAgain())
        return ErrorCode::kBmcNotDetected;
    if (modeChosen())
        return ErrorCode::kInvalidCommandLine;
    ErrorCode code = ErrorCode::kSuccess;
    if (!resolveName(option.extension, false, line_.fileName, line_.masterDefault, code))
        return code;
    FileRecord record;
    code = lib_.openInput(line_.fileName, record, OpenMode::ReadChecked);
    record.close();
    if (code == ErrorCode::kInputOpenFailed && line_.masterDefault)
        return option.masterOpenFailed;
    if (code != ErrorCode::kSuccess)
        return code;
    line_.mode = option.mode;
    return ErrorCode::kSuccess;
}

ErrorCode OptionExaminer::fruFile() {
    const ErrorCode code = inputFile(kFruFile);
    if (code != ErrorCode::kSuccess)
        return code;
    return readFruAddressList(args_, at_, line_.fruAddresses);
}

} // namespace

// No option holds a second '/': an argument such as /srv/pkg/board.sdr is
// an absolute Linux path, a file name.
bool looksLikeOption(std::string_view arg) {
    if (arg.empty())
        return false;
    if (arg.front() == '/')
        return arg.find('/', 1) == std::string_view::npos;
    return arg.front() == '-';
}

ErrorCode examineOptions(RunContext& run, LibFunct& lib, const ModeActions& actions,
                         std::span<const std::string> args, CommandLine& line) {
    return OptionExaminer(run, lib, actions, args, line).examine();
}

} // namespace pellam
