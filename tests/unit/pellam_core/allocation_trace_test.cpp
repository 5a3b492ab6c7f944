/*
 * Checks that traceAllocation and traceRelease print only when run.settings.allocationTrace is
 * set. The size appears in hex padded to four digits (1A0 becomes 01A0, while 12345 keeps five),
 * and the address in lowercase hex.
 */
#include "../pellam_input/fake_platform.h"
#include "core/allocation_trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(AllocationTrace, PrintsOnlyWithTheFlag) {
    test::Rig rig;
    const int object = 0;
    traceAllocation(rig.run, 0x1A0, &object);
    traceRelease(rig.run, 0x1A0, &object);
    EXPECT_EQ(rig.out.text(), "");

    rig.run.settings.allocationTrace = true;
    traceAllocation(rig.run, 0x1A0, &object);
    traceRelease(rig.run, 0x12345, &object);
    EXPECT_THAT(rig.out.text(),
                ::testing::MatchesRegex("Allocating 0x01A0 bytes at address 0x[0-9a-f]+\n"
                                        "Deallocating 0x12345 bytes at address 0x[0-9a-f]+\n"));
}

} // namespace
} // namespace pellam
