/*
 * Decides the bytes that one FRU field takes when its area is rebuilt. ResolveFieldValue tries
 * these in order: the file's stored field (when fileValuesOnly is set or the value begins with
 * @DEF), the device's stored field when there is no value, an empty value, a text fetched earlier,
 * the @CLOCK time, an @FILE, @ENVFILE, @ENV or @STDIN source, and finally a literal. A source is
 * parsed, its text is fetched from a file line, a variable or the operator, and that text is
 * encoded. Fetched texts are stored in the node with fetched set, so later resolutions re-encode
 * them without asking again.
 */
#include "fru/field_value.h"

#include "console/lib_funct.h"
#include "core/text_case.h"
#include "core/text_format.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pellam {
namespace {

enum class SourceKind : std::uint8_t { File, EnvFile, Env, Stdin };

struct SourcePrefix {
    std::string_view prefix;
    SourceKind kind;
};

// "@ENVFILE" before "@ENV": the longer prefix wins.
constexpr std::array<SourcePrefix, 4> kSourcePrefixes = {{
    {"@FILE", SourceKind::File},
    {"@ENVFILE", SourceKind::EnvFile},
    {"@ENV", SourceKind::Env},
    {"@STDIN", SourceKind::Stdin},
}};

constexpr std::string_view kDefault = "@DEF";
constexpr std::string_view kClock = "@CLOCK";
constexpr std::string_view kStation = "ORVIK";
constexpr std::string_view kStationIdVariable = "ORVIKHEXID";
constexpr std::string_view kStationDirVariable = "TSTSTA";
// Station identifiers whose operator types the value at the console.
constexpr std::array<unsigned, 2> kPromptingStations = {0x0D, 0xFD};
constexpr std::size_t kMaxFileLine = 80;       // a line read as 81 characters with its end
constexpr std::size_t kMaxVariableValue = 128; // of an @ENVFILE variable
// The range that a chassis type literal must lie in.
constexpr unsigned kMinChassisType = 0x01;
constexpr unsigned kMaxChassisType = 0x18;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool isTypeField(const FruField& node) {
    return equalsIgnoringCase(node.name, kChassisTypeFieldName);
}

bool printable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
}

// Cut at the first character below 20h or at 7Fh and above.
std::string cutAtControl(std::string_view text) {
    return std::string(
        text.substr(0, static_cast<std::size_t>(
                           std::find_if_not(text.begin(), text.end(), printable) - text.begin())));
}

// A fetched text of one character is no value, except for the chassis type.
bool acceptableLength(const FruField& node, std::size_t length) {
    // Example: with maxLength 16, "X" is refused unless this is the chassis type field, and a
    // 17-character text is refused for every field.
    return (length != 1 || isTypeField(node)) && length <= node.maxLength;
}

// The stored field as the template gives it: its own type and bytes; the
// length is the stored field's, the file field's for binary.
ErrorCode keepStored(FruField& node, const FieldSlot& stored, const FieldSlot& lengthFrom,
                     EncodedValue& out) {
    const FieldType type = typeOf(stored.typeLength);
    if (type > FieldType::Ascii8)
        return ErrorCode::kUnsupportedFieldType;
    // Binary takes its count from lengthFrom, so when the device field is kept, the file field's
    // length decides how many bytes are copied.
    const std::size_t length =
        lengthOf(type == FieldType::Binary ? lengthFrom.typeLength : stored.typeLength);
    // The buffer is zeroed first, so when the slot holds fewer bytes than the length, the
    // remaining bytes of the value are 00h.
    out.bytes.fill(0);
    std::copy_n(stored.data.begin(), std::min(length, stored.data.size()), out.bytes.begin());
    out.length = static_cast<std::uint16_t>(length);
    node.type = type;
    return ErrorCode::kSuccess;
}

