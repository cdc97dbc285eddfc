// The 8237 as a card takes bytes from it: runs up to terminal count, the
// address wrapping inside its 64 KB page, counting down, auto-initialisation.
#include "machine/dma.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/memory.h"

namespace pc {
namespace {

constexpr int kChannel = 1;
constexpr uint16_t kAddressPort = 0x02;
constexpr uint16_t kCountPort = 0x03;
constexpr uint16_t kPagePort = 0x83;

// Every byte of memory tells where it lies.
uint8_t byte_at(uint32_t address) { return static_cast<uint8_t>(address * 13 + (address >> 16)); }

struct TakeCase {
  const char* name;
  uint8_t mode;  // 48h | channel: single-cycle read; +10h auto-init, +20h down
  uint8_t page;
  uint16_t address;
  uint16_t count;  // length - 1
  size_t asked;
  size_t taken;
  bool masked_after;
};

class DmaTakeTest : public ::testing::TestWithParam<TakeCase> {};

TEST_P(DmaTakeTest, GivesTheBytesOfEachTransferInOrder) {
  const TakeCase& c = GetParam();
  Memory memory;
  for (uint32_t address = 0; address < Memory::kSize; ++address) {
    *memory.physical(address) = byte_at(address);
  }
  Dma dma(memory);
  dma.out8(0x0B, static_cast<uint8_t>(c.mode | kChannel));
  dma.out8(0x0C, 0);
  dma.out8(kAddressPort, static_cast<uint8_t>(c.address));
  dma.out8(kAddressPort, static_cast<uint8_t>(c.address >> 8));
  dma.out8(kCountPort, static_cast<uint8_t>(c.count));
  dma.out8(kCountPort, static_cast<uint8_t>(c.count >> 8));
  dma.out8(kPagePort, c.page);
  dma.out8(0x0A, kChannel);  // unmask

  // Asked in two pieces, as a card asks between two events.
  std::vector<uint8_t> bytes(c.asked, 0);
  const size_t first_piece = c.asked / 3;
  size_t taken = dma.take_bytes(kChannel, std::span(bytes).first(first_piece));
  taken += dma.take_bytes(kChannel, std::span(bytes).subspan(taken));
  EXPECT_EQ(taken, c.taken);
  EXPECT_EQ(dma.masked(kChannel), c.masked_after);

  // One transfer at a time: the address steps inside its page and, with
  // auto-initialisation, starts again after each terminal count.
  const bool down = (c.mode & 0x20) != 0;
  uint16_t address = c.address;
  uint32_t left = c.count + 1u;
  for (size_t i = 0; i < c.taken; ++i) {
    ASSERT_EQ(bytes[i], byte_at(uint32_t{c.page} << 16 | address)) << c.name << " byte " << i;
    address = static_cast<uint16_t>(down ? address - 1 : address + 1);
    if (--left == 0) {
      address = c.address;
      left = c.count + 1u;
    }
  }
  for (size_t i = c.taken; i < c.asked; ++i) EXPECT_EQ(bytes[i], 0) << c.name << " byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, DmaTakeTest,
    ::testing::Values(TakeCase{"within_a_page", 0x48, 0x02, 0x3400, 99, 60, 60, false},
                      TakeCase{"to_terminal_count", 0x48, 0x02, 0x3400, 9, 30, 10, true},
                      TakeCase{"wrapping_at_the_page_end", 0x48, 0x05, 0xFFF8, 15, 16, 16, true},
                      TakeCase{"at_the_top_of_memory", 0x48, 0x10, 0xFFFC, 7, 8, 8, true},
                      TakeCase{"counting_down", 0x68, 0x03, 0x0004, 11, 12, 12, true},
                      TakeCase{"auto_initialised", 0x58, 0x04, 0x1000, 4, 23, 23, false},
                      TakeCase{"auto_initialised_down", 0x78, 0x04, 0x0002, 4, 12, 12, false}),
    [](const ::testing::TestParamInfo<TakeCase>& param) { return std::string(param.param.name); });

TEST(Dma, AMaskedChannelGivesNothing) {
  Memory memory;
  Dma dma(memory);
  std::vector<uint8_t> bytes(8, 0x55);
  EXPECT_EQ(dma.take_bytes(kChannel, bytes), 0u);
  EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0x55));
}

}  // namespace
}  // namespace pc
