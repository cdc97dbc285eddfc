// Writes the intro's song module from the score and the synthesised
// instruments, and on request a preview of it as a WAV file with its levels.
//
// Usage: make_song [--preview WAV] SCORE OUTPUT
//   SCORE     the score text (tools/song/score.txt)
//   OUTPUT    the module to write (intro/data/song.tbm)
//   --preview render 165 seconds (the intro's length) at 44.1 kHz to WAV and
//             print the samples with their loop seams, and peak and RMS
//             levels of the mix, the channels and each song position
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "tools/song/instruments.h"
#include "tools/song/module_writer.h"
#include "tools/song/preview.h"
#include "tools/song/score.h"

namespace {

constexpr double kPreviewSeconds = 165;

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

void print_samples(const std::vector<song::SampleData>& samples, size_t module_bytes) {
  size_t total = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const song::SampleData& s = samples[i];
    total += s.bytes.size();
    std::printf("sample %zu %-6s %5zu bytes  volume %2d", i + 1, s.name.c_str(), s.bytes.size(),
                s.default_volume);
    if (s.loop_start) {
      // The step from the last byte back into the loop, beside the largest
      // step inside it: a seam no larger than that does not click.
      const size_t start = static_cast<size_t>(*s.loop_start);
      int largest_step = 0;
      for (size_t j = start; j + 1 < s.bytes.size(); ++j) {
        largest_step = std::max(largest_step, std::abs(s.bytes[j + 1] - s.bytes[j]));
      }
      std::printf("  loop %5zu bytes, seam step %d (largest %d)", s.bytes.size() - start,
                  std::abs(s.bytes[start] - s.bytes.back()), largest_step);
    }
    std::printf("\n");
  }
  std::printf("samples %zu bytes, card memory %zu bytes, module %zu bytes\n", total,
              total + (song::kSampleSlots - samples.size()), module_bytes);
}

void print_levels(const song::Preview& preview) {
  song::Levels mix;
  for (float value : preview.mix) mix.add(value);
  std::printf("mix: peak %.3f rms %.3f\n", mix.peak, mix.rms());
  for (int channel = 0; channel < song::kChannels; ++channel) {
    std::printf("channel %d: peak %.3f rms %.3f\n", channel, preview.channels[channel].peak,
                preview.channels[channel].rms());
  }
  for (size_t position = 0; position < preview.positions.size(); ++position) {
    std::printf("position %2zu: peak %.3f rms %.3f\n", position, preview.positions[position].peak,
                preview.positions[position].rms());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string preview_path;
  if (args.size() == 4 && args[0] == "--preview") {
    preview_path = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: make_song [--preview WAV] SCORE OUTPUT\n");
    return 2;
  }
  try {
    const song::Score score = song::read_score_file(args[0]);
    const std::vector<song::SampleData> samples = song::synthesise_instruments();
    const std::vector<uint8_t> module = song::build_module(score, samples);
    write_file(args[1], module);
    if (!preview_path.empty()) {
      print_samples(samples, module.size());
      const song::Preview preview = song::render_preview(module, kPreviewSeconds);
      song::write_wav(preview_path, preview.mix);
      print_levels(preview);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_song: %s\n", error.what());
    return 1;
  }
  return 0;
}