// A literal: the chassis type is one or two hex digits 01h to 18h; any other
// field becomes 8-bit ASCII no longer than its maximum.
ErrorCode useLiteral(FruField& node, std::string text, EncodedValue& out, PrgError& errors) {
    if (node.type == FieldType::Binary) {
        unsigned value = 0;
        // from_chars reads base 16 without a 0x prefix and must use every character. Example: "17"
        // is accepted as 17h, while "1A" (above 18h), "00" (below 01h) and "007" (three
        // characters) give kInvalidChassisType.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
        const bool whole = ec == std::errc() && end == text.data() + text.size();
        if (!whole || text.size() > 2 || value < kMinChassisType || value > kMaxChassisType)
            return ErrorCode::kInvalidChassisType;
        out.bytes[0] = static_cast<std::uint8_t>(value);
        out.length = 1;
        return ErrorCode::kSuccess;
    }
    // The type becomes Ascii8 before the length check, so it stays set even when kArgumentTooLong
    // is returned.
    node.type = FieldType::Ascii8;
    if (text.size() > node.maxLength)
        return ErrorCode::kArgumentTooLong;
    return encodeField(FieldType::Ascii8, text, out, errors);
}

// A fetched text: empty gives an empty 8-bit ASCII field; otherwise it is
// encoded by its type and kept as the node's value.
ErrorCode useText(FruField& node, FieldType type, std::string text, EncodedValue& out,
                  PrgError& errors) {
    if (text.empty()) {
        node.type = FieldType::Ascii8;
        out.length = 0;
        return ErrorCode::kSuccess;
    }
    // An odd-length BCD plus text gets a leading 0, so a text exactly as long as an odd maximum
    // would outgrow it; with maxLength 5, "12345" would become "012345".
    if (type == FieldType::BcdPlus && node.maxLength % 2 != 0 && text.size() == node.maxLength)
        return ErrorCode::kBcdTooLong;
    // encodeField may rewrite text (the leading 0, or upper case for 6-bit), and the node keeps
    // that rewritten text below.
    const ErrorCode result = encodeField(type, text, out, errors);
    if (result != ErrorCode::kSuccess)
        return result;
    node.type = type;
    node.value = text;
    // With fetched set, ResolveFieldValue re-encodes node.value directly next time, without
    // reading the source or asking the operator again.
    node.fetched = true;
    return ErrorCode::kSuccess;
}

struct Source {
    SourceKind kind = SourceKind::Stdin;
    FieldType type = FieldType::None;
    std::string name; // file or variable name
    unsigned line = 0;
};

std::optional<SourceKind> sourceKind(std::string_view value) {
    for (const SourcePrefix& entry : kSourcePrefixes) {
        // Matching is case-blind and on the prefix only. "@envfile:..." gives EnvFile, while
        // "@FILEX:..." still gives File, which parseSource then refuses with kBadAtString because
        // no colon follows the prefix.
        if (startsWithIgnoringCase(value, entry.prefix) &&
            !(entry.kind == SourceKind::Env && startsWithIgnoringCase(value, "@ENVFILE")))
            return entry.kind;
    }
    return std::nullopt;
}

std::string_view prefixOf(SourceKind kind) {
    for (const SourcePrefix& entry : kSourcePrefixes) {
        if (entry.kind == kind)
            return entry.prefix;
    }
    return {};
}

// Takes the text up to the next colon (or the end) off the front of `rest`;
// `colon` tells whether a colon ended it.
std::string_view takeItem(std::string_view& rest, bool& colon) {
    // Example: rest "ASCII:data.txt:3" yields "ASCII" with colon true and leaves "data.txt:3".
    // With no colon, the whole rest is the item and rest becomes empty.
    const std::size_t at = rest.find(':');
    const std::string_view item = rest.substr(0, at);
    colon = at != std::string_view::npos;
    rest = colon ? rest.substr(at + 1) : std::string_view();
    return item;
}

