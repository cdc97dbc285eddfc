// The 8237 DMA controller's four 8-bit channels (0 to 3) as a sound card
// uses them: address and count through the byte flip-flop, page registers,
// single-channel mask, mode. A device takes bytes from memory with
// take_bytes(), one transfer per byte; after count + 1 bytes the channel
// reaches terminal count and, without auto-initialisation, masks itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/device.h"
#include "machine/memory.h"

namespace pc {

class Dma final : public IoDevice {
 public:
  explicit Dma(Memory& memory) : memory_(memory) {}

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;

  // The next bytes of a memory-to-device transfer on `channel`, as many as
  // `out` holds while the channel is unmasked (a channel that reaches
  // terminal count without auto-initialisation masks itself). Gives the
  // number taken.
  size_t take_bytes(int channel, std::span<uint8_t> out);

  bool masked(int channel) const { return channels_[channel & 3].masked; }
  bool terminal_count(int channel) const { return channels_[channel & 3].terminal_count; }
  uint8_t mode(int channel) const { return channels_[channel & 3].mode; }
  uint32_t address(int channel) const {
    const Channel& c = channels_[channel & 3];
    return static_cast<uint32_t>(c.page) << 16 | c.current_address;
  }
  // Bytes left before terminal count.
  uint32_t remaining(int channel) const { return channels_[channel & 3].current_count + 1u; }

 private:
  struct Channel {
    uint16_t base_address = 0;
    uint16_t current_address = 0;
    uint16_t base_count = 0;
    uint16_t current_count = 0;
    uint8_t page = 0;
    uint8_t mode = 0;
    bool masked = true;
    bool terminal_count = false;
  };
  static int channel_of_page_port(uint16_t port);

  Memory& memory_;
  std::array<Channel, 4> channels_{};
  bool flip_flop_high_ = false;
};

}  // namespace pc
