/*
 * Encodes retraced pictures and the card's sound into one container file through FFmpeg. Once
 * open() has succeeded, retrace() converts and encodes one picture per call, while audio_format()
 * and audio_samples() send sound through a resampler into a FIFO, from which whole encoder frames
 * are cut. Both paths end in Encoding::encode(), which writes the packets into the shared
 * container. The first failure sets a flag that turns later calls into no-ops, and close() reports
 * it. close() also pads the sound, flushes both encoders and keeps the file.
 */
#include "frontend/capture/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/session/output_file.h"
#include "frontend/session/picture_area.h"

namespace frontend {

namespace {

// One retrace of the 320 x 200 modes: 800 dots x 449 lines at 25.175 MHz.
constexpr AVRational kRetracePeriod{
    static_cast<int>(pc::Vga::kDotsPerLine * pc::Vga::kLinesPerFrame),
    static_cast<int>(pc::Vga::kDotClockHz)};
constexpr int kAudioRate = 48'000;
constexpr int64_t kVideoBitRate = 12'000'000;
constexpr int64_t kAudioBitRate = 192'000;

// The zeroed buffer has the size FFmpeg sets for its error texts, so the returned text is always
// terminated.
std::string av_message(int error) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(error, text.data(), text.size());
  return text.data();
}

// Both formats are interleaved, so add_audio() hands the resampler one input pointer however many
// channels there are.
AVSampleFormat card_sample_format(const pc::AudioFormat& format) {
  return format.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

}  // namespace

// Owns every FFmpeg object of one recording. The pointers start as null and are filled step by
// step, so the destructor can clean up after an opening that stopped at any point.
struct VideoWriter::Encoding {
  explicit Encoding(std::ostream& error_stream) : errors(error_stream) {}
  // This body runs before the members are destroyed, so the file is closed before `output` decides
  // about removing it. After a full close() `pb` is already null and is not closed twice. The
  // streams belong to the container and go with it.
  ~Encoding() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (container != nullptr) {
      if (container->pb != nullptr) avio_closep(&container->pb);
      avformat_free_context(container);
    }
  }

  // Prints only the first failure, since later ones usually follow from it, and always returns
  // false so that callers can return its result directly. `failed` is never cleared.
  bool fail(const std::string& what) {
    if (!failed) {
      errors << "intro: the video " << file.string() << " " << what << "\n";
    }
    failed = true;
    return false;
  }
  // FFmpeg reports errors as negative numbers; zero and positive results count as success.
  bool check(int result, const char* doing) {
    if (result >= 0) return true;
    return fail("could not be written (" + std::string(doing) + ": " + av_message(result) + ")");
  }

