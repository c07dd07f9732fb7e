/*
 * Decompresses one Brotli stream with the streaming decoder, feeding the input in pieces of at
 * most 4096 bytes and draining output through a fixed 4096-byte buffer into a growing vector. The
 * loop ends only on a decoder verdict: success with no input left, or nothing on an error, a
 * truncated stream or trailing bytes.
 */
#include "assets/brotli_stream.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>

#include <brotli/decode.h>

namespace orvane::assets {
namespace {

constexpr std::size_t chunk_size = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  // A null decoder instance is treated as an allocation failure and thrown, not reported as
  // damaged input.
  if (!decoder) throw std::bad_alloc();

  std::vector<std::uint8_t> decoded;
  decoded.reserve(compressed.size());
  std::array<std::uint8_t, chunk_size> output{};

  // The stored stream is fed in pieces of at most one chunk, as a buffered reader would hand it
  // over; the decoder keeps whatever state it needs between pieces.
  std::size_t offset = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    // A new piece is handed over only after the decoder has consumed all of the previous one.
    if (available_in == 0 && offset < compressed.size()) {
      next_in = compressed.data() + offset;
      available_in = std::min(chunk_size, compressed.size() - offset);
      offset += available_in;
    }
    std::size_t available_out = output.size();
    std::uint8_t* next_out = output.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, &next_out, nullptr);
    // Output is appended after every call, even one that fails, but any failing return discards
    // the whole vector.
    decoded.insert(decoded.end(), output.data(), next_out);

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0 || offset < compressed.size()) return std::nullopt;  // trailing bytes
        return decoded;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (offset >= compressed.size()) return std::nullopt;  // truncated stream
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace orvane::assets
