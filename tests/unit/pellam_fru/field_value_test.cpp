/*
 * Checks how ResolveFieldValue turns a field node's value into encoded bytes. A missing value
 * takes the device's stored field, text starting @DEF takes the file's slot, and a plain literal
 * is stored as 8-bit ASCII. @ENV, @ENVFILE, @FILE and @STDIN sources pull text from the rig's
 * environment, DOS files and keyboard. Each case builds a fresh Resolution on a FruRig, sets the
 * node's name, type and value, calls resolve and then reads back encoded.length bytes and the
 * node's type. A binary node named "Type" is the chassis type and takes a hex literal.
 */
#include "fru/field_value.h"
#include "fru_rig.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;

// Builds a slot from its type/length byte and data; as the cases below show, the top bits pick the
// encoding and the low bits the length, so 0xC4 comes back as Ascii8 of 4 bytes and 0x42 as
// BcdPlus of 2.
FieldSlot slot(std::uint8_t typeLength, Bytes data) {
    return FieldSlot{typeLength, std::move(data)};
}

// One field resolution on a rig whose files, variables, keys and clock the
// case sets up.
struct Resolution : test::FruRig {
    // fileValuesOnly starts false, so FRUFIELD values are resolved; the first case turns it on.
    FieldSources sources{console, false};
    // Only the first encoded.length bytes of encoded.bytes are the result; bytes() cuts there.
    EncodedValue encoded;
    FruField node;
    // file is the field as held in the FRU file and device the field as read from the target;
    // cases replace either before resolving.
    FieldSlot file = slot(0xC4, {'F', 'I', 'L', 'E'});
    FieldSlot device = slot(0x83, {0x86, 0x28, 0xC0}); // 6-bit "ABC" without padding

    // The default name is not "Type", so the chassis-type rules stay off unless a case renames the
    // node.
    Resolution() { node.name = "Serial Number"; }
    // Stores value as the node's FRUFIELD text, with nullopt meaning none, before each call; the
    // resolver reads it from the node and may rewrite node.type, node.value and node.fetched.
    ErrorCode resolve(std::optional<std::string> value) {
        node.value = std::move(value);
        return ResolveFieldValue(sources, node, file, device, encoded);
    }
    // Copies only the first encoded.length bytes, so stale bytes past the length never take part
    // in comparisons.
    Bytes bytes() const {
        return Bytes(encoded.bytes.begin(), encoded.bytes.begin() + encoded.length);
    }
};

TEST(ResolveFieldValue, StoredValuesFromTheFileOrTheDevice) {
    {
        SCOPED_TRACE("file values only");
        Resolution r;
        // With fileValuesOnly set, the literal is ignored and both the bytes and the type come
        // from the file slot.
        r.sources.fileValuesOnly = true;
        EXPECT_EQ(r.resolve("literal"), ErrorCode::kSuccess);
        EXPECT_EQ(r.bytes(), (Bytes{'F', 'I', 'L', 'E'}));
        EXPECT_EQ(r.node.type, FieldType::Ascii8);
        EXPECT_EQ(r.node.value, "literal"); // the FRUFIELD value stays for the next target
    }
    {
        SCOPED_TRACE("@DEF");
        Resolution r;
        // The trailing 00h must come through, so a zero byte is not taken as the end of the data.
        r.file = slot(0x42, {0x12, 0x00}); // BCD plus "1200": the 00h byte is kept
        EXPECT_EQ(r.resolve("@def"), ErrorCode::kSuccess);
        EXPECT_EQ(r.bytes(), (Bytes{0x12, 0x00}));
        EXPECT_EQ(r.node.type, FieldType::BcdPlus);
    }
    {
        SCOPED_TRACE("no FRUFIELD: the device's field");
        Resolution r;
        // No value takes the device slot: 0x83 gives three bytes of 6-bit ASCII.
        EXPECT_EQ(r.resolve(std::nullopt), ErrorCode::kSuccess);
        EXPECT_EQ(r.bytes(), (Bytes{0x86, 0x28, 0xC0}));
        EXPECT_EQ(r.node.type, FieldType::Ascii6);
    }
    {
        SCOPED_TRACE("binary: the device's byte with the file's length");
        Resolution r;
        r.node.name = "Type";
        r.node.type = FieldType::Binary;
        // The length comes from the file slot (1) but the byte from the device slot, so only the
        // device's first byte, 0x0A, is kept.
        r.file = slot(0x01, {0x17});
        r.device = slot(0x03, {0x0A, 0x0B, 0x0C});
        EXPECT_EQ(r.resolve(std::nullopt), ErrorCode::kSuccess);
        EXPECT_EQ(r.bytes(), Bytes{0x0A});
    }
}

