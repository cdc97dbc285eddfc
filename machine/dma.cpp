/*
 * Register writes set a channel's base and current values together; a transfer then moves only the
 * current ones and goes back to the base on auto-initialisation. One flip-flop, shared by the four
 * channels and by reads and writes, picks the low or high byte, so a program clears it and then
 * accesses the bytes in pairs. Channels start masked and give no bytes until a port write unmasks
 * them.
 */
#include "machine/dma.h"

#include <algorithm>
#include <cstring>

namespace pc {

int Dma::channel_of_page_port(uint16_t port) {
  switch (port) {
    case 0x87: return 0;
    case 0x83: return 1;
    case 0x81: return 2;
    case 0x82: return 3;
    default: return -1;
  }
}

uint8_t Dma::in8(uint16_t port) {
  if (port < 0x08) {
    const Channel& c = channels_[port >> 1];
    const uint16_t value = (port & 1) ? c.current_count : c.current_address;
    const bool high = flip_flop_high_;
    flip_flop_high_ = !flip_flop_high_;
    return static_cast<uint8_t>(high ? value >> 8 : value);
  }
  if (port == 0x08) {
    uint8_t status = 0;
    for (int i = 0; i < 4; ++i) {
      if (channels_[i].terminal_count) status = static_cast<uint8_t>(status | 1u << i);
      // Reading the status clears the terminal-count bits, so each is reported to one read only.
      channels_[i].terminal_count = false;
    }
    return status;
  }
  const int page_channel = channel_of_page_port(port);
  if (page_channel >= 0) return channels_[page_channel].page;
  return 0xFF;
}

void Dma::out8(uint16_t port, uint8_t value) {
  if (port < 0x08) {
    Channel& c = channels_[port >> 1];
    uint16_t& base = (port & 1) ? c.base_count : c.base_address;
    uint16_t& current = (port & 1) ? c.current_count : c.current_address;
    base = flip_flop_high_ ? static_cast<uint16_t>((base & 0x00FF) | value << 8)
                           : static_cast<uint16_t>((base & 0xFF00) | value);
    // The whole base is copied after either byte, so a write in mid-transfer also resets the
    // current value.
    current = base;
    flip_flop_high_ = !flip_flop_high_;
    return;
  }
  switch (port) {
    case 0x0A: {
      Channel& c = channels_[value & 3];
      c.masked = (value & 0x04) != 0;
      if (!c.masked) c.terminal_count = false;
      return;
    }
    case 0x0B: channels_[value & 3].mode = value; return;
    case 0x0C: flip_flop_high_ = false; return;
    case 0x0D:
      for (Channel& c : channels_) c.masked = true;
      flip_flop_high_ = false;
      return;
    case 0x0E:
      for (Channel& c : channels_) c.masked = false;
      return;
    case 0x0F:
      for (int i = 0; i < 4; ++i) channels_[i].masked = (value >> i & 1) != 0;
      return;
    default: break;
  }
  const int page_channel = channel_of_page_port(port);
  if (page_channel >= 0) channels_[page_channel].page = value;
}

size_t Dma::take_bytes(int channel, std::span<uint8_t> out) {
  Channel& c = channels_[channel & 3];
  size_t taken = 0;
  // Ten bytes asked for with a count of 3 and auto-initialisation come in runs of 4, 4 and 2 and
  // leave a count of 1. Without it the channel masks itself after the first run, and 4 is
  // returned.
  while (taken < out.size() && !c.masked) {
    // Up to terminal count in one run; the address counts inside its 64 KB
    // page and never carries into the page.
    const size_t run = std::min<size_t>(out.size() - taken, c.current_count + 1u);
    const uint32_t page = static_cast<uint32_t>(c.page) << 16;
    const bool down = (c.mode & 0x20) != 0;
    const uint32_t first = page | c.current_address;
    // A run may end exactly at 10000h; the address then wraps to 0, as it does in the byte loop.
    if (!down && c.current_address + run <= 0x10000u && first + run <= Memory::kSize) {
      // Upward within the page and the memory: one run of bytes.
      std::memcpy(&out[taken], memory_.physical(first), run);
      c.current_address = static_cast<uint16_t>(c.current_address + run);
    } else {
      for (size_t i = 0; i < run; ++i) {
        out[taken + i] = *memory_.physical(page | c.current_address);
        c.current_address =
            static_cast<uint16_t>(down ? c.current_address - 1 : c.current_address + 1);
      }
    }
    taken += run;
    c.current_count = static_cast<uint16_t>(c.current_count - run);
    // A run is at most count + 1 bytes, so the count passes zero to FFFFh only when the last byte
    // is taken.
    if (c.current_count != 0xFFFF) continue;  // the run ended short of terminal count
    c.terminal_count = true;
    if (c.mode & 0x10) {
      c.current_address = c.base_address;
      c.current_count = c.base_count;
    } else {
      c.masked = true;
    }
  }
  return taken;
}

}  // namespace pc
