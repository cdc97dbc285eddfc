// The DOS services the programs call (INT 21h): print string, interrupt
// vectors, files on the host directory with DOS error codes, memory blocks in
// paragraphs over the conventional-memory arena, console input, exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/routine.h"

namespace pc {

class Machine;
struct MachineConfig;

// DOS error codes (AX with the carry flag set).
enum DosError : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidBlock = 9,
  kDosGeneralFailure = 31,
};

// A call's result: AX on success, the error code with carry set on failure.
// Memory calls that fail for want of memory give the largest block that
// would have fitted in `value` (BX).
struct DosResult {
  uint32_t value = 0;
  uint16_t error = kDosOk;
  bool ok() const { return error == kDosOk; }
};

enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// The host's errno as DOS reports it, for an open of an existing file
// (`creating` false) or a create.
uint16_t dos_error_from_errno(int error_number, bool creating);

class Dos {
 public:
  Dos(Machine& machine, const MachineConfig& config);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // 09h: the bytes up to (not including) the first "$".
  void print_string(const char* text);
  // 35h and 25h.
  Routine get_vector(uint8_t number) const;
  void set_vector(uint8_t number, Routine routine);

  // 3Ch create (truncating), 3Dh open read-only, 3Eh close, 3Fh read,
  // 40h write, 41h delete, 42h seek. Names are relative to the machine's
  // DOS directory; a symbolic link there is neither created through nor
  // opened (access denied). A write that the disk cannot hold stores what fits and
  // reports that count without an error, as DOS does on a full disk.
  DosResult create(std::string_view name, uint16_t attributes);
  DosResult open_read(std::string_view name);
  DosResult close(uint16_t handle);
  DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count);
  DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count);
  DosResult remove(std::string_view name);
  DosResult seek(uint16_t handle, int32_t offset, SeekOrigin origin);

  // 48h allocate, 49h free, 4Ah resize; sizes in paragraphs, blocks by the
  // segment of their first paragraph.
  DosResult allocate(uint16_t paragraphs);
  DosResult free(uint16_t segment);
  DosResult resize(uint16_t segment, uint16_t paragraphs);
  uint16_t psp_segment() const { return psp_segment_; }
  // The size of the block at `segment`, or nothing if no block starts there.
  std::optional<uint16_t> block_size(uint16_t segment) const;
  uint16_t largest_free_block() const;

  // 0Ch with AL = 06h and DL = FFh: flush the keyboard buffer, then the
  // character waiting, without waiting.
  std::optional<uint8_t> flush_and_read_key();

  // 4Ch: ends the program (throws ProgramExit).
  [[noreturn]] void exit(uint8_t code);

 private:
  struct Block {
    uint16_t segment = 0;  // first paragraph after the block's header
    uint32_t paragraphs = 0;
    bool used = false;
  };
  std::filesystem::path path_of(std::string_view name) const;
  std::vector<Block>::iterator find_block(uint16_t segment);
  void merge_free_blocks();

  Machine& machine_;
  std::filesystem::path directory_;
  uint16_t psp_segment_;
  std::vector<Block> blocks_;
  std::map<uint16_t, int> files_;  // DOS handle -> host descriptor
};

}  // namespace pc
