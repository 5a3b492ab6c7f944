#include "fru/cfru.h"
#include "fru_images.h"
#include "fru_sim_rig.h"

namespace pellam {
namespace {

using test::Bytes;

// The current target's device read into its own image, then its board area
// rebuilt from the target's field list with a value the operator would not
// be asked for (the file-values-only flag is cleared, as the script does).
TEST(Cfru, ReadsTheCurrentTargetAndRebuildsItsArea) {
    test::FruSimRig rig;
    const test::ImageParts parts;
    rig.state.fru.at(0).data = test::fruImageBytes(parts);
    LibFunct lib(rig.run());
    CProto proto(rig.run());
    CFRU fru(lib, proto);
    std::list<FruTarget> targets;
    targets.push_back(test::bmcFruTarget());
    fru.adoptTargets(std::move(targets));
    rig.run().bmc.newFormat = true;

    ASSERT_EQ(fru.ReadFruDevice(), ErrorCode::kSuccess);
    FruTarget& target = *fru.currentTarget();
    ASSERT_TRUE(target.deviceImage);
    EXPECT_EQ(target.deviceImage->boardLength, 32);

    // The file image is the device's own (FRUNAME SYSTEM); a new serial.
    target.fileImage = std::make_unique<FruImage>(*target.deviceImage);
    target.boardFields = BuildFieldList(FieldListKind::Board, true);
    ASSERT_EQ(SetFieldValue(*target.boardFields, "S#", "BSN9", true), ErrorCode::kSuccess);
    for (const char* code : {"MN", "PN", "P#", "ID"})
        ASSERT_EQ(SetFieldValue(*target.boardFields, code, "@DEF", true), ErrorCode::kSuccess);
    fru.fileValuesOnly = false;
    ASSERT_EQ(fru.RebuildBoardArea(), ErrorCode::kSuccess);
    const InfoArea& board = target.fileImage->board;
    EXPECT_EQ(board.fixed[2].data, (Bytes{'B', 'S', 'N', '9'}));
    // The device's date stays; the area still sums to 0.
    EXPECT_EQ(Bytes(board.raw.begin() + 3, board.raw.begin() + 6), (Bytes{0x10, 0x20, 0x30}));
    EXPECT_TRUE(sumsToZero(std::span(board.raw).first(32)));

    // Written back through the target's access and read again.
    const std::size_t at = rig.state.fru.at(0).data[3] * 8U;
    EXPECT_EQ(
        fru.WriteFruBytes(target, static_cast<std::uint16_t>(at), std::span(board.raw).first(32)),
        32);
    ASSERT_EQ(fru.ReadFruDevice(), ErrorCode::kSuccess);
    EXPECT_EQ(target.deviceImage->board.fixed[2].data, (Bytes{'B', 'S', 'N', '9'}));
}

TEST(Cfru, WithoutATargetOrAFileImageThereIsNothingToDo) {
    test::FruSimRig rig;
    LibFunct lib(rig.run());
    CProto proto(rig.run());
    CFRU fru(lib, proto);
    EXPECT_EQ(fru.ReadFruDevice(), ErrorCode::kAlreadyReported);
    EXPECT_EQ(fru.RebuildChassisArea(), ErrorCode::kSuccess);
    std::list<FruTarget> targets;
    targets.push_back(test::bmcFruTarget());
    fru.adoptTargets(std::move(targets));
    EXPECT_EQ(fru.RebuildProductArea(), ErrorCode::kSuccess);
    EXPECT_TRUE(fru.fileValuesOnly);
}

} // namespace
} // namespace pellam
