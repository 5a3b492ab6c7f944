#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "ipmi/sdr_commands.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// One sensor data record as the repository stores it: record ID (2 bytes,
// LS byte first), SDR version, record type, length of what follows the
// 5-byte header, then the body.
struct SdrRecord {
    static constexpr std::size_t kMaxBytes = 69;
    static constexpr std::size_t kHeaderBytes = 5;
    static constexpr std::uint8_t kMaxBodyLength = 64;
    static constexpr std::size_t kMaxTagLength = 32;

    std::uint8_t type = 0;          // the _SDR_TYPE value
    std::string tag;                // the record's last _SDR_TAG text
    std::uint16_t recordLength = 0; // the _REC_LEN value: all bytes of the record
    std::array<std::uint8_t, kMaxBytes> bytes{};

    std::uint8_t bodyLength() const { return bytes[4]; }
    // The bytes that are sent and compared: header and body.
    std::size_t storedLength() const { return std::size_t{bytes[4]} + kHeaderBytes; }
    std::uint16_t recordId() const { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }
};

using SdrRecordList = std::vector<SdrRecord>;

// The SDR repository side of the utility: loads a description file, programs
// and verifies the BMC's repository, clears it, and reads it for display. It
// speaks to the operator through the run's console services and to the BMC
// through the transport object it is given.
class SDRFile {
  public:
    SDRFile(LibFunct& lib, CProto& proto);
    ~SDRFile();
    SDRFile(const SDRFile&) = delete;
    SDRFile& operator=(const SDRFile&) = delete;

    RunContext& run() { return lib_.run(); }
    LibFunct& lib() { return lib_; }

    // Parses the file, keeps the records the names select, clears the
    // repository, writes them, reads back and compares (see the run's
    // compareOnly flag and /NV). 0 or a reported code.
    ErrorCode programSdrFile(std::string_view fileName, std::span<const std::string> names);
    // Only the parse and the selection, nothing sent: 0 or a reported code.
    ErrorCode checkSdrFile(std::string_view fileName, std::span<const std::string> names);
    // The script's repository clear: 0 or kSdrClearFailed (reported).
    ErrorCode clearSdrRepository();
    // Reads the repository from `startId` until the next record ID is FFFFh
    // into repositoryRecords(). 0 or a code, not reported.
    ErrorCode readSdrRepository(std::uint16_t startId);
    // Whether the last read's failure has been said already (the KCS
    // transport reports a failed exchange itself), so it is not said twice.
    bool readFailureSaid() const { return readFailureSaid_; }

    // The run's completion-code reporting state; this reader is the one
    // that moves it.
    CompletionCodeReporting& ccReporting() { return proto_.state().ccReporting; }

    const SdrRecordList& fileRecords() const { return fileRecords_; }
    const SdrRecordList& repositoryRecords() const { return repositoryRecords_; }
    void releaseRecords();

  private:
    // Reserve SDR Repository: 0 with the reservation ID, or kAlreadyReported (a transport
    // failure is reported by the transport).
    ErrorCode reserveRepository(std::uint16_t& reservation);
    // Get SDR: 0 with the answer in `response`, kAlreadyReported for a refusal, or the
    // transport's failure.
    ErrorCode getSdr(const ipmi::GetSdr& get, ipmi::Response& response);

