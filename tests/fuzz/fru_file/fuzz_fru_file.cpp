#include "common/fuzz_rig.h"
#include "console/lib_funct.h"
#include "fru/fru_file.h"

// Any FRU description file: the header parses into a target or is refused,
// and the areas load or are refused; what loads fits the image's buffers and
// the header's offsets stay inside the total length. (Device addresses are
// taken as the file writes them, odd ones too: the file is trusted there.)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Rig rig("IN.FRU", {data, size});
    pellam::LibFunct lib(rig.run);
    pellam::FruTarget target = pellam::defaultFruTarget(rig.run);
    target.fileName = "IN.FRU";
    if (pellam::ReadFruHeader(lib, target) != pellam::ErrorCode::kSuccess)
        return 0;
    pellam::FruImage image;
    if (pellam::LoadFruFileAreas(lib, target, image) != pellam::ErrorCode::kSuccess)
        return 0;
    fuzz::require(image.internalUseLength <= pellam::FruImage::kInternalUseSize);
    for (const std::uint16_t length : {image.chassisLength, image.boardLength, image.productLength})
        fuzz::require(length <= pellam::InfoArea::kRawSize);
    const unsigned sum = image.headerLength + image.internalUseLength + image.chassisLength +
                         image.boardLength + image.productLength + image.multiRecordLength;
    fuzz::require(sum <= image.totalLength + 0u);
    return 0;
}