// "@KIND:TYPE[:NAME[:LINE]]".
ErrorCode parseSource(const FruField& node, SourceKind kind, std::string_view value,
                      Source& source) {
    source.kind = kind;
    std::string_view rest = value.substr(prefixOf(kind).size());
    if (rest.empty() || rest.front() != ':')
        return ErrorCode::kBadAtString;
    rest.remove_prefix(1);
    bool colon = false;
    source.type = fieldTypeFromName(takeItem(rest, colon));
    if (source.type == FieldType::None || (kind == SourceKind::Stdin && colon))
        return ErrorCode::kInvalidFieldInputType;
    if (kind == SourceKind::Stdin)
        return ErrorCode::kSuccess;
    if (!colon)
        return ErrorCode::kAlreadyReported;
    // For the file and environment kinds, the chassis type field is encoded as binary whatever
    // type the source names.
    if (isTypeField(node))
        source.type = FieldType::Binary;
    source.name = std::string(takeItem(rest, colon));
    if (kind == SourceKind::File || kind == SourceKind::EnvFile) {
        // The line is decimal, must follow a colon after the name, must use every remaining
        // character and must be at least 1; @ENV reads no line and ignores whatever follows the
        // name.
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), source.line);
        if (!colon || ec != std::errc() || end != rest.data() + rest.size() || source.line == 0)
            return ErrorCode::kInvalidLineNumber;
    }
    return ErrorCode::kSuccess;
}

// Line `number` (from 1) of a text file, cut at its first control character.
ErrorCode readFileLine(const FruField& node, platform::Dos& dos, std::string_view fileName,
                       unsigned number, std::string& text) {
    platform::OpenResult opened =
        dos.open(fileName, platform::FileMode::Read, platform::Translation::Text);
    if (!opened.file)
        return ErrorCode::kAlreadyReported;
    std::string line;
    // A file with fewer lines than number gives kAlreadyReported; the file is closed on that path
    // and on success.
    for (unsigned i = 0; i < number; ++i) {
        if (!opened.file->readLine(line)) {
            opened.file->close();
            return ErrorCode::kAlreadyReported;
        }
    }
    opened.file->close();
    // Only the first 80 characters count, and the text then stops at its first control character
    // before the length check.
    text = cutAtControl(std::string_view(line).substr(0, kMaxFileLine));
    return acceptableLength(node, text.size()) ? ErrorCode::kSuccess : ErrorCode::kAlreadyReported;
}

ErrorCode variableValue(const platform::Environment& env, std::string_view name,
                        std::string& value) {
    // The name is looked up upper-cased, and a variable set to an empty text counts as not found.
    const std::optional<std::string> found = env.get(upperCased(name));
    if (!found || found->empty())
        return ErrorCode::kEnvVarNotFound;
    value = *found;
    return ErrorCode::kSuccess;
}

// A BCD plus answer with a character that is no digit could not be stored:
// it is refused before it is confirmed, and asked again.
ErrorCode answerFits(FieldType type, std::string_view answer) {
    const bool digits =
        std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; });
    return type != FieldType::BcdPlus || digits ? ErrorCode::kSuccess : ErrorCode::kInvalidBcd;
}

ErrorCode askOperator(LibFunct& console, const FruField& node, FieldType type, std::string& text) {
    return console.enterConfirmedValue(
        node.name, "", node.maxLength, text,
        [type](std::string_view answer) { return answerFits(type, answer); });
}

// The test-station file: "%TSTSTA%\station\%ORVIKHEXID%.bbb", line as given;
// the stations 0Dh and FDh ask the operator instead.
ErrorCode fetchFromStation(LibFunct& console, const FruField& node, const Source& source,
                           std::string& text) {
    const platform::Environment& env = console.run().env;
    // ORVIKHEXID must be set; a missing TSTSTA gives an empty directory, so the path starts with
    // "\station\".
    const std::optional<std::string> id = env.get(kStationIdVariable);
    if (!id)
        return ErrorCode::kAutoOrvikUnavailable;
    const std::string directory = env.get(kStationDirVariable).value_or("");
    const std::string fileName = formatText("%s\\station\\%s.bbb", directory.c_str(), id->c_str());
    // This check comes before the station number is read, so it also applies to the prompting
    // stations, which never read the file.
    if (!console.run().dos.fileSize(fileName))
        return ErrorCode::kAlreadyReported;
    unsigned station = 0;
    // Only the first two characters of the id are read as hex, so "0D3A" gives 0Dh, which prompts.
    // When those characters are no hex digits, station stays 0.
    std::from_chars(id->data(), id->data() + std::min<std::size_t>(id->size(), 2), station, 16);
    if (std::find(kPromptingStations.begin(), kPromptingStations.end(), station) !=
        kPromptingStations.end())
        return askOperator(console, node, source.type, text);
    return readFileLine(node, console.run().dos, fileName, source.line, text);
}

