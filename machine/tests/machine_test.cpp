// The machine's time line: timer rate, retrace timing, interrupt delivery
// through the flag and the controller masks.
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

#include "machine/testing/scripted_host.h"

namespace pc {
namespace {

struct MachineTest : ::testing::Test {
  testing::ScriptedHost host;
  Machine machine{host};

  // Routes IRQ 0 to a handler that records the time of every call.
  void count_timer_interrupts() {
    machine.set_vector(0x08, member_routine<&MachineTest::on_timer>(this));
  }
  void on_timer() {
    timer_calls.push_back(machine.now());
    machine.out8(0x20, 0x20);
  }
  void program_timer(uint16_t divisor) {
    machine.out8(0x43, 0x36);
    machine.out8(0x40, static_cast<uint8_t>(divisor));
    machine.out8(0x40, static_cast<uint8_t>(divisor >> 8));
  }
  std::vector<Picos> timer_calls;
};

TEST_F(MachineTest, TimerInterruptsAtTheInputClockOverTheDivisor) {
  struct Case {
    uint16_t divisor;
    int64_t interrupts_in_ten_seconds;
  };
  for (const Case c : {Case{23864, 499}, Case{630, 18939}, Case{0, 182}}) {
    timer_calls.clear();
    count_timer_interrupts();
    program_timer(c.divisor);
    const Picos start = machine.now();
    machine.advance_to(start + 10 * kPicosPerSecond);
    const double divisor = c.divisor == 0 ? 65536.0 : c.divisor;
    EXPECT_EQ(static_cast<int64_t>(timer_calls.size()), c.interrupts_in_ten_seconds) << c.divisor;
    ASSERT_GE(timer_calls.size(), 2u);
    const double period_s = picos_to_seconds(timer_calls[1] - timer_calls[0]);
    EXPECT_NEAR(period_s, divisor / 1193182.0, 1e-9) << c.divisor;
  }
}

TEST_F(MachineTest, EveryTimerInterruptFallsOnItsExactMoment) {
  // Interrupt n comes n x divisor / 1,193,182 s after the divisor is set,
  // rounded down to the picosecond: a period that is stepped must not drift
  // from it over a minute of interrupts.
  count_timer_interrupts();
  for (const uint16_t divisor : {uint16_t{1193}, uint16_t{23864}}) {
    timer_calls.clear();
    program_timer(divisor);
    const Picos start = machine.now();
    machine.advance_to(start + 60 * kPicosPerSecond);
    ASSERT_GT(timer_calls.size(), 2500u);
    for (size_t n = 0; n < timer_calls.size(); ++n) {
      ASSERT_EQ(timer_calls[n],
                start + periods_to_picos(static_cast<int64_t>(n) + 1, divisor, Pit::kInputHz))
          << divisor << " interrupt " << n + 1;
    }
  }
}

TEST_F(MachineTest, RetraceBitFollowsTheVgaFrame) {
  // Poll like a program: wait while set, then until set, and look at the
  // times at which each retrace starts and ends.
  std::vector<Picos> starts;
  std::vector<Picos> ends;
  for (int frame = 0; frame < 70; ++frame) {
    while (machine.in8(0x3DA) & 0x08) {
    }
    while (!(machine.in8(0x3DA) & 0x08)) {
    }
    starts.push_back(machine.now());
    while (machine.in8(0x3DA) & 0x08) {
    }
    ends.push_back(machine.now());
  }
  const double frame_s = picos_to_seconds(starts.back() - starts.front()) / 69.0;
  EXPECT_NEAR(1.0 / frame_s, 70.086, 0.001);
  for (size_t i = 0; i < starts.size(); ++i) {
    // Two lines of 800 dots at 25.175 MHz.
    EXPECT_NEAR(picos_to_seconds(ends[i] - starts[i]) * 1e6, 63.555, 0.01);
  }
}

TEST_F(MachineTest, TwoReadsOfTheStatusDoNotMoveTime) {
  const Picos before = machine.now();
  machine.in8(0x3DA);
  machine.in8(0x3DA);
  EXPECT_EQ(machine.now(), before);
  machine.out8(0x3D4, 0x0C);  // anything else may come between two polls
  machine.idle();
  const Picos later = machine.now();
  machine.in8(0x3DA);
  EXPECT_EQ(machine.now(), later);
}

// A device whose port 300h counts the milliseconds since power-on: a value
// that changes with time alone. Port 301h reads the same but is not polled.
class MillisecondCounter final : public IoDevice {
 public:
  static constexpr uint16_t kPolledPort = 0x300;
  static constexpr uint16_t kPlainPort = 0x301;
  static constexpr Picos kMillisecond = 1000 * kPicosPerMicrosecond;
  explicit MillisecondCounter(const Machine& machine) : machine_(machine) {}
  uint8_t in8(uint16_t port) override {
    (void)port;
    return static_cast<uint8_t>(machine_.now() / kMillisecond);
  }
  void out8(uint16_t port, uint8_t value) override { (void)port, (void)value; }
  bool polled(uint16_t port) const override { return port == kPolledPort; }
  Picos next_change(uint16_t port, Picos now) const override {
    (void)port;
    return (now / kMillisecond + 1) * kMillisecond;
  }

