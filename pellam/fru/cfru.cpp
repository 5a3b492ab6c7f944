#include "fru/cfru.h"

namespace pellam {

void CFRU::adoptTargets(std::list<FruTarget> targets) {
    targets_ = std::move(targets);
    current_ = targets_.empty() ? nullptr : &targets_.front();
}

} // namespace pellam
