/*
 * Checks the pieces that reach physical memory: pageWindow's rounding of a byte range out to whole
 * pages, DevMem's read and map against an ordinary file laid out like memory, openHardware's
 * one-line refusals, and FirmwareView's overlays over a fake machine. Each TEST builds its own
 * inputs. The ImageFile fixture writes a fresh image into a scratch directory before each of its
 * tests, so DevMem opens it by path as it would open the device.
 */
#include "fakes.h"
#include "hw/dev_mem.h"
#include "hw/firmware_view.h"
#include "hw/hw_machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using hw::Bytes;

// The window starts at the page holding the address, skip is the range's offset into that page,
// and its length covers whole pages up to the range's end. For example, 2 bytes at 0x1FFF end at
// 0x2001, so the window spans the pages at 0x1000 and 0x2000: 0x2000 bytes with skip 0xFFF.
TEST(PageWindow, CoversTheRangeWithWholePages) {
    struct Case {
        std::uint64_t address;
        std::size_t length, pageSize;
        std::uint64_t base;
        std::size_t skip, windowLength;
    };
    // The last case uses a 2 MB page: address 0x100005 lies in the page at 0, so skip is the whole
    // address.
    const Case cases[] = {
        {0x1000, 16, 4096, 0x1000, 0, 0x1000},
        {0x1000, 4096, 4096, 0x1000, 0, 0x1000},
        {0x1FFF, 2, 4096, 0x1000, 0xFFF, 0x2000},
        {0x7FFE0FF0, 0x20, 4096, 0x7FFE0000, 0xFF0, 0x2000},
        {0xBFF7E123, 0x3000, 4096, 0xBFF7E000, 0x123, 0x4000},
        {0x100005, 3, 0x200000, 0, 0x100005, 0x200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << "+" << c.length);
        auto w = hw::pageWindow(c.address, c.length, c.pageSize);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->base, c.base);
        EXPECT_EQ(w->skip, c.skip);
        EXPECT_EQ(w->length, c.windowLength);
    }
}

TEST(PageWindow, RefusesEmptyOverflowingOrOddPageSizes) {
    EXPECT_FALSE(hw::pageWindow(0x1000, 0, 4096));
    EXPECT_FALSE(hw::pageWindow(0x1000, 16, 0));
    EXPECT_FALSE(hw::pageWindow(0x1000, 16, 3000));
    // 16 bytes starting 8 below the top of the 64-bit space run past its end, so the range itself
    // wraps.
    EXPECT_FALSE(hw::pageWindow(~0ull - 8, 16, 4096));
    EXPECT_FALSE(hw::pageWindow(~0ull - 4000, 8, 4096)); // rounding up would wrap
    // Eight bytes lying in the last page but one round up to a page end that still fits in 64
    // bits, so this range is accepted.
    EXPECT_TRUE(hw::pageWindow(~0ull - 4096 - 8, 8, 4096));
}

// An image file standing in for /dev/mem: pread and mmap reach it the same way.
struct ImageFile : ::testing::Test {
    hwtest::TempDir dir;
    // Three pages and 100 bytes more, so the highest address tried (12288) still has 90 bytes
    // behind it.
    Bytes image = Bytes(3 * 4096 + 100);
    std::string path = dir.path() + "/mem";
    void SetUp() override {
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
        dir.write("mem", image);
    }
};

TEST_F(ImageFile, ReadAndMapReturnTheBytesAtUnalignedAddresses) {
    std::string error;
    auto mem = hw::DevMem::open(path, error);
    ASSERT_TRUE(mem) << error;
    // The addresses fall on, just before, just after and between page boundaries; read and map
    // must each agree with the image there.
    for (std::uint32_t address : {0u, 1u, 4095u, 4096u, 5000u, 12288u}) {
        SCOPED_TRACE(address);
        Bytes out(90);
        ASSERT_TRUE(mem->read(address, out));
        EXPECT_TRUE(std::equal(out.begin(), out.end(), image.begin() + address));
        auto mapped = mem->map(address, 90);
        ASSERT_TRUE(mapped);
        EXPECT_TRUE(std::equal(mapped->bytes().begin(), mapped->bytes().end(),
                               image.begin() + address, image.begin() + address + 90));
    }
    EXPECT_FALSE(mem->map(image.size() - 10, 20)); // past the end of the image
    // A zero-length map is refused.
    EXPECT_FALSE(mem->map(100, 0));
}

TEST(DevMemOpen, MissingDeviceIsOneLineNamingIt) {
    std::string error;
    EXPECT_FALSE(hw::DevMem::open("/nonexistent/mem", error));
    EXPECT_NE(error.find("/nonexistent/mem"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(ImageFile, OpenHardwareRefusesInOneLineWhatItCannotUse) {
    struct Case {
        const char* name;
        std::string devMem;
        const char* mentions;
    };
    // The second case opens the image itself, which ends far below 0xF0000, so the open succeeds
    // and only the read of the F segment fails.
    const Case cases[] = {
        {"no device", dir.path() + "/absent", "cannot open"},
        {"F segment not readable", path, "cannot read the BIOS area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        hw::HwOptions options;
        options.devMem = c.devMem;
        EXPECT_FALSE(hw::openHardware(options, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_NE(error.find("root"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Overlays take the place of the machine's own bytes where they lie, low and high alike; reads and
// maps outside them pass through to the machine.
TEST(FirmwareView, OverlaysLieOverTheMachinesBytes) {
    auto source = std::make_unique<hwtest::FakeMemory>();
    for (std::size_t i = 0; i < 0x100; ++i)
        source->low[0xF0000 + i] = 0xAA;
    source->high[0x200000] = Bytes(0x100, 0x11);
    hw::FirmwareView view(std::move(source));
    view.addOverlay(0xF0010, Bytes{1, 2, 3, 4});
    view.addOverlay(0x7FFF0000, Bytes(0x40, 0x77));

    Bytes out(0x20);
    ASSERT_TRUE(view.read(0xF0000, out));
    Bytes expected(0x20, 0xAA);
    std::copy_n(Bytes{1, 2, 3, 4}.begin(), 4, expected.begin() + 0x10);
    EXPECT_EQ(out, expected);

    Bytes edge(4);
    ASSERT_TRUE(view.read(0xF000E, edge)); // starts before the overlay
    EXPECT_EQ(edge, (Bytes{0xAA, 0xAA, 1, 2}));

    auto mapped = view.map(0x7FFF0010, 0x10);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(Bytes(mapped->bytes().begin(), mapped->bytes().end()), Bytes(0x10, 0x77));
    EXPECT_FALSE(view.map(0x7FFF0030, 0x20)); // runs past the overlay: the machine has nothing
    // A range that the machine itself holds above 1 MB is mapped from the machine, untouched by
    // the overlays.
    auto machine = view.map(0x200010, 0x10);
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->bytes()[0], 0x11);
}

} // namespace