 private:
  const Machine& machine_;
};

TEST_F(MachineTest, APollOfAnyDevicesPolledPortWaitsForItsNextChange) {
  MillisecondCounter counter(machine);
  machine.attach_ports(MillisecondCounter::kPolledPort, MillisecondCounter::kPlainPort, &counter);
  machine.advance_to(MillisecondCounter::kMillisecond * 5 / 2);
  // A wait for the next change, as a program writes it (bounded here, so
  // that a poll that never waits fails instead of spinning).
  const uint8_t first = machine.in8(MillisecondCounter::kPolledPort);
  for (int read = 0; read < 10 && machine.in8(MillisecondCounter::kPolledPort) == first; ++read) {
  }
  EXPECT_EQ(machine.now(), 3 * MillisecondCounter::kMillisecond);
  // Reading the other port, or the polled one once it is unplugged, never
  // moves time.
  for (int read = 0; read < 5; ++read) machine.in8(MillisecondCounter::kPlainPort);
  machine.detach_ports(MillisecondCounter::kPolledPort, MillisecondCounter::kPlainPort);
  for (int read = 0; read < 5; ++read) {
    EXPECT_EQ(machine.in8(MillisecondCounter::kPolledPort), 0xFF);
  }
  EXPECT_EQ(machine.now(), 3 * MillisecondCounter::kMillisecond);
}

// A device with an index port (310h) and a data port (311h) over four byte
// registers, of which 1 and 3 are plain; it notes each write it is given.
class IndexedDevice final : public IoDevice {
 public:
  static constexpr uint16_t kIndexPort = 0x310;
  IndexedDevice() { pair_ = {&index, file.data(), 0x03, 0b1010}; }
  uint8_t in8(uint16_t port) override { return port == kIndexPort ? index : file[index & 3]; }
  void out8(uint16_t port, uint8_t value) override {
    writes.push_back(port << 8 | value);
    if (port == kIndexPort) {
      index = value;
    } else {
      file[index & 3] = value;
    }
  }
  const IndexedRegisters* indexed_registers(uint16_t port) const override {
    return port == kIndexPort ? &pair_ : nullptr;
  }
  uint8_t index = 0;
  std::array<uint8_t, 4> file{};
  std::vector<int> writes;