  // Needs `container` to be allocated already, because the format's flags decide how the encoder
  // is set up. The encoder is opened before its parameters are copied to the stream, as opening it
  // fills in the codec headers.
  bool open_video(AVCodecID id, int width, int height) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec == nullptr) return fail("cannot be made: no encoder for its video codec");
    video = avcodec_alloc_context3(codec);
    video->width = width;
    video->height = height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = kRetracePeriod;
    video->framerate = av_inv_q(kRetracePeriod);
    // At about 70 frames a second this puts key frames no more than about one second apart, which
    // keeps seeking in the file quick.
    video->gop_size = 70;
    video->bit_rate = kVideoBitRate;
    video->thread_count = 0;
    if (id == AV_CODEC_ID_H264) {
      // Sharp pixel edges need a high quality; the pictures change little.
      av_opt_set(video->priv_data, "preset", "veryfast", 0);
      av_opt_set(video->priv_data, "crf", "16", 0);
    } else {
      av_opt_set(video->priv_data, "deadline", "realtime", 0);
      av_opt_set(video->priv_data, "cpu-used", "8", 0);
    }
    // Such containers keep the codec headers once, in the file's header, rather than in the
    // packets. The flag only works when it is set before avcodec_open2().
    if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (!check(avcodec_open2(video, codec, nullptr), "video encoder")) return false;
    video_stream = avformat_new_stream(container, nullptr);
    // Only a proposal: avformat_write_header() may choose another time base for the stream, which
    // is why encode() rescales each packet.
    video_stream->time_base = video->time_base;
    video_stream->avg_frame_rate = video->framerate;
    video_stream->r_frame_rate = video->framerate;
    if (!check(avcodec_parameters_from_context(video_stream->codecpar, video), "video stream")) {
      return false;
    }
    // This one picture serves the whole recording; write_picture() replaces only the part inside
    // `area`.
    picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = width;
    picture->height = height;
    if (!check(av_frame_get_buffer(picture, 0), "picture")) return false;
    // The bars beside or above and below the picture stay black.
    const ptrdiff_t linesizes[4] = {picture->linesize[0], picture->linesize[1],
                                    picture->linesize[2], picture->linesize[3]};
    // Black in limited-range YUV is not all zeroes: luma is 16 and both colour planes are 128.
    // Zeroed planes would show as green.
    if (!check(av_image_fill_black(picture->data, linesizes, video->pix_fmt, AVCOL_RANGE_MPEG,
                                   width, height),
               "picture")) {
      return false;
    }
    // Whole pixels for each VGA pixel, nearest to 4:3, as the window's integer
    // scaling; its corner on even pixels, where the half-size colour planes
    // have theirs.
    area = picture_area(width, height, Scaling::kInteger);
    // Clearing the lowest bit turns an x of 85 into 84, so that write_picture() can halve it
    // exactly to 42 for the colour planes. The corner moves by one pixel at most.
    area.x &= ~1;
    area.y &= ~1;
    // SWS_POINT repeats the nearest source pixel, which keeps the edges of the enlarged VGA pixels
    // sharp; a smoothing filter would blur them.
    scaler = sws_getContext(Frame::kWidth, Frame::kHeight, AV_PIX_FMT_PAL8, area.width, area.height,
                            AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return fail("cannot be made: no scaler to its size");
    return true;
  }

  bool open_audio(AVCodecID id) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec == nullptr) return fail("cannot be made: no encoder for its audio codec");
    audio = avcodec_alloc_context3(codec);
    audio->sample_rate = kAudioRate;
    av_channel_layout_default(&audio->ch_layout, 2);
    // Takes the first format the encoder lists, or planar float when it lists none. The resampler,
    // the FIFO and the silence all follow this choice.
    audio->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    audio->bit_rate = kAudioBitRate;
    audio->time_base = {1, kAudioRate};
    if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (!check(avcodec_open2(audio, codec, nullptr), "audio encoder")) return false;
    audio_stream = avformat_new_stream(container, nullptr);
    audio_stream->time_base = audio->time_base;
    if (!check(avcodec_parameters_from_context(audio_stream->codecpar, audio), "audio stream")) {
      return false;
    }
    // The capacity of one second is only a start, as the FIFO grows when more is written to it.
    fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, kAudioRate);
    sound = av_frame_alloc();
    return fifo != nullptr && sound != nullptr;
  }

  // Sends `frame` (or, with none, the end) to `codec` and writes what comes.
  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (failed) return false;
    // All packets are fetched after every frame, so the encoder has room for the next one. EAGAIN
    // means that it wants more input, EOF that it has been flushed after a null frame.
    if (!check(avcodec_send_frame(codec, frame), "encoding")) return false;
    for (;;) {
      const int received = avcodec_receive_packet(codec, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (!check(received, "encoding")) return false;
      // Codec time becomes stream time: in a stream that counts milliseconds, picture 70 lies at
      // 70 x 359200 / 25175000 s and gets the timestamp 999.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the same one serves
      // the next round. It also orders the sound and picture packets by time.
      if (!check(av_interleaved_write_frame(container, packet), "writing")) return false;
    }
  }

  void write_picture(const Frame& frame) {
    std::array<uint32_t, 256> palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
      const Rgb& colour = frame.palette[i];
      // An opaque ARGB entry: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
      palette[i] =
          0xFF000000u | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
    }
    const uint8_t* source[4] = {frame.pixels.data(), reinterpret_cast<uint8_t*>(palette.data()),
                                nullptr, nullptr};
    const int source_strides[4] = {Frame::kWidth, 0, 0, 0};
    // The encoder may still hold the previous picture's buffer. In that case this makes a copy,
    // bars included, so the target pointers below must be worked out after it.
    if (!check(av_frame_make_writable(picture), "picture")) return;
    // Each pointer starts at the picture's corner within its plane. The two colour planes have
    // half the width and height, hence the halved offsets.
    uint8_t* const target[4] = {picture->data[0] + area.y * picture->linesize[0] + area.x,
                                picture->data[1] + area.y / 2 * picture->linesize[1] + area.x / 2,
                                picture->data[2] + area.y / 2 * picture->linesize[2] + area.x / 2,
                                nullptr};
    sws_scale(scaler, source, source_strides, 0, Frame::kHeight, target, picture->linesize);
  }

  // Resamples card bytes (or, with none, flushes what the resampler holds)
  // into the FIFO and encodes every whole audio frame it holds.
  void add_audio(const uint8_t* bytes, int card_frames) {
    // An upper bound for the output, which includes what the resampler still holds from earlier
    // calls.
    const int room = swr_get_out_samples(resampler, card_frames);
    std::vector<uint8_t*> planes(2, nullptr);
    if (!check(av_samples_alloc(planes.data(), nullptr, 2, std::max(room, 1), audio->sample_fmt, 0),
               "sound")) {
      return;
    }
    const uint8_t* in[1] = {bytes};
    const int made =
        swr_convert(resampler, planes.data(), room, bytes != nullptr ? in : nullptr, card_frames);
    if (made > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes.data()), made);
    // Both planes lie in one allocation that starts at the first pointer, so this frees them
    // together.
    av_freep(&planes[0]);
    drain_audio(false);
  }

  // Works in blocks of at most one second, which bounds the memory for a long silence. A count of
  // zero or less adds nothing, and close() relies on that.
  void add_silence(int64_t samples) {
    while (samples > 0 && !failed) {
      const int count = static_cast<int>(std::min<int64_t>(samples, kAudioRate));
      std::vector<uint8_t*> planes(2, nullptr);
      if (!check(av_samples_alloc(planes.data(), nullptr, 2, count, audio->sample_fmt, 0),
                 "sound")) {
        return;
      }
      av_samples_set_silence(planes.data(), 0, count, 2, audio->sample_fmt);
      av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes.data()), count);
      av_freep(&planes[0]);
      samples -= count;
      drain_audio(false);
    }
  }

  void drain_audio(bool to_the_end) {
    // A frame size of zero means that the encoder takes any length. With 1024, a FIFO of 2500
    // samples gives two frames and keeps 452 until more arrives or `to_the_end` sends them as a
    // short last frame.
    const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
    while (!failed &&
           (av_audio_fifo_size(fifo) >= size || (to_the_end && av_audio_fifo_size(fifo) > 0))) {
      const int count = std::min(size, av_audio_fifo_size(fifo));
      // The encoder may still refer to the last buffer, so each frame gets a new one instead of
      // overwriting it.
      av_frame_unref(sound);
      sound->nb_samples = count;
      sound->format = audio->sample_fmt;
      sound->sample_rate = kAudioRate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      if (!check(av_frame_get_buffer(sound, 0), "sound")) return;
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), count);
      sound->pts = audio_samples_written;
      audio_samples_written += count;
      encode(audio, audio_stream, sound);
    }
  }

  std::ostream& errors;
  std::filesystem::path file;
  // Set once the encoder has opened the file; it goes unless the recording
  // is finished (destroyed after the container that writes it is closed).
  std::optional<OutputFile> output;
  AVFormatContext* container = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = av_packet_alloc();
  SwsContext* scaler = nullptr;
  Area area;  // where the picture goes in the video's frame
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  pc::AudioFormat card_format;
  // Counts the retraces taken, and is also the timestamp of the next picture.
  int64_t frames = 0;
  // Sound samples at 48 kHz written to the encoder so far.
  int64_t audio_samples_written = 0;
  bool sound_started = false;
  bool failed = false;
};

