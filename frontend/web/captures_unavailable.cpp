// The captures that need libraries the browser build does not have (libpng,
// FFmpeg). The page asks for none of them: its canvas is the picture, and the
// page's own snapshots read it. Asked for all the same, they fail with a
// message, as a capture that cannot be made does.
#include <ostream>

#include "frontend/png_writer.h"
#include "frontend/video_writer.h"

namespace frontend {

bool write_png(const std::filesystem::path& file, const Frame&, std::string& error) {
  error = "PNG files are not written in the browser: " + file.string();
  return false;
}

struct VideoWriter::Encoding {};

VideoWriter::VideoWriter(std::ostream& errors) : errors_(errors) {}
VideoWriter::~VideoWriter() = default;

bool VideoWriter::open(const std::filesystem::path& file, int, int) {
  errors_ << "intro: videos are not written in the browser: " << file.string() << "\n";
  return false;
}

void VideoWriter::audio_format(const pc::AudioFormat&) {}
void VideoWriter::audio_samples(std::span<const uint8_t>, pc::Picos) {}
void VideoWriter::retrace(const Frame&, bool) {}
bool VideoWriter::close() { return false; }
int64_t VideoWriter::frames() const { return 0; }

}  // namespace frontend