 private:
  IndexedRegisters pair_;
};

TEST_F(MachineTest, WordsToPlainIndexedRegistersAreStoredWithoutTheDevice) {
  struct Case {
    uint16_t word;
    bool by_device;
  };
  const Case cases[] = {
      {0x4401, false},  // register 1: plain
      {0x5503, false},  // register 3: plain
      {0x6605, false},  // index 5 selects register 1 through the mask
      {0x7702, true},   // register 2 has effects: the device takes it
      {0x8800, true},
  };
  for (const Case& c : cases) {
    IndexedDevice device;
    machine.attach_ports(IndexedDevice::kIndexPort, IndexedDevice::kIndexPort + 1, &device);
    machine.out16(IndexedDevice::kIndexPort, c.word);
    const auto index = static_cast<uint8_t>(c.word);
    EXPECT_EQ(device.index, index) << c.word;
    EXPECT_EQ(device.file[index & 3], c.word >> 8) << c.word;
    EXPECT_EQ(device.writes.size(), c.by_device ? 2u : 0u) << c.word;
    // Unplugged, the ports are open bus again: nothing is stored.
    machine.detach_ports(IndexedDevice::kIndexPort, IndexedDevice::kIndexPort + 1);
    machine.out16(IndexedDevice::kIndexPort, 0x9901);
    EXPECT_EQ(device.file[1], c.word == 0x4401 || c.word == 0x6605 ? c.word >> 8 : 0) << c.word;
  }
}

TEST_F(MachineTest, DisabledInterruptsWaitForTheFlag) {
  count_timer_interrupts();
  program_timer(1193);  // about 1 kHz
  machine.cli();
  machine.advance_to(machine.now() + 10 * kPicosPerMicrosecond * 1000);
  EXPECT_TRUE(timer_calls.empty());
  // Ten edges came, one request is pending; it is taken as the flag comes on.
  const Picos when = machine.now();
  machine.sti();
  ASSERT_EQ(timer_calls.size(), 1u);
  EXPECT_EQ(timer_calls[0], when);
}

TEST_F(MachineTest, MaskedRequestStaysPendingUntilUnmasked) {
  count_timer_interrupts();
  program_timer(1193);
  machine.out8(0x21, 0xFF);
  machine.advance_to(machine.now() + 5 * kPicosPerMicrosecond * 1000);
  EXPECT_TRUE(timer_calls.empty());
  EXPECT_EQ(machine.pic().pending(0) & 1, 1);
  machine.out8(0x21, 0xFE);
  EXPECT_EQ(timer_calls.size(), 1u);
}

TEST_F(MachineTest, NoSecondTimerInterruptBeforeEndOfInterrupt) {
  int calls = 0;
  struct Silent {
    int* calls;
    void run() { ++*calls; }  // never sends an end-of-interrupt
  } silent{&calls};
  machine.set_vector(0x08, member_routine<&Silent::run>(&silent));
  program_timer(1193);
  machine.advance_to(machine.now() + 20 * kPicosPerMicrosecond * 1000);
  EXPECT_EQ(calls, 1);
  machine.out8(0x20, 0x20);
  EXPECT_EQ(calls, 2);  // the request that came meanwhile
}

TEST_F(MachineTest, HigherPriorityInterruptsNestAboveLowerOnlyAfterTheirEnd) {
  // A keyboard interrupt raised while the timer's handler runs is delivered
  // after that handler returns, because handlers run with interrupts off.
  std::vector<int> order;
  struct Handlers {
    Machine* machine;
    std::vector<int>* order;
    void timer() {
      order->push_back(0);
      machine->key_event(0x1E);
      order->push_back(10);
      machine->out8(0x20, 0x20);
    }
    void keyboard() {
      order->push_back(1);
      machine->out8(0x20, 0x20);
    }
  } handlers{&machine, &order};
  machine.set_vector(0x08, member_routine<&Handlers::timer>(&handlers));
  machine.set_vector(0x09, member_routine<&Handlers::keyboard>(&handlers));
  program_timer(1193);
  machine.idle();
  EXPECT_EQ(order, (std::vector<int>{0, 10, 1}));
}

TEST_F(MachineTest, SoftwareInterruptRunsTheVectorWithInterruptsDisabled) {
  bool flag_seen = true;
  struct Probe {
    Machine* machine;
    bool* flag_seen;
    void run() { *flag_seen = machine->interrupts_enabled(); }
  } probe{&machine, &flag_seen};
  machine.set_vector(0x08, member_routine<&Probe::run>(&probe));
  machine.software_interrupt(0x08);
  EXPECT_FALSE(flag_seen);
  EXPECT_TRUE(machine.interrupts_enabled());
}

TEST_F(MachineTest, BiosClockTicksAtTheBiosRate) {
  machine.advance_to(10 * kPicosPerSecond);
  EXPECT_EQ(machine.bios().clock_ticks(), 182u);
}

TEST_F(MachineTest, BiosAnswersStrayInterruptsOnBothControllers) {
  // Every line open; a stray request on a line of either controller is
  // ended by the BIOS, so the next one on that line comes through as well.
  machine.out8(0x21, 0x00);
  machine.out8(0xA1, 0x00);
  for (const int irq : {5, 7, 10, 15}) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      machine.raise_irq(irq);
      EXPECT_EQ(machine.pic().pending(irq < 8 ? 0 : 1), 0) << irq;
      EXPECT_EQ(machine.pic().in_service(0), 0) << irq;
      EXPECT_EQ(machine.pic().in_service(1), 0) << irq;
    }
  }
}