TEST(ResolveFieldValue, EmptyLiteralAndClock) {
    struct Case {
        std::string value;
        FieldType nodeType;
        ErrorCode code;
        Bytes bytes;
        FieldType typeAfter;
    };
    // An empty literal gives zero bytes, and a literal switches even an Ascii6 node to Ascii8.
    // "@DEFAULT-ish" still takes the file slot. On a binary node, @clock becomes three bytes
    // computed from the rig's clock. @CLOCKS and @OTHER on an 8-bit node stay literals, and 64
    // characters is over the limit.
    const std::vector<Case> cases = {
        {"", FieldType::Ascii6, ErrorCode::kSuccess, {}, FieldType::Ascii8},
        {"SN-1", FieldType::Ascii6, ErrorCode::kSuccess, {'S', 'N', '-', '1'}, FieldType::Ascii8},
        {"@DEFAULT-ish",
         FieldType::Ascii8,
         ErrorCode::kSuccess,
         {'F', 'I', 'L', 'E'},
         FieldType::Ascii8},
        {"@CLOCKS",
         FieldType::Ascii8,
         ErrorCode::kSuccess,
         {'@', 'C', 'L', 'O', 'C', 'K', 'S'},
         FieldType::Ascii8},
        {std::string(64, 'x'),
         FieldType::Ascii8,
         ErrorCode::kArgumentTooLong,
         {},
         FieldType::Ascii8},
        {"@clock", FieldType::Binary, ErrorCode::kSuccess, {0x01, 0x00, 0x00}, FieldType::Binary},
        {"@OTHER",
         FieldType::Ascii8,
         ErrorCode::kSuccess,
         {'@', 'O', 'T', 'H', 'E', 'R'},
         FieldType::Ascii8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Resolution r;
        // The clock is fixed so the @clock case gets a known three-byte value.
        r.clock.now = test::civilTime(1996, 1, 1, 0, 1);
        r.node.type = c.nodeType;
        EXPECT_EQ(r.resolve(c.value), c.code);
        // On failure only the code is checked; the bytes and the type are not compared.
        if (c.code == ErrorCode::kSuccess) {
            EXPECT_EQ(r.bytes(), c.bytes);
            EXPECT_EQ(r.node.type, c.typeAfter);
        }
    }
}

TEST(ResolveFieldValue, ChassisTypeLiteralIsHex01To18) {
    struct Case {
        std::string value;
        ErrorCode code;
        std::uint8_t byte;
    };
    // The chassis type is one or two hex digits in either case, from 01 to 18; 00, 19, three
    // digits and a non-hex letter all fail with kInvalidChassisType.
    const std::vector<Case> cases = {
        {"17", ErrorCode::kSuccess, 0x17},          {"1", ErrorCode::kSuccess, 0x01},
        {"0a", ErrorCode::kSuccess, 0x0A},          {"18", ErrorCode::kSuccess, 0x18},
        {"19", ErrorCode::kInvalidChassisType, 0},  {"00", ErrorCode::kInvalidChassisType, 0},
        {"017", ErrorCode::kInvalidChassisType, 0}, {"G1", ErrorCode::kInvalidChassisType, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Resolution r;
        r.node.name = "Type";
        r.node.type = FieldType::Binary;
        EXPECT_EQ(r.resolve(c.value), c.code);
        if (c.code == ErrorCode::kSuccess) {
            EXPECT_EQ(r.bytes(), Bytes{c.byte});
        }
    }
}

TEST(ResolveFieldValue, SourceSyntaxErrors) {
    struct Case {
        std::string value;
        ErrorCode code;
    };
    // @ENV needs a colon after its keyword, and TEXT is not an input type. A missing variable name
    // fails with its error already reported. @STDIN refuses an empty type or extra text after the
    // type. @FILE and @ENVFILE need a line number made of one or more decimal digits, not zero.
    const std::vector<Case> cases = {
        {"@ENV", ErrorCode::kBadAtString},
        {"@ENVSERIAL", ErrorCode::kBadAtString},
        {"@ENV:TEXT:SERIAL", ErrorCode::kInvalidFieldInputType},
        {"@ENV:ASCII", ErrorCode::kAlreadyReported},
        {"@STDIN:ASCII:x", ErrorCode::kInvalidFieldInputType},
        {"@STDIN:", ErrorCode::kInvalidFieldInputType},
        {"@FILE:ASCII:SN.TXT", ErrorCode::kInvalidLineNumber},
        {"@FILE:ASCII:SN.TXT:0", ErrorCode::kInvalidLineNumber},
        {"@FILE:ASCII:SN.TXT:2x", ErrorCode::kInvalidLineNumber},
        {"@ENVFILE:ASCII:SNFILE:", ErrorCode::kInvalidLineNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Resolution r;
        // The file and the variable exist, so each failure comes from the syntax and not from a
        // missing source.
        r.dos.put("SN.TXT", "one\r\ntwo\r\n");
        r.env.set("SNFILE", "SN.TXT");
        EXPECT_EQ(r.resolve(c.value), c.code);
        // No case leaves any encoded bytes behind.
        EXPECT_EQ(r.encoded.length, 0);
    }
}

TEST(ResolveFieldValue, EnvironmentSources) {
    struct Case {
        std::string value;
        std::optional<std::string> variable; // SERIAL
        ErrorCode code;
        Bytes bytes;
    };
    // Variable names and type keywords match in any case, and BCD packs two digits per byte. A
    // missing or empty variable is kEnvVarNotFound. "A\tB" is cut at the tab to one character, too
    // short like "X", and 64 characters is too long. @ENVFILE reads a file name from a variable
    // and then takes the numbered line of that file.
    const std::vector<Case> cases = {
        {"@ENV:ASCII:serial", "SN123", ErrorCode::kSuccess, {'S', 'N', '1', '2', '3'}},
        {"@env:bcd:Serial", "1234", ErrorCode::kSuccess, {0x12, 0x34}},
        {"@ENV:ASCII6:SERIAL", "ab", ErrorCode::kSuccess, {0x86, 0x20, 0x00}},
        {"@ENV:ASCII:SERIAL", std::nullopt, ErrorCode::kEnvVarNotFound, {}},
        {"@ENV:ASCII:SERIAL", "", ErrorCode::kEnvVarNotFound, {}},
        {"@ENV:ASCII:SERIAL", "A\tB", ErrorCode::kEnvVarLength, {}},
        {"@ENV:ASCII:SERIAL", "X", ErrorCode::kEnvVarLength, {}},
        {"@ENV:ASCII:SERIAL", std::string(64, 'x'), ErrorCode::kEnvVarLength, {}},
        {"@ENV:BCD:SERIAL", "12A4", ErrorCode::kInvalidBcd, {}},
        // An odd BCD text as long as the maximum cannot take its leading zero.
        {"@ENV:BCD:SERIAL", std::string(63, '1'), ErrorCode::kBcdTooLong, {}},
        {"@ENVFILE:ASCII:snfile:2", "SN.TXT", ErrorCode::kSuccess, {'t', 'w', 'o'}},
        {"@ENVFILE:ASCII:NOFILE:2", "SN.TXT", ErrorCode::kEnvVarNotFound, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Resolution r;
        r.dos.put("SN.TXT", "one\r\ntwo\r\n");
        r.env.set("SNFILE", "SN.TXT");
        if (c.variable)
            r.env.set("SERIAL", *c.variable);
        EXPECT_EQ(r.resolve(c.value), c.code);
        if (c.code == ErrorCode::kSuccess) {
            EXPECT_EQ(r.bytes(), c.bytes);
            // A value taken from a source sets node.fetched.
            EXPECT_TRUE(r.node.fetched);
        }
    }
}

TEST(ResolveFieldValue, ChassisTypeFromASourceIsBinaryAndMayBeOneCharacter) {
    Resolution r;
    r.node.name = "Type";
    r.node.type = FieldType::Binary;
    r.env.set("CT", "7");
    // A chassis type from a source is stored as a binary byte, "7" giving 07h, and the node keeps
    // its binary type.
    EXPECT_EQ(r.resolve("@ENV:ASCII:CT"), ErrorCode::kSuccess);
    EXPECT_EQ(r.bytes(), Bytes{0x07});
    EXPECT_EQ(r.node.type, FieldType::Binary);
}

TEST(ResolveFieldValue, FileSource) {
    struct Case {
        std::string value;
        ErrorCode code;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"@FILE:ASCII:SN.TXT:2", ErrorCode::kSuccess, {'t', 'w', 'o'}},
        {"@FILE:ASCII:sn.txt:3", ErrorCode::kSuccess, {'A', 'B'}}, // cut at the tab
        {"@FILE:ASCII:SN.TXT:4", ErrorCode::kAlreadyReported, {}}, // one character
        {"@FILE:ASCII:SN.TXT:6", ErrorCode::kAlreadyReported, {}}, // no such line
        {"@FILE:ASCII:NONE.TXT:1", ErrorCode::kAlreadyReported, {}},
        {"@FILE:ASCII:SN.TXT:5", ErrorCode::kSuccess, Bytes(63, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Resolution r;
        r.dos.put("SN.TXT", "one\r\ntwo\r\nAB\tC\r\nZ\r\n" + std::string(100, 'y') + "\r\n");
        // A limit of 63 makes the hundred-character line too long for the field.
        r.node.maxLength = 63;
        const ErrorCode code = r.resolve(c.value);
        if (c.value.ends_with(":5")) {
            // A line longer than the field: at most 80 characters are read,
            // which is still longer than 63.
            EXPECT_EQ(code, ErrorCode::kAlreadyReported);
            continue;
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(r.bytes(), c.bytes);
    }
}

TEST(ResolveFieldValue, OperatorAnswersAndConfirms) {
    Resolution r;
    // Keys: SN and Enter, then n at the confirmation so the question comes again, then AB9, Enter
    // and y to confirm.
    r.keyboard.type("SN\rnAB9\ry");
    EXPECT_EQ(r.resolve("@STDIN:ASCII6"), ErrorCode::kSuccess);
    EXPECT_EQ(r.node.value, "AB9");
    EXPECT_EQ(r.node.type, FieldType::Ascii6);
    EXPECT_EQ(r.bytes(), (Bytes{0x86, 0x26, 0x40, 0x00}));
    const std::string& shown = r.out.text();
    EXPECT_NE(shown.find("Please enter a value for Serial Number\n"), std::string::npos);
    EXPECT_NE(shown.find("Serial Number: SN\n"), std::string::npos);
    EXPECT_NE(shown.find("Serial Number: AB9\n"), std::string::npos);

    // Used again for the next device address: no new question, same type.
    r.out.take();
    EXPECT_EQ(ResolveFieldValue(r.sources, r.node, r.file, r.device, r.encoded),
              ErrorCode::kSuccess);
    EXPECT_EQ(r.bytes(), (Bytes{0x86, 0x26, 0x40, 0x00}));
    // The second call works on the node as the first one left it, with value AB9 and type Ascii6,
    // and prints nothing.
    EXPECT_EQ(r.out.text(), "");
}

// An answer that cannot be stored is refused with a warning before it is
// confirmed, and asked again: it never reaches the confirmation, and never
// fails the run later.
TEST(ResolveFieldValue, OperatorAnswersThatCannotBeStoredAreAskedAgain) {
    struct Case {
        const char* name;
        const char* source;
        const char* keys;
        const char* warning;
        Bytes bytes;
    };
    // The first answer is refused with the warning, and the second is accepted and then confirmed
    // with y.
    const Case cases[] = {
        {"one character",
         "@STDIN:ASCII",
         "X\rXY\ry",
         "Warning, invalid string entered",
         {'X', 'Y'}},
        {"BCD with a letter",
         "@STDIN:BCD",
         "12A4\r1234\ry",
         "Warning, invalid Binary Coded Decimal (BCD) number was found",
         {0x12, 0x34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resolution r;
        r.keyboard.type(c.keys);
        EXPECT_EQ(r.resolve(c.source), ErrorCode::kSuccess);
        EXPECT_EQ(r.bytes(), c.bytes);
        const std::string shown = r.out.text();
        EXPECT_NE(shown.find(c.warning), std::string::npos);
        // Only the answer that can be stored is confirmed.
        EXPECT_EQ(shown.find("Confirm Field String"), shown.rfind("Confirm Field String"));
    }
}

TEST(ResolveFieldValue, OperatorWhoLeavesFails) {
    Resolution r;
    // The keys run out after AB and Enter, before any confirmation, so the resolve fails with its
    // error already reported.
    r.keyboard.type("AB\r");
    EXPECT_EQ(r.resolve("@STDIN:ASCII"), ErrorCode::kAlreadyReported);
}

TEST(ResolveFieldValue, TestStationFile) {
    struct Case {
        std::string name;
        std::optional<std::string> station;
        std::string keys;
        ErrorCode code;
        Bytes bytes;
    };
    // The orvik file is read from TSTSTA's STATION directory as <ORVIKHEXID>.BBB. Stations FD and
    // 0D ask the operator instead, even though their files exist. With no ORVIKHEXID the result is
    // kAutoOrvikUnavailable, and a missing station file fails with its error already reported.
    const std::vector<Case> cases = {
        {"station 20 reads its file", "20", "", ErrorCode::kSuccess, {'S', '2', '0'}},
        {"station FD asks", "FD", "TYPED\ry", ErrorCode::kSuccess, {'T', 'Y', 'P', 'E', 'D'}},
        {"station 0D asks", "0D", "TYPED\ry", ErrorCode::kSuccess, {'T', 'Y', 'P', 'E', 'D'}},
        {"no station identifier", std::nullopt, "", ErrorCode::kAutoOrvikUnavailable, {}},
        {"no station file", "21", "", ErrorCode::kAlreadyReported, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resolution r;
        r.env.set("TSTSTA", "C:\\TS");
        r.dos.put("C:\\TS\\STATION\\20.BBB", "S20\r\n");
        r.dos.put("C:\\TS\\STATION\\FD.BBB", "SFD\r\n");
        r.dos.put("C:\\TS\\STATION\\0D.BBB", "S0D\r\n");
        if (c.station)
            r.env.set("ORVIKHEXID", *c.station);
        r.keyboard.type(c.keys);
        EXPECT_EQ(r.resolve("@FILE:ASCII:orvik:1"), c.code);
        EXPECT_EQ(r.bytes(), c.bytes);
    }
}

} // namespace
} // namespace pellam