    // Programming: the clear (one attempt, and up to four), the writing of
    // the selected records, and the read-back compared with the file.
    ErrorCode loadDescription(std::string_view fileName, std::span<const std::string> names);
    ErrorCode clearOnce();
    bool clearWithAttempts();
    // The first failure of the clear or the writing (reported), or 0;
    // `cleared` tells whether the repository was cleared, `written` how many
    // records reached it.
    ErrorCode clearAndWrite(bool& cleared, std::size_t& written);
    ErrorCode writeRecord(const SdrRecord& record);
    ErrorCode writePieces(const SdrRecord& record, std::uint16_t& reservation);
    bool unreportedRefusal(const ipmi::Response& response);
    // A cancelled reservation is taken again, up to kMaxReReservations times
    // a record; with `resendOnCancel` the piece is then sent again.
    static constexpr int kMaxReReservations = 3;
    ErrorCode partialAdd(std::uint16_t& reservation, ipmi::PartialAddSdr& piece,
                         int& reReservations, std::uint16_t& recordId, ipmi::Response& response,
                         bool resendOnCancel = true);
    ErrorCode localPartialAdd(std::uint16_t& reservation, ipmi::PartialAddSdr& piece,
                              int& reReservations, std::uint16_t& recordId);
    // Over the network (sdr_write_lan.cpp): one reservation for the whole
    // writing, taken again only when the BMC cancels it, and pieces as
    // large as the message buffer holds, halved when the BMC refuses the
    // size (the piece is sent again). A reservation cancelled after a
    // record's first piece starts the record again, since the BMC drops what
    // it had of it. A BMC without Partial Add SDR takes whole records with
    // Add SDR.
    enum class LanAddNext { Go, SamePiece, RestartRecord, WholeRecords };
    void startLanWrite();
    ErrorCode writeReservation(std::uint16_t& reservation);
    ErrorCode lanPartialAdd(std::uint16_t& reservation, ipmi::PartialAddSdr& piece,
                            int& reReservations, std::uint16_t& recordId, LanAddNext& next);
    ErrorCode lanAddRecord(const SdrRecord& record);
    ErrorCode storageRequest(const ipmi::Request& request, ipmi::Response& response,
                             Settle settle = Settle::No);
    void updateMode(const ipmi::Request& request);
    ErrorCode clearRequest(std::uint16_t reservation, ipmi::ClearAction action,
                           std::uint8_t& progress);
    std::uint16_t readBackStart();
    bool repositoryMatchesFile() const;
    // Reads back and compares; `failed` (the clear's or the writing's
    // failure) decides when the repository matches all the same.
    ErrorCode verify(ErrorCode failed);

    // The backup before a clear (sdr_backup.cpp): the repository read twice
    // alike, saved as a description file in the backup folder, loaded back
    // and compared. 0, or a reported code with nothing written.
    ErrorCode backUpRepository();
    ErrorCode readQuietly(SdrRecordList& records);
    bool writeBackupFile(const std::string& path, const SdrRecordList& records);
    bool loadsBack(const SdrRecordList& records);
    // After a failure: the backup written back and read back, the outcome
    // said with the backup's name.
    void restoreRepository();
    // "** The SDR repository <failure> and may be damaged", with the backup.
    void sayDamage(std::string_view failure);

    // Records whether the transport has said why the exchange failed;
    // returns `code`.
    ErrorCode failedExchange(const ipmi::Response& response, ErrorCode code);
    ErrorCode readOneRecord(std::uint16_t recordId, std::uint16_t& nextId, bool& stop);
    ErrorCode readRecordRest(std::uint16_t reservation, std::uint16_t recordId, SdrRecord& record);
    // Over the network (sdr_read_lan.cpp): one reservation per pass, larger pieces.
    bool overNetwork();
    // A new read pass: no reservation yet, the largest pieces.
    void startLanPass();
    ErrorCode passReservation(std::uint16_t& reservation);
    ErrorCode lanGetSdr(ipmi::GetSdr get, ipmi::Response& response);
    ErrorCode lanFirstRead(std::uint16_t reservation, std::uint16_t recordId,
                           ipmi::Response& response, std::uint8_t& count);
    ErrorCode lanRecordRest(std::uint16_t recordId, SdrRecord& record, std::size_t from);

    LibFunct& lib_;
    CProto& proto_;
    SdrRecordList fileRecords_;
    SdrRecordList repositoryRecords_;
    bool readFailureSaid_ = false;
    // A read for the backup: no progress dots, no "no records" line.
    bool quietRead_ = false;
    // The backup of this run's clear: its file and the records it holds.
    std::string backupName_;
    SdrRecordList backupRecords_;
    // The reservation of the current read pass over the network, and the
    // piece size the BMC last took.
    std::optional<std::uint16_t> passReservation_;
    std::uint8_t lanPiece_ = 0;
    std::uint8_t lanFirst_ = 0;
    // The writing's reservation and Partial Add piece over the network.
    std::optional<std::uint16_t> writeReservation_;
    std::size_t lanAddPiece_ = 0;
    bool lanWholeRecords_ = false;
};

// The /SDR mode's work: creates the repository object for the run (traced
// with /MA), programs the file without SDR names and releases it.
ErrorCode runSdrProgramming(LibFunct& lib, CProto& proto, std::string_view fileName);

} // namespace pellam
