// A machine with the Gravis UltraSound player for the GUS tests: the module
// written as "distort.tbm" into a directory of the test's own, an optional
// emulated GF1, a failure exit that stops the player and exits with code 1
// as the driver's does, and register reads through the card's ports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "intro/music/gus_player.h"
#include "intro/show/program_constants.h"
#include "machine/gf1.h"
#include "machine/machine.h"
#include "machine/testing/scratch_directory.h"
#include "machine/testing/scripted_host.h"

namespace intro::testing {

inline constexpr uint16_t kGusPort = 0x240;
inline constexpr uint16_t kTickDivisor = 23864;

// Undoes the player and ends the program with code 1, as the driver does.
class StoppingFailureExit final : public FailureExit {
 public:
  pc::Machine* machine = nullptr;
  GusPlayer* player = nullptr;
  [[noreturn]] void fail() override {
    player->gus_stop();
    machine->dos().exit(1);
  }
};

class GusTest : public ::testing::Test {
  // Public, so that a hook routine under test can read the card too.
 public:
  void write_module(std::span<const uint8_t> bytes) {
    ASSERT_TRUE(directory_.write_file(kScratchFileName, bytes));
  }

  // A machine whose program has shrunk its block as the driver does, with a
  // GF1 at `card_port` (none if empty) and the player set to kGusPort.
  // `free_paragraphs` limits the memory left to DOS after the shrink.
  void boot(std::optional<uint16_t> card_port = kGusPort,
            std::optional<uint16_t> free_paragraphs = std::nullopt) {
    player_.reset();
    card_.reset();
    machine_.reset();
    pc::MachineConfig config;
    config.dos_directory = directory_.path();
    if (free_paragraphs) {
      config.memory_top_segment =
          static_cast<uint16_t>(config.psp_segment + kProgramParagraphs + 1 + *free_paragraphs);
    }
    machine_ = std::make_unique<pc::Machine>(host_, config);
    machine_->dos().resize(machine_->dos().psp_segment(), kProgramParagraphs);
    if (card_port) card_ = std::make_unique<pc::Gf1>(*machine_, *card_port);
    failure_exit_.machine = machine_.get();
    player_ = std::make_unique<GusPlayer>(*machine_, failure_exit_);
    failure_exit_.player = player_.get();
    player_->gus_port = kGusPort;
  }

  // gus_start; the exit code if it ended the program.
  std::optional<int> start() {
    try {
      player_->gus_start();
    } catch (const pc::ProgramExit& exit) {
      return exit.code;
    }
    start_time_ = machine_->now();
    return std::nullopt;
  }

  // The moment of the player's `tick`-th timer interrupt; tick 0 is the one
  // that gus_start runs itself.
  pc::Picos tick_time(int64_t tick) const {
    return start_time_ + pc::periods_to_picos(tick, kTickDivisor, pc::Pit::kInputHz);
  }
  void run_to_tick(int64_t tick) { machine_->advance_to(tick_time(tick)); }

  void select_voice(int voice) { machine_->out8(kGusPort + 0x102, static_cast<uint8_t>(voice)); }
  uint16_t register16(int voice, uint8_t reg) {
    select_voice(voice);
    machine_->out8(kGusPort + 0x103, reg);
    return machine_->in16(kGusPort + 0x104);
  }
  uint8_t register8(int voice, uint8_t reg) {
    select_voice(voice);
    machine_->out8(kGusPort + 0x103, reg);
    return machine_->in8(kGusPort + 0x105);
  }
  // A card address from a register pair's read indexes (82h, 84h, 8Ah).
  uint32_t address(int voice, uint8_t high_register) {
    const uint32_t high = register16(voice, high_register) & 0x1FFFu;
    return (high << 16 | register16(voice, static_cast<uint8_t>(high_register + 1))) >> 9;
  }
  // The left channel of every frame the card has produced.
  std::vector<int16_t> left_samples() const {
    std::vector<int16_t> left(host_.audio.size() / 4);
    for (size_t i = 0; i < left.size(); ++i) {
      left[i] = static_cast<int16_t>(host_.audio[4 * i] | host_.audio[4 * i + 1] << 8);
    }
    return left;
  }

  // Declared first, so that it goes after the machine and the player.
  const pc::testing::ScratchDirectory directory_{"qvn_gus"};
  pc::testing::ScriptedHost host_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<pc::Gf1> card_;
  StoppingFailureExit failure_exit_;
  std::unique_ptr<GusPlayer> player_;
  pc::Picos start_time_ = 0;
};

}  // namespace intro::testing
