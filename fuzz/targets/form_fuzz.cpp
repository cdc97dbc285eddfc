// A whole application form on arbitrary key sequences, its file written to
// files in memory: the first byte chooses the form and how much the disk
// holds, the rest are the keys for the fields, "Kick a Key" and the file
// name. A form that ends has written one file, named with the form's
// extension, that starts with its title and rule lines; a disk that fills
// up ends the program with a runtime error.
#include <cstdint>
#include <string>
#include <string_view>

#include "appgen/console/console.h"
#include "appgen/console/testing/memory_file_system.h"
#include "appgen/console/testing/scripted_host.h"
#include "appgen/forms/form_procedure.h"
#include "fuzz/fuzz_check.h"

namespace {

const appgen::FormDefinition* const kForms[] = {
    &appgen::kArtistFormDefinition, &appgen::kCoderFormDefinition, &appgen::kCarrierFormDefinition,
    &appgen::kBbsSiteFormDefinition};

// Virtual time for the whole form; the "Kick a Key" wait without a key
// gives up once it has passed.
constexpr int64_t kTimeLimitMs = 20'000;

constexpr std::string_view kRuleLine =
    "--------------------------------------------------------------------------------";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const appgen::FormDefinition& form = *kForms[data[0] % 4];
  // Half the inputs get a disk that holds only so many bytes.
  const bool small_disk = (data[0] & 0x80) != 0;
  appgen::testing::ScriptedHost host;
  host.time_limit_ms = kTimeLimitMs;
  for (size_t i = 1; i < size; ++i) host.type({data[i]});
  appgen::testing::MemoryFileSystem files;
  if (small_disk) files.free_bytes = static_cast<size_t>(data[0] & 0x7C) * 8;
  appgen::Console console(host, files);
  try {
    appgen::run_form(console, form);
  } catch (const appgen::testing::ScriptExhausted&) {
    return 0;  // the keys ran out before the form was done
  } catch (const appgen::ProgramExit& exit) {
    fuzz::check(small_disk, "a form ended the program with its disk not full");
    fuzz::check(exit.code != 0 && exit.message.rfind("Runtime error ", 0) == 0,
                "a failed write did not end in a runtime error");
    return 0;
  }
  fuzz::check(files.created_paths.size() == 1, "a form did not create exactly one file");
  const std::string& path = files.created_paths.front();
  // The name goes to the disk up to its first 0 character: the typed name
  // (up to 8 characters) and the extension, or less of the name alone.
  fuzz::check(path.find('\0') == std::string::npos, "a file name holds a 0 character");
  fuzz::check(path.ends_with(form.extension) || path.size() < 8,
              "the file name does not end with the form's extension");
  const std::string heading =
      std::string(form.title_line) + "\r\n" + std::string(kRuleLine) + "\r\n";
  fuzz::check(files.files[path].rfind(heading, 0) == 0,
              "the file does not start with the title and rule lines");
  fuzz::check(!files.is_open(), "the file was left open");
  return 0;
}
