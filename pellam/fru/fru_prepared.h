#pragma once

#include "fru/fru_image.h"
#include "fru/fru_target.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellam {

// One area as it will go to the device: what the console and the run log
// say of it, and its bytes at their offset. Areas the run only compares
// are kept too, for the run log's dump.
struct AreaWrite {
    std::string loading; // "Loading ... Area" (empty for an area not written)
    std::string title;   // the run log's dump title
    std::uint16_t offset = 0;
    std::vector<std::uint8_t> bytes;
    bool write = false;
};

// One device address of a target, made ready before anything is written:
// the device as read, the description file's image with every field value
// resolved, and the areas in the order they are written.
struct PreparedFru {
    FruTarget* target = nullptr;
    std::uint8_t address = 0;
    std::unique_ptr<FruImage> device;
    std::unique_ptr<FruImage> file;
    bool fileValuesOnly = false;
    bool keepDate = false;     // /MD held for this device
    bool tellMbmcSize = false; // the mBMC learns the FRU's size first
    std::size_t record = 0;    // the device's entry in the run's record
    bool committed = false;    // its writing was tried
    std::vector<AreaWrite> areas;

    bool writesAnything() const {
        for (const AreaWrite& area : areas) {
            if (area.write)
                return true;
        }
        return false;
    }
};

} // namespace pellam
