/*
 * Encodes mono float samples into a complete Ogg Vorbis stream held in a string. The three header
 * packets go out first, then the samples pass through the encoder in chunks, and drain moves each
 * finished block through the bitrate manager into pages. A zero-length write ends the stream,
 * after which the last pages are flushed.
 */
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

#include "Synth.hpp"

namespace soundgen {

namespace {
// A page points into memory owned by the stream, valid only until its next call, so the bytes are
// copied at once.
void append_page(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}
}  // namespace

std::string encode_ogg(const std::vector<float>& samples, int rate, uint32_t serial, double quality,
                       std::string* error) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, static_cast<float>(quality)) != 0) {
    vorbis_info_clear(&vi);
    if (error) *error = "the Vorbis encoder refused its settings";
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "tovel soundgen");

  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // Masking the top bit keeps the serial from turning negative as an int: 0x80000001 becomes 1.
  ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

  std::string out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing here closes the header pages, since Vorbis audio has to begin on a fresh page.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);

  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) append_page(out, page);
      }
    }
  };

  const size_t chunk = 4096;
  for (size_t at = 0; at < samples.size(); at += chunk) {
    size_t n = std::min(chunk, samples.size() - at);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    std::memcpy(buffer[0], samples.data() + at, n * sizeof(float));
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);

  // The analysis state refers to vi, so the info is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace soundgen
