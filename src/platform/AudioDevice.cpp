/*
 * Decodes Ogg Vorbis data into 16-bit samples held in memory, makes silent streams, and converts
 * between decibels and linear gain. The file variant reads all bytes first and passes them to
 * decode_ogg, which lets libvorbisfile pull them through callbacks over a cursor. Decoding gives a
 * complete stream or null with an error text; samples gathered before a failure are discarded.
 */
#include "platform/AudioDevice.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tovel {

namespace {

// libvorbisfile reads through these from a buffer we own.
struct MemoryReader {
  // Borrowed, so the string must outlive the decoder that reads it. The cursor stays between 0 and
  // the string's size, which keeps the subtraction in read_cb from wrapping.
  const std::string* bytes;
  size_t at = 0;
};

// Follows the fread contract: the result counts whole items, and 0 means the end. With 10 bytes
// left, a request for 8192 one-byte items copies and returns 10.
size_t read_cb(void* ptr, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t want = size * count;
  size_t left = r->bytes->size() - r->at;
  size_t n = std::min(want, left);
  std::memcpy(ptr, r->bytes->data() + r->at, n);
  r->at += n;
  return n / size;
}

// Follows the fseek contract. The end position itself is allowed, and a refused seek leaves the
// cursor where it was.
int seek_cb(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(r->at);
  else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(r->bytes->size());
  else if (whence != SEEK_SET) return -1;
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes->size())) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}

long tell_cb(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

std::string ov_error_text(int code) {
  switch (code) {
    case OV_ENOTVORBIS: return "not an Ogg Vorbis stream";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EREAD: return "read error";
    case OV_EFAULT: return "decoder fault";
    case OV_HOLE: return "damaged or missing data";
    case OV_EBADLINK: return "damaged stream link";
    default: return "cannot decode Ogg Vorbis (code " + std::to_string(code) + ")";
  }
}

// Returns the null stream itself, so a caller can report and leave in one statement.
AudioStreamRef fail(std::string* error, const std::string& name, const std::string& what) {
  if (error) *error = "audio " + name + ": " + what;
  return nullptr;
}

}  // namespace

AudioStreamRef decode_ogg(const std::string& bytes, const std::string& name, std::string* error) {
  MemoryReader reader{&bytes, 0};
  // No close callback is given, since the bytes belong to the caller and there is no handle to
  // close.
  ov_callbacks callbacks{read_cb, seek_cb, nullptr, tell_cb};
  OggVorbis_File vf;
  int rc = ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks);
  // libvorbisfile cleans up after a failed open by itself; from here on, each exit has to call
  // ov_clear.
  if (rc != 0) return fail(error, name, ov_error_text(rc));

  auto stream = std::make_shared<AudioStream>();
  stream->name = name;
  vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
    ov_clear(&vf);
    return fail(error, name, "only mono or stereo streams are played");
  }
  stream->channels = info->channels;
  stream->rate = static_cast<int>(info->rate);
  // The total counts frames, hence the multiplication by channels. It can be negative when
  // unknown, and it just sizes the reservation; the loop below decides the real length.
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0) stream->samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(stream->channels));

  char buffer[8192];
  int section = 0;
  for (;;) {
    // Asks for little-endian, two-byte, signed samples. The result is a byte count, 0 at the end
    // and negative on an error, and section receives the index of the current chained link.
    long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
    if (n == 0) break;
    if (n < 0) {
      // A gap in the data also ends the decode here, although libvorbisfile could read on past it.
      ov_clear(&vf);
      return fail(error, name, ov_error_text(static_cast<int>(n)));
    }
    // Chained streams must keep one format, or the samples would be misread.
    vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != stream->channels || now->rate != stream->rate) {
      ov_clear(&vf);
      return fail(error, name, "the stream changes its format");
    }
    // Bytes to samples: 4096 bytes are 2048 samples, or 1024 stereo frames.
    size_t count = static_cast<size_t>(n) / 2;
    size_t old = stream->samples.size();
    stream->samples.resize(old + count);
    std::memcpy(stream->samples.data() + old, buffer, count * 2);
  }
  ov_clear(&vf);
  // Drop a trailing half frame of a damaged stereo stream.
  stream->samples.resize(static_cast<size_t>(stream->frames()) * static_cast<size_t>(stream->channels));
  return stream;
}

AudioStreamRef decode_ogg_file(const std::string& path, const std::string& name, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, name, "cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return fail(error, name, "cannot read " + path);
  // An empty file opens normally and is turned down by the decoder instead.
  return decode_ogg(ss.str(), name, error);
}

// One zero sample per frame: 1.5 seconds at rate 1000 gives 1500. A rate of zero or less becomes
// 1000, and a negative or non-finite length gives an empty stream.
AudioStreamRef silent_stream(const std::string& name, double seconds, int rate) {
  auto stream = std::make_shared<AudioStream>();
  stream->name = name;
  stream->rate = rate > 0 ? rate : 1000;
  stream->channels = 1;
  double frames = std::isfinite(seconds) ? std::max(0.0, seconds) * stream->rate : 0.0;
  stream->samples.assign(static_cast<size_t>(std::llround(frames)), 0);
  return stream;
}

// 0 dB gives 1 and -20 dB gives 0.1.
double gain_from_db(double db) {
  if (!std::isfinite(db)) return 0.0;  // no level is silence, never a blast
  return std::pow(10.0, db / 20.0);
}

// A gain of 0.1 gives -20 dB, and zero or less stops at the floor of -100 dB. Positive infinity is
// taken as 1, so 0 dB; NaN is taken as 0.
double db_from_gain(double gain) {
  if (!std::isfinite(gain)) gain = gain > 0 ? 1.0 : 0.0;
  return 20.0 * std::log10(std::max(0.00001, gain));
}

}  // namespace tovel
