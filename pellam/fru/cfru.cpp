/*
 * Connects the FRU targets to device reads, field resolution and area rebuilds. Each method starts
 * from the current target that adoptTargets sets. ResolveFieldValue and every rebuild leave their
 * result in the shared `encoded` buffer. The three Rebuild methods differ only in the area
 * function and field list they pass to rebuild, which packs the target's images and the run's
 * settings into one AreaRebuild and calls that function.
 */
#include "fru/cfru.h"

#include "fru/field_value.h"
#include "fru/fru_device_reader.h"

namespace pellam {

void CFRU::adoptTargets(std::list<FruTarget> targets) {
    targets_ = std::move(targets);
    // The pointer is taken after the move, so it points into targets_ itself; an empty list leaves
    // no current target.
    current_ = targets_.empty() ? nullptr : &targets_.front();
}

ErrorCode CFRU::ReadFruDevice() {
    if (current_ == nullptr)
        return ErrorCode::kAlreadyReported;
    if (!current_->deviceImage)
        current_->deviceImage = std::make_unique<FruImage>();
    return pellam::ReadFruDevice(access_, lib_, *current_, *current_->deviceImage,
                                 run().bmc.newFormat);
}

ErrorCode CFRU::ResolveFieldValue(FruField& node, const FieldSlot& fileField,
                                  const FieldSlot& deviceField) {
    FieldSources sources{lib_, fileValuesOnly};
    return pellam::ResolveFieldValue(sources, node, fileField, deviceField, encoded);
}

ErrorCode CFRU::rebuild(ErrorCode (*how)(AreaRebuild&), std::optional<FruFieldList>& fields) {
    if (current_ == nullptr || !current_->fileImage)
        return ErrorCode::kSuccess;
    // A device that was not read counts as blank.
    const bool deviceRead = current_->deviceImage && current_->deviceImage->totalLength != 0;
    // Static, so the device reference that work holds stays valid while the rebuild runs.
    static const FruImage kBlank;
    FieldSources sources{lib_, fileValuesOnly};
    // The lambda captures the local sources by reference; both live until how returns, which is
    // the only time the rebuild can call it.
    const FieldResolver resolve = [&sources](FruField& node, const FieldSlot& fileField,
                                             const FieldSlot& deviceField, EncodedValue& out) {
        return pellam::ResolveFieldValue(sources, node, fileField, deviceField, out);
    };
    AreaRebuild work{resolve,
                     fruClockMinutes(run().clock.localTime()),
                     *current_->fileImage,
                     deviceRead ? *current_->deviceImage : kBlank,
                     deviceRead,
                     fields ? &*fields : nullptr,
                     run().settings.manufacturingDate,
                     run().bmc.newFormat,
                     encoded};
    return how(work);
}

ErrorCode CFRU::RebuildChassisArea() {
    // noFields_ only fills the parameter when there is no current target, and rebuild then returns
    // 0 before reading it.
    return rebuild(pellam::RebuildChassisArea, current_ ? current_->chassisFields : noFields_);
}

ErrorCode CFRU::RebuildBoardArea() {
    return rebuild(pellam::RebuildBoardArea, current_ ? current_->boardFields : noFields_);
}

ErrorCode CFRU::RebuildProductArea() {
    return rebuild(pellam::RebuildProductArea, current_ ? current_->productFields : noFields_);
}

} // namespace pellam
