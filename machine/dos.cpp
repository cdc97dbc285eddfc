/*
 * Maps DOS file, memory and console calls onto the host. Files are host descriptors kept in files_
 * under DOS handle numbers, and each failing host call has its errno translated into a DOS error
 * code. Memory is only bookkeeping: blocks_ lists used and free blocks in address order, each
 * starting one header paragraph after the end of the one before it. allocate(), free() and
 * resize() keep that spacing and leave no two free blocks side by side, which resize() relies on
 * when it looks at a single neighbour.
 */
#include "machine/dos.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/machine.h"

namespace pc {

namespace {
constexpr uint16_t kFirstHandle = 5;  // 0 to 4 are the standard devices
constexpr uint16_t kLastHandle = 19;  // FILES=20
}  // namespace

uint16_t dos_error_from_errno(int error_number, bool creating) {
  switch (error_number) {
    // When a file is being created its own absence is no error, so ENOENT can only mean a missing
    // directory.
    case ENOENT: return creating ? kDosPathNotFound : kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
    // ELOOP is also what an open with O_NOFOLLOW reports for a symbolic link, so such a name looks
    // like a denied file.
    case ELOOP: return kDosAccessDenied;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EBADF: return kDosInvalidHandle;
    default: return kDosGeneralFailure;
  }
}

Dos::Dos(Machine& machine, const MachineConfig& config)
    : machine_(machine), directory_(config.dos_directory), psp_segment_(config.psp_segment) {
  // At load the program owns every paragraph from its PSP to the top.
  blocks_.push_back(
      Block{psp_segment_, static_cast<uint32_t>(config.memory_top_segment - psp_segment_), true});
}

Dos::~Dos() {
  // Closes the host descriptors of files the program left open.
  for (const auto& [handle, descriptor] : files_) ::close(descriptor);
}

void Dos::print_string(const char* text) {
  // DOS strings end at '$', which is not printed. Text without one is printed up to its
  // terminating zero.
  const char* end = std::strchr(text, '$');
  machine_.host().console_write(
      std::string_view(text, end != nullptr ? end - text : std::strlen(text)));
}

Routine Dos::get_vector(uint8_t number) const { return machine_.vector(number); }
void Dos::set_vector(uint8_t number, Routine routine) { machine_.set_vector(number, routine); }

std::filesystem::path Dos::path_of(std::string_view name) const {
  return directory_ / std::filesystem::path(std::string(name));
}

DosResult Dos::create(std::string_view name, uint16_t attributes) {
  (void)attributes;  // a normal file; the host keeps its own permissions
  uint16_t handle = kFirstHandle;
  while (handle <= kLastHandle && files_.contains(handle)) ++handle;
  // The handle is secured before the host file is opened, because O_TRUNC would otherwise empty an
  // existing file even when the call then fails for lack of a handle.
  if (handle > kLastHandle) return {0, kDosTooManyOpenFiles};
  // A symbolic link in the directory is never followed: the directory may be
  // one that others can write to, and the link could point at any file.
  const int descriptor =
      ::open(path_of(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return {0, dos_error_from_errno(errno, true)};
  files_[handle] = descriptor;
  return {handle, kDosOk};
}

DosResult Dos::open_read(std::string_view name) {
  uint16_t handle = kFirstHandle;
  while (handle <= kLastHandle && files_.contains(handle)) ++handle;
  if (handle > kLastHandle) return {0, kDosTooManyOpenFiles};
  const std::filesystem::path path = path_of(name);
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    // Saved at once, since the directory test below makes host calls that can overwrite errno.
    const int error_number = errno;
    // A name whose directory is missing is "path not found".
    std::error_code ignored;
    // A bare file name has an empty parent path, which stands for the current directory.
    const bool directory_exists = std::filesystem::is_directory(
        path.parent_path().empty() ? "." : path.parent_path(), ignored);
    return {0, directory_exists ? dos_error_from_errno(error_number, false)
                                : uint16_t{kDosPathNotFound}};
  }
  files_[handle] = descriptor;
  return {handle, kDosOk};
}

DosResult Dos::close(uint16_t handle) {
  const auto file = files_.find(handle);
  if (file == files_.end()) return {0, kDosInvalidHandle};
  const int result = ::close(file->second);
  // The handle is given up even if the host reports an error on closing, so it must not be closed
  // a second time.
  files_.erase(file);
  if (result != 0) return {0, dos_error_from_errno(errno, false)};
  return {0, kDosOk};
}

// Repeats until the count is met, because the host may deliver less per call. The end of the file
// is a success with a short count: asking for 512 bytes of a 100-byte file returns 100, and at the
// very end 0.
DosResult Dos::read(uint16_t handle, uint8_t* buffer, uint16_t count) {
  const auto file = files_.find(handle);
  if (file == files_.end()) return {0, kDosInvalidHandle};
  uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(file->second, buffer + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {0, dos_error_from_errno(errno, false)};
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return {done, kDosOk};
}

DosResult Dos::write(uint16_t handle, const uint8_t* buffer, uint16_t count) {
  const auto file = files_.find(handle);
  if (file == files_.end()) return {0, kDosInvalidHandle};
  uint32_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(file->second, buffer + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A full disk is not an error code in DOS. The caller has to compare the returned count with
    // the one it asked for.
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
    if (put < 0) return {0, dos_error_from_errno(errno, false)};
    if (put == 0) break;
    done += static_cast<uint32_t>(put);
  }
  return {done, kDosOk};
}

DosResult Dos::remove(std::string_view name) {
  // A symbolic link is itself removed; its target stays.
  if (::unlink(path_of(name).c_str()) != 0) return {0, dos_error_from_errno(errno, false)};
  return {0, kDosOk};
}

DosResult Dos::seek(uint16_t handle, int32_t offset, SeekOrigin origin) {
  const auto file = files_.find(handle);
  if (file == files_.end()) return {0, kDosInvalidHandle};
  const int whence = origin == SeekOrigin::kStart     ? SEEK_SET
                     : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                      : SEEK_END;
  // A position before the start of the file makes the host call fail, while one past the end is
  // accepted.
  const off_t position = ::lseek(file->second, offset, whence);
  if (position < 0) return {0, dos_error_from_errno(errno, false)};
  return {static_cast<uint32_t>(position), kDosOk};
}

std::vector<Dos::Block>::iterator Dos::find_block(uint16_t segment) {
  return std::find_if(blocks_.begin(), blocks_.end(),
                      [segment](const Block& block) { return block.segment == segment; });
}

std::optional<uint16_t> Dos::block_size(uint16_t segment) const {
  for (const Block& block : blocks_) {
    // A free block is treated like an unknown segment, so only memory in use has a size here.
    if (block.segment == segment && block.used) return static_cast<uint16_t>(block.paragraphs);
  }
  return std::nullopt;
}

uint16_t Dos::largest_free_block() const {
  uint32_t largest = 0;
  for (const Block& block : blocks_) {
    if (!block.used) largest = std::max(largest, block.paragraphs);
  }
  return static_cast<uint16_t>(std::min<uint32_t>(largest, 0xFFFF));
}

void Dos::merge_free_blocks() {
  // Each block but the first has a one-paragraph header in front of it; two
  // free neighbours become one block that takes in the second header.
  for (size_t i = 0; i + 1 < blocks_.size();) {
    if (!blocks_[i].used && !blocks_[i + 1].used) {
      // The index stays put after a merge, so a whole run collapses: free blocks of 10, 20 and 30
      // paragraphs become 31 and then 62, counting the two headers.
      blocks_[i].paragraphs += blocks_[i + 1].paragraphs + 1;
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
}

DosResult Dos::allocate(uint16_t paragraphs) {
  // First fit, as DOS does by default.
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    if (block.used || block.paragraphs < paragraphs) continue;
    if (block.paragraphs > paragraphs) {
      // The remainder becomes a free block behind a header paragraph of its own.
      const Block rest{static_cast<uint16_t>(block.segment + paragraphs + 1),
                       block.paragraphs - paragraphs - 1, false};
      // Taking 40 paragraphs from a free block of 100 at 1000h leaves 59 free at 1029h, as 40 + 1
      // + 59 = 100. A remainder of one paragraph is all header and stays in the list as a free
      // block of size 0.
      block.paragraphs = paragraphs;
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
    }
    // Indexed afresh because the insertion may have moved the vector's storage and left the
    // reference above dangling.
    blocks_[i].used = true;
    return {blocks_[i].segment, kDosOk};
  }
  // On failure the value is the largest size that could be had, so a caller can ask with an
  // impossible size to learn it.
  return {largest_free_block(), kDosNotEnoughMemory};
}

DosResult Dos::free(uint16_t segment) {
  const auto block = find_block(segment);
  if (block == blocks_.end() || !block->used) return {0, kDosInvalidBlock};
  block->used = false;
  // Merging erases list entries, so the iterator must not be used after this call.
  merge_free_blocks();
  return {0, kDosOk};
}

// Shrinks or grows a block in place; its segment never changes. Growing can use only the free
// block directly behind it, and a failed request leaves the list as it was.
DosResult Dos::resize(uint16_t segment, uint16_t paragraphs) {
  auto block = find_block(segment);
  if (block == blocks_.end() || !block->used) return {0, kDosInvalidBlock};
  if (paragraphs <= block->paragraphs) {
    const uint32_t spare = block->paragraphs - paragraphs;
    block->paragraphs = paragraphs;
    if (spare > 0) {
      // The freed tail gets a header of its own, so it holds spare - 1.
      const Block rest{static_cast<uint16_t>(segment + paragraphs + 1), spare - 1, false};
      blocks_.insert(block + 1, rest);
      // The new tail may lie in front of a block that is already free, and the two have to become
      // one.
      merge_free_blocks();
    }
    return {0, kDosOk};
  }
  const auto next = block + 1;
  // Absorbing the neighbour also gains its header: a block of 40 with 59 free behind it can reach
  // 40 + 59 + 1 = 100.
  const uint32_t available =
      block->paragraphs + (next != blocks_.end() && !next->used ? next->paragraphs + 1 : 0);
  if (available < paragraphs) return {available, kDosNotEnoughMemory};
  const uint32_t spare = available - paragraphs;
  if (next != blocks_.end() && !next->used) blocks_.erase(next);
  block = find_block(segment);
  block->paragraphs = paragraphs;
  if (spare > 0) {
    // Growing that block from 40 to 70 leaves 30 spare, a header and 29 free paragraphs. No merge
    // is needed, since the block behind the old neighbour cannot be free.
    blocks_.insert(block + 1,
                   Block{static_cast<uint16_t>(segment + paragraphs + 1), spare - 1, false});
  }
  return {0, kDosOk};
}

std::optional<uint8_t> Dos::flush_and_read_key() {
  // Function 06h after the flush finds the buffer as the flush left it.
  Bios& bios = machine_.bios();
  bios.flush_keys();
  const std::optional<uint16_t> key = bios.peek_key();
  // Tested first because read_key() on an empty buffer would wait for the host's console.
  if (!key) return std::nullopt;
  return static_cast<uint8_t>(bios.read_key());
}

// Leaves by exception, so control never comes back to the caller; ExitThroughDos::fail() depends
// on that for its [[noreturn]].
void Dos::exit(uint8_t code) { throw ProgramExit{code}; }

}  // namespace pc