TEST_F(MachineTest, UnmappedPortsReadOpenBus) {
  EXPECT_EQ(machine.in8(0x240), 0xFF);
  machine.out8(0x240, 0x12);  // goes nowhere
  EXPECT_EQ(machine.in16(0x344), 0xFFFF);
}

TEST_F(MachineTest, HostStopIsThrownAtTheNextWait) {
  machine.request_stop(130);
  EXPECT_THROW(machine.idle(), HostStop);
  EXPECT_NO_THROW(machine.idle());
}

TEST_F(MachineTest, KeyWaitTakesTypedCharactersAndEndsWithTheInput) {
  host.type("2");
  EXPECT_EQ(machine.bios().read_key(), 0x0332);
  EXPECT_THROW(machine.bios().read_key(), InputEnded);
}

TEST_F(MachineTest, KeyboardInterruptFillsTheBiosBufferAndPort60) {
  machine.key_event(0x1C);  // Enter, make
  machine.key_event(0x9C);  // break
  EXPECT_EQ(machine.in8(0x60), 0x9C);
  ASSERT_TRUE(machine.bios().peek_key().has_value());
  EXPECT_EQ(*machine.bios().peek_key(), 0x1C0D);
  // Masked, the keyboard still updates the port but the buffer gets nothing.
  machine.bios().flush_keys();
  machine.out8(0x21, 0xFE);
  machine.key_event(0x01);
  EXPECT_EQ(machine.in8(0x60), 0x01);
  EXPECT_FALSE(machine.bios().peek_key().has_value());
}

// Devices that fall due at one moment each fire once, in their order; one
// plugged in by a handler waits for the next round.
TEST_F(MachineTest, DevicesDueTogetherFireOnceEachAndAtMostAHandfulArePlugged) {
  struct OneShot final : TimedDevice {
    OneShot(Picos at, std::vector<int>* log, int number) : due(at), fired(log), name(number) {}
    Picos due;
    std::vector<int>* fired;
    int name;
    std::function<void()> on_fire;
    Picos next_event() const override { return due; }
    void fire(Picos now) override {
      (void)now;
      due = kNever;
      fired->push_back(name);
      if (on_fire) on_fire();
    }
  };
  const Picos moment = machine.now() + kPicosPerMicrosecond;
  std::vector<int> fired;
  std::vector<OneShot> devices;
  for (int i = 0; i < 3; ++i) devices.emplace_back(moment, &fired, i);
  OneShot late(moment, &fired, 3);
  devices[0].on_fire = [&] { machine.add_timed(&late); };
  for (OneShot& device : devices) machine.add_timed(&device);
  machine.advance_to(moment);
  EXPECT_EQ(fired, (std::vector<int>{0, 1, 2, 3}));
  for (OneShot& device : devices) machine.remove_timed(&device);
  machine.remove_timed(&late);

  // The machine's own timer and VGA are two of the sixteen.
  std::vector<OneShot> many(14, OneShot(kNever, &fired, 0));
  for (OneShot& device : many) machine.add_timed(&device);
  OneShot one_more(kNever, &fired, 0);
  EXPECT_THROW(machine.add_timed(&one_more), std::length_error);
  for (OneShot& device : many) machine.remove_timed(&device);
}

}  // namespace
}  // namespace pc
