#include "fru/cfru.h"

namespace pellam {

FruTarget& CFRU::appendTarget() {
    targets_.push_back(defaultFruTarget(run()));
    current_ = &targets_.back();
    return *current_;
}

} // namespace pellam
