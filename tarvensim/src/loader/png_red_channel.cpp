#include "png_red_channel.hpp"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace tarvensim::loader::hfield {

namespace {

// libpng reports failures by longjmp out of its calls: each decoding phase below sets its
// own jump point and holds only trivially destructible locals, so that the jump skips no
// destructor. The reason is kept in the session.
struct Session {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string_view bytes;
  std::size_t at = 0;
  char reason[256] = "";
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* session = static_cast<Session*>(png_get_io_ptr(png));
  if (length > session->bytes.size() - session->at) png_error(png, "the file ends inside the image");
  std::memcpy(out, session->bytes.data() + session->at, length);
  session->at += length;
}

void record_error(png_structp png, png_const_charp message) {
  auto* session = static_cast<Session*>(png_get_error_ptr(png));
  std::snprintf(session->reason, sizeof session->reason, "%s", message);
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// An image is at most 2²⁴ samples a side (the limit of the decoder used before) and its
// samples as 32-bit floats fit 4 GiB.
constexpr png_uint_32 kMaxSide = png_uint_32{1} << 24;
constexpr std::uint64_t kMaxSamples = std::uint64_t{1} << 30;

struct Layout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool interlaced = false;
  bool sixteen_bits = false;
  std::size_t channels = 0;
  std::size_t row_bytes = 0;
};

/// Reads the header and asks for 8- or 16-bit grey or RGB rows without alpha.
bool read_layout(Session& session, Layout& layout) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  png_set_read_fn(session.png, &session, &read_bytes);
  png_set_user_limits(session.png, kMaxSide, kMaxSide);
  // Checksums (of the chunks and of the compressed stream) are not checked, as the decoder
  // used before did not check them.
  png_set_crc_action(session.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(session.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(session.png, session.info);
  const int colour = png_get_color_type(session.png, session.info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(session.png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(session.png, session.info) < 8)
    png_set_expand_gray_1_2_4_to_8(session.png);
  png_set_strip_alpha(session.png);
  png_read_update_info(session.png, session.info);
  layout.width = png_get_image_width(session.png, session.info);
  layout.height = png_get_image_height(session.png, session.info);
  layout.interlaced = png_get_interlace_type(session.png, session.info) != PNG_INTERLACE_NONE;
  layout.sixteen_bits = png_get_bit_depth(session.png, session.info) == 16;
  layout.channels = png_get_channels(session.png, session.info);
  layout.row_bytes = png_get_rowbytes(session.png, session.info);
  return true;
}

/// Reads every row (of every pass of an interlaced image) into `out`'s samples through `row`.
bool read_rows(Session& session, const Layout& layout, png_bytep row, float* out) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  const std::size_t step = layout.channels * (layout.sixteen_bits ? 2 : 1);
  const int passes = layout.interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const png_uint_32 rows = layout.interlaced ? PNG_PASS_ROWS(layout.height, pass) : layout.height;
    const png_uint_32 cols = layout.interlaced ? PNG_PASS_COLS(layout.width, pass) : layout.width;
    if (rows == 0 || cols == 0) continue;  // the decoder skips empty passes
    for (png_uint_32 r = 0; r < rows; ++r) {
      png_read_row(session.png, row, nullptr);
      const png_uint_32 y = layout.interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r;
      float* line = out + std::size_t{layout.height - 1 - y} * layout.width;
      for (png_uint_32 c = 0; c < cols; ++c) {
        const png_bytep red = row + std::size_t{c} * step;
        const unsigned value = layout.sixteen_bits ? (unsigned{red[0]} << 8 | red[1]) : unsigned{red[0]} * 257u;
        const png_uint_32 x = layout.interlaced ? PNG_COL_FROM_PASS_COL(c, pass) : c;
        line[x] = static_cast<float>(value) / 65535.0f;
      }
    }
  }
  return true;
}

}  // namespace

std::expected<RedChannel, std::string> decode_png_red_channel(std::string_view bytes) {
  Session session;
  session.bytes = bytes;
  session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, &record_error, &ignore_warning);
  if (session.png != nullptr) session.info = png_create_info_struct(session.png);
  struct Release {
    Session& session;
    ~Release() { png_destroy_read_struct(&session.png, session.info != nullptr ? &session.info : nullptr, nullptr); }
  } release{session};
  if (session.info == nullptr) return std::unexpected(std::string("out of memory"));

  Layout layout;
  if (!read_layout(session, layout)) return std::unexpected(std::string(session.reason));
  const std::uint64_t count = std::uint64_t{layout.width} * layout.height;
  if (count == 0 || count > kMaxSamples) return std::unexpected(std::string("the image is too large"));
  RedChannel channel{std::vector<float>(count), layout.height, layout.width};
  std::vector<png_byte> row(layout.row_bytes);
  if (!read_rows(session, layout, row.data(), channel.samples.data())) return std::unexpected(std::string(session.reason));
  return channel;
}

}  // namespace tarvensim::loader::hfield
