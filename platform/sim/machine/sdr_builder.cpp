/*
 * Serializes sensor data records. Each public function opens a RecordWriter with the record ID and
 * type, then appends that type's body fields through the shared helpers writeKey, writeMasks and
 * writeLinear. It ends with finish, which appends the ID string and patches the body length into
 * header byte 4. The order of the calls is the wire order, so reordering them changes the record
 * layout.
 */
#include "sim/machine/sdr_builder.h"

namespace sim {
namespace {

constexpr std::uint8_t kSdrVersion = 0x51;
constexpr std::uint8_t kAscii8 = 0xC0;
constexpr std::uint8_t kInitAll = 0x7F;       // scanning and events enabled at init
constexpr std::uint8_t kThresholdCaps = 0x68; // auto re-arm, thresholds readable/settable
constexpr std::uint8_t kDiscreteCaps = 0x40;  // auto re-arm
// Names longer than this are cut to their first 16 characters.
constexpr std::size_t kMaxName = 16;

class RecordWriter {
  public:
    // Header byte 4 starts as 0 and is patched by finish once the body is complete.
    RecordWriter(std::uint16_t id, std::uint8_t type) {
        bytes_ = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), kSdrVersion,
                  type, 0};
    }
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // The type/length byte ORs the 8-bit-ASCII code with the name length; for example, an
    // 8-character name gives C8h.
    Bytes finish(const std::string& name) {
        std::size_t length = name.size() > kMaxName ? kMaxName : name.size();
        u8(static_cast<std::uint8_t>(kAscii8 | length));
        bytes_.insert(bytes_.end(), name.begin(),
                      name.begin() + static_cast<std::ptrdiff_t>(length));
        // Counts every byte after the 5-byte header, including the string and its type/length
        // byte.
        bytes_[4] = static_cast<std::uint8_t>(bytes_.size() - 5);
        return bytes_;
    }

  private:
    Bytes bytes_;
};

// Appends nine bytes, with the owner LUN fixed at 0 and the init byte fixed at 7Fh for every
// sensor.
void writeKey(RecordWriter& w, const SensorKey& key, std::uint8_t caps) {
    w.u8(key.owner);
    w.u8(0x00); // owner LUN
    w.u8(key.number);
    w.u8(key.entityId);
    w.u8(key.entityInstance);
    w.u8(kInitAll);
    w.u8(caps);
    w.u8(key.sensorType);
    w.u8(key.readingType);
}

void writeMasks(RecordWriter& w, const SensorMasks& masks) {
    w.u16(masks.assertion);
    w.u16(masks.deassertion);
    w.u16(masks.reading);
}

// M and B each split into a low byte plus bits 9:8 placed in bits 7:6 of the next byte. For
// example, m = 2C5h gives C5h and then 80h, while m = -1 gives FFh and C0h (10-bit 3FFh).
void writeLinear(RecordWriter& w, const Linear& l) {
    w.u8(0x00); // linear
    w.u8(static_cast<std::uint8_t>(l.m));
    w.u8(static_cast<std::uint8_t>((l.m >> 2) & 0xC0)); // M bits 9:8, tolerance 0
    w.u8(static_cast<std::uint8_t>(l.b));
    w.u8(static_cast<std::uint8_t>((l.b >> 2) & 0xC0)); // B bits 9:8, accuracy 0
    w.u8(0x00);                                         // accuracy, direction unspecified
    // Each exponent keeps its low 4 bits as two's complement; for example, rExp = -2 and bExp = 1
    // give E1h.
    w.u8(static_cast<std::uint8_t>((l.rExp & 0x0F) << 4 | (l.bExp & 0x0F)));
}

} // namespace

Bytes fullSensorRecord(std::uint16_t id, const FullSensor& s) {
    RecordWriter w(id, kSdrFullSensor);
    // Only reading type 01h gets the threshold capabilities; every other reading type gets the
    // discrete ones.
    bool threshold = s.key.readingType == 0x01;
    writeKey(w, s.key, threshold ? kThresholdCaps : kDiscreteCaps);
    writeMasks(w, s.masks);
    w.u8(s.units1);
    w.u8(s.baseUnit);
    w.u8(0x00); // no modifier unit
    writeLinear(w, s.linear);
    w.u8(0x07); // nominal, normal max and normal min given
    // Emits the five reading bytes, then the six thresholds in array order; the hysteresis byte is
    // then written twice, for both directions.
    for (std::uint8_t v : {s.nominal, s.normalMax, s.normalMin, s.maxReading, s.minReading}) {
        w.u8(v);
    }
    for (std::uint8_t v : s.thresholds) {
        w.u8(v);
    }
    w.u8(s.hysteresis);
    w.u8(s.hysteresis);
    w.zeros(2);
    w.u8(0x00); // OEM
    return w.finish(s.name);
}

// Always uses the discrete capabilities, whatever the key's reading type, and writes fixed values
// for every field that follows the masks.
Bytes compactSensorRecord(std::uint16_t id, const CompactSensor& s) {
    RecordWriter w(id, kSdrCompactSensor);
    writeKey(w, s.key, kDiscreteCaps);
    writeMasks(w, s.masks);
    w.u8(0xC0); // units 1: no analog reading
    w.u8(0x00);
    w.u8(0x00);
    w.u8(0x01); // record sharing: one sensor
    w.u8(0x00);
    w.u8(0x00); // hysteresis
    w.u8(0x00);
    w.zeros(3);
    w.u8(0x00); // OEM
    return w.finish(s.name);
}

Bytes fruLocatorRecord(std::uint16_t id, std::uint8_t controller, std::uint8_t deviceId,
                       std::uint8_t entityId, const std::string& name) {
    RecordWriter w(id, kSdrFruLocator);
    w.u8(controller);
    w.u8(deviceId);
    w.u8(0x80); // logical FRU device, LUN 0, private bus 0
    w.u8(0x00); // channel 0
    w.u8(0x00);
    w.u8(0x10); // IPMI FRU inventory
    w.u8(0x00);
    w.u8(entityId);
    w.u8(0x01);
    w.u8(0x00);
    return w.finish(name);
}

// Keeps only the low 3 bits of `bus`, so a bus value of 9 is written as 1.
Bytes genericLocatorRecord(std::uint16_t id, std::uint8_t controller, std::uint8_t slave,
                           std::uint8_t bus, std::uint8_t deviceType, std::uint8_t entityId,
                           const std::string& name) {
    RecordWriter w(id, kSdrGenericLocator);
    w.u8(controller);
    w.u8(slave);
    w.u8(static_cast<std::uint8_t>(bus & 0x07)); // LUN 0, private bus
    w.u8(0x00);                                  // address span
    w.u8(0x00);
    w.u8(deviceType);
    w.u8(0x00);
    w.u8(entityId);
    w.u8(0x01);
    w.u8(0x00);
    return w.finish(name);
}

Bytes mcLocatorRecord(std::uint16_t id, std::uint8_t address, std::uint8_t capabilities,
                      std::uint8_t entityId, const std::string& name) {
    RecordWriter w(id, kSdrMcLocator);
    w.u8(address);
    w.u8(0x00); // channel 0
    w.u8(0x00); // event message generation enabled
    w.u8(capabilities);
    w.zeros(3);
    w.u8(entityId);
    w.u8(0x01);
    w.u8(0x00);
    return w.finish(name);
}

} // namespace sim