ErrorCode fetchText(LibFunct& console, const FruField& node, const Source& source,
                    std::string& text) {
    RunContext& run = console.run();
    const bool station = (source.kind == SourceKind::File || source.kind == SourceKind::EnvFile) &&
                         equalsIgnoringCase(source.name, kStation);
    if (station)
        return fetchFromStation(console, node, source, text);
    switch (source.kind) {
    case SourceKind::File:
        return readFileLine(node, run.dos, source.name, source.line, text);
    case SourceKind::EnvFile: {
        std::string fileName;
        const ErrorCode found = variableValue(run.env, source.name, fileName);
        if (found != ErrorCode::kSuccess)
            return found;
        // The variable holds the file's name, cut to 128 characters before the file is opened.
        return readFileLine(node, run.dos, fileName.substr(0, kMaxVariableValue), source.line,
                            text);
    }
    case SourceKind::Env: {
        const ErrorCode found = variableValue(run.env, source.name, text);
        if (found != ErrorCode::kSuccess)
            return found;
        // A value with any character outside 20h-7Eh is refused with kEnvVarLength, the same code
        // as for a bad length.
        const bool clean = std::all_of(text.begin(), text.end(), printable);
        return clean && acceptableLength(node, text.size()) ? ErrorCode::kSuccess
                                                            : ErrorCode::kEnvVarLength;
    }
    case SourceKind::Stdin:
        return askOperator(console, node, source.type, text);
    }
    return ErrorCode::kAlreadyReported;
}

ErrorCode resolveSource(FieldSources& sources, FruField& node, SourceKind kind, EncodedValue& out) {
    Source source;
    ErrorCode result = parseSource(node, kind, *node.value, source);
    if (result != ErrorCode::kSuccess)
        return result;
    std::string text;
    result = fetchText(sources.console, node, source, text);
    if (result != ErrorCode::kSuccess)
        return result;
    return useText(node, source.type, std::move(text), out, sources.console.run().errors);
}

} // namespace

ErrorCode ResolveFieldValue(FieldSources& sources, FruField& node, const FieldSlot& fileField,
                            const FieldSlot& deviceField, EncodedValue& out) {
    // Cleared first, so any path that returns without encoding leaves an empty value.
    out.length = 0;
    PrgError& errors = sources.console.run().errors;
    // fileValuesOnly overrides every node value, and @DEF is a case-blind prefix, so "@default"
    // also keeps the file field.
    if (sources.fileValuesOnly || (node.value && startsWithIgnoringCase(*node.value, kDefault)))
        return keepStored(node, fileField, fileField, out);
    // With no value, the device's stored field is kept, and a binary field takes its length from
    // the file field.
    if (!node.value)
        return keepStored(node, deviceField, fileField, out);
    const std::string& value = *node.value;
    if (value.empty()) {
        node.type = FieldType::Ascii8;
        return ErrorCode::kSuccess;
    }
    // A copy is encoded because encodeField may rewrite its text, and node.value has to stay as
    // stored.
    if (node.fetched) {
        std::string text = value;
        return encodeField(node.type, text, out, errors);
    }
    if (equalsIgnoringCase(value, kClock)) {
        // Example: 2 January 1996 00:10 is 1450 minutes, giving the bytes AAh 05h 00h. They become
        // the node's value with fetched set, so each later device gets the same time, encoded by
        // the node's existing type.
        const std::array<std::uint8_t, 3> clock =
            fruClockBytes(fruClockMinutes(sources.console.run().clock.localTime()));
        std::string text(clock.begin(), clock.end());
        node.value = text;
        node.fetched = true;
        return encodeField(node.type, text, out, errors);
    }
    // Any value without a recognised source prefix is taken literally, so an unknown "@" word
    // becomes ASCII text or a chassis type literal.
    if (const std::optional<SourceKind> kind = sourceKind(value))
        return resolveSource(sources, node, *kind, out);
    return useLiteral(node, value, out, errors);
}

} // namespace pellam
