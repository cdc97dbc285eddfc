// The emulated PC: virtual clock and event scheduler, interrupt vectors and the
// interrupt flag, the 8259 pair, timer channel 0, the 8237, the keyboard
// controller, the VGA, conventional memory, and the BIOS and DOS services.
// Sound cards are devices that a frontend plugs in (attach_ports, add_timed).
//
// The program runs as host code that calls in here. Time advances only when
// it waits: repeated reads at one moment of a port that a device polls (the
// VGA input status), idle(), a BIOS key wait. Interrupts that fall due
// meanwhile are delivered in time order, as the interrupt flag and the
// controller masks allow, by calling the routine in their vector. Handlers
// never wait, so they never nest.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "machine/bios.h"
#include "machine/device.h"
#include "machine/dma.h"
#include "machine/dos.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/pc_constants.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/routine.h"
#include "machine/time.h"
#include "machine/vga.h"

namespace pc {

// The program ended through DOS (function 4Ch) with this exit code.
struct ProgramExit {
  int code = 0;
};
// The host asked the program to stop (a signal, the window closed); thrown
// at the program's next wait.
struct HostStop {
  int code = 0;
};
// The program waited for a typed character after the console's input ended.
struct InputEnded {};

struct MachineConfig {
  // Where the program's PSP lies; the program's block then holds all memory
  // up to `memory_top_segment`, as DOS gives it at load.
  uint16_t psp_segment = 0x0C00;
  uint16_t memory_top_segment = 0xA000;
  // The directory that DOS file names are relative to.
  std::filesystem::path dos_directory = ".";
};

class Machine {
 public:
  Machine(Host& host, const MachineConfig& config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // I/O ports.
  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);
  uint16_t in16(uint16_t port);
  // Inline, as index-and-data words (the VGA's map mask) come with nearly
  // every span a program draws by planes: a plain register is stored here.
  void out16(uint16_t port, uint16_t value) {
    const PortSlot& slot = ports_[port];
    const auto index = static_cast<uint8_t>(value);
    const unsigned selected = index & slot.select_mask;
    if ((slot.plain >> selected & 1u) != 0) {
      *slot.index = index;
      slot.file[selected] = static_cast<uint8_t>(value >> 8);
      return;
    }
    if (slot.device != nullptr) slot.device->out16(port, value);
  }

  // The interrupt flag (CLI / STI).
  void cli() { interrupts_enabled_ = false; }
  void sti();
  bool interrupts_enabled() const { return interrupts_enabled_; }

  // Interrupt vectors, as the vector table holds them.
  Routine vector(uint8_t number) const { return vectors_[number]; }
  void set_vector(uint8_t number, Routine routine) { vectors_[number] = routine; }
  // INT n: calls the routine in vector n with interrupts disabled, as the
  // instruction does, and restores the flag on its return.
  void software_interrupt(uint8_t number);

  // Waiting: advance to the next event of any device and deliver it (the
  // body of a busy wait on a flag that an interrupt sets).
  void idle();
  // Advance the time line to `target` (not before now), delivering every
  // event on the way.
  void advance_to(Picos target);
  Picos now() const { return now_; }

  // Devices. A port the device calls polled (IoDevice::polled) is marked as
  // such when attached.
  void attach_ports(uint16_t first, uint16_t last, IoDevice* device);
  void detach_ports(uint16_t first, uint16_t last);
  // At most kMaxTimedDevices at once (std::length_error beyond).
  void add_timed(TimedDevice* device);
  void remove_timed(TimedDevice* device);
  // A device raises IRQ `irq`; it is delivered as soon as flag and masks allow.
  void raise_irq(int irq);

  Memory& memory() { return memory_; }
  Vga& vga() { return vga_; }
  const Vga& vga() const { return vga_; }
  Pic& pic() { return pic_; }
  const Pic& pic() const { return pic_; }
  Pit& pit() { return pit_; }
  Dma& dma() { return dma_; }
  Keyboard& keyboard() { return keyboard_; }
  Bios& bios() { return bios_; }
  Dos& dos() { return dos_; }
  Host& host() { return host_; }

  // A key event from the host's keyboard (a set-1 make or break code).
  void key_event(uint8_t scan_code);
  // Asks the program to stop: HostStop(code) is thrown at its next wait.
  void request_stop(int code);

 private:
  friend class Bios;
  // At an index port, the device's IndexedRegisters are copied in: their
  // stores then need no load beyond the slot's (plain is 0 elsewhere).
  struct PortSlot {
    IoDevice* device = nullptr;
    uint8_t* index = nullptr;
    uint8_t* file = nullptr;
    uint32_t plain = 0;
    uint8_t select_mask = 0;
    bool polled = false;
  };
  void wait_for_change(IoDevice& device, uint16_t port);
  void deliver_interrupts();
  // Delivers every event up to `target`, the first of them at `next`, then
  // stands at `target` (not before now).
  void run_events(Picos target, Picos next);
  void sync_devices(Picos now);
  Picos next_event_time() const;
  void check_stop();

  Host& host_;
  Picos now_ = 0;
  bool interrupts_enabled_ = true;
  bool delivering_ = false;
  // Reads of a polled port at one moment.
  Picos last_poll_ = -1;
  uint16_t last_polled_port_ = 0;
  int polls_at_moment_ = 0;
  std::array<Routine, 256> vectors_{};
  std::vector<PortSlot> ports_;
  // A handful: the timer, the VGA, a sound card, a frontend's key presses.
  static constexpr std::size_t kMaxTimedDevices = 16;
  std::vector<TimedDevice*> timed_;
  // Those of them whose sync() has work (TimedDevice::follows_time).
  std::vector<TimedDevice*> synced_;
  bool stop_requested_ = false;
  int stop_code_ = 0;

  Memory memory_;
  Pic pic_;
  Pit pit_;
  Dma dma_;
  Keyboard keyboard_;
  Vga vga_;
  Bios bios_;
  Dos dos_;
};

}  // namespace pc