VideoWriter::VideoWriter(std::ostream& errors) : errors_(errors) {}

// An unfinished recording is no video: its file goes with the encoding.
VideoWriter::~VideoWriter() = default;

// Works on a local Encoding and stores it only when everything has succeeded, so each early return
// frees what was built.
bool VideoWriter::open(const std::filesystem::path& file, int width, int height) {
  // The libraries' own notes would mix with the program's output; failures
  // are reported through the results they give.
  av_log_set_level(AV_LOG_QUIET);
  auto encoding = std::make_unique<Encoding>(errors_);
  encoding->file = file;
  avformat_alloc_output_context2(&encoding->container, nullptr, nullptr, file.c_str());
  if (encoding->container == nullptr) {
    return encoding->fail("cannot be made: use .mp4, .mkv or .webm");
  }
  const bool webm =
      std::string_view(encoding->container->oformat->name).find("webm") != std::string_view::npos;
  if (!encoding->open_video(webm ? AV_CODEC_ID_VP8 : AV_CODEC_ID_H264, width, height) ||
      !encoding->open_audio(webm ? AV_CODEC_ID_OPUS : AV_CODEC_ID_AAC)) {
    return false;
  }
  // The encoders come first, so a missing codec is reported before any file is created.
  if (!encoding->check(avio_open(&encoding->container->pb, file.c_str(), AVIO_FLAG_WRITE),
                       "creating it")) {
    return false;
  }
  encoding->output.emplace(file, OutputMode::kWrittenByName);
  if (!encoding->check(avformat_write_header(encoding->container, nullptr), "its header")) {
    return false;
  }
  encoding_ = std::move(encoding);
  return true;
}

// Needs a successful open(). A repeated format is ignored, since rebuilding the resampler would
// break the sound's continuity.
void VideoWriter::audio_format(const pc::AudioFormat& format) {
  Encoding& e = *encoding_;
  if (e.failed || format.rate_hz <= 0 || format.channels <= 0 || format == e.card_format) return;
  if (e.resampler != nullptr) e.add_audio(nullptr, 0);  // what the old format still holds
  swr_free(&e.resampler);
  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, format.channels);
  if (swr_alloc_set_opts2(&e.resampler, &e.audio->ch_layout, e.audio->sample_fmt, kAudioRate,
                          &in_layout, card_sample_format(format), format.rate_hz, 0, nullptr) < 0 ||
      swr_init(e.resampler) < 0) {
    e.fail("could not be written (no resampler for the card's sound)");
    return;
  }
  e.card_format = format;
}

void VideoWriter::audio_samples(std::span<const uint8_t> bytes, pc::Picos now) {
  Encoding& e = *encoding_;
  if (e.failed || e.resampler == nullptr) return;
  // 16-bit stereo takes 2 x 2 = 4 bytes per frame, so 1000 bytes are 250 frames.
  const int frame_bytes = e.card_format.channels * (e.card_format.bits / 8);
  const int card_frames = static_cast<int>(bytes.size() / static_cast<size_t>(frame_bytes));
  if (!e.sound_started) {
    // The first sound: silence from the start of the recording until it began.
    e.sound_started = true;
    // `now` is the end of this block, so its length is taken off. 11025 frames at 44100 Hz that
    // end at 3.0 s began at 2.75 s, which gives 132000 samples of silence. Later blocks are
    // appended directly, without a look at their time.
    const double began =
        pc::picos_to_seconds(now) - static_cast<double>(card_frames) / e.card_format.rate_hz;
    e.add_silence(static_cast<int64_t>(std::max(0.0, began) * kAudioRate));
  }
  e.add_audio(bytes.data(), card_frames);
}

void VideoWriter::retrace(const Frame& frame, bool changed) {
  Encoding& e = *encoding_;
  if (e.failed) return;
  // An unchanged picture is encoded again without being converted. The first is always converted,
  // as the buffer holds only black until then.
  if (changed || e.frames == 0) e.write_picture(frame);
  e.picture->pts = e.frames++;
  e.encode(e.video, e.video_stream, e.picture);
}

bool VideoWriter::close() {
  if (!encoding_) return false;
  Encoding& e = *encoding_;
  if (!e.failed) {
    // The sound runs on to the end of the last frame.
    const int64_t end = av_rescale_q(e.frames, kRetracePeriod, {1, kAudioRate});
    // The resampler is emptied before the missing length is worked out, because its remainder
    // counts as sound. 1000 retraces last 684870 samples; whatever is neither written nor in the
    // FIFO becomes silence, and sound that already runs longer gets none.
    if (e.resampler != nullptr) e.add_audio(nullptr, 0);
    e.add_silence(end - e.audio_samples_written - av_audio_fifo_size(e.fifo));
    e.drain_audio(true);
    // A null frame flushes an encoder. Both must be flushed before the trailer, which completes
    // the file.
    e.encode(e.audio, e.audio_stream, nullptr);
    e.encode(e.video, e.video_stream, nullptr);
    if (!e.failed) e.check(av_write_trailer(e.container), "its end");
    // Closing writes out the last buffered bytes, so its result counts too: a failure here still
    // makes the recording a failed one.
    if (!e.failed) e.check(avio_closep(&e.container->pb), "closing it");
  }
  const bool ok = !e.failed;
  // This must come before the reset, which destroys `output` and with it a file that was not kept.
  // Afterwards frames() gives 0 and a second close() returns false.
  if (ok) e.output->keep();
  encoding_.reset();
  return ok;
}

int64_t VideoWriter::frames() const { return encoding_ ? encoding_->frames : 0; }

}  // namespace frontend
