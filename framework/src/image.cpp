/*
 * Holds the operations on pictures kept as four bytes (RGBA) per pixel: decoding from memory,
 * filling, cropping, overwriting and encoding. Decoding picks a format, by the caller's word or
 * the leading bytes, and hands the data to that format's decoder together with the caller's size
 * check; the result is moved into an Image. Row order matters on the way out: export_png takes the
 * first stored row as the bottom of the picture, while encode_jpeg passes the rows on as they are
 * stored.
 */
#include "framework/image.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/panic.h"
#include "image/decoders.h"
#include "image/encoders.h"

namespace framework {

using support::ErrorKind;

namespace detail {

// The sides are tested before the product, so the multiplication is reached only with both within
// MAX_IMAGE_SIDE and cannot wrap.
support::Result<void> check_image_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return support::failf("image has an empty size ({}x{})", width, height);
  if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE || width * height > MAX_IMAGE_PIXELS)
    return std::unexpected(support::Error(
        fmt::format("image of {}x{} pixels is larger than allowed", width, height), ErrorKind::TooLarge));
  return {};
}

// The caller's check runs after the fixed limits, so it sees only non-empty sizes within them; an
// empty admit adds no limit.
support::Result<void> check_image_size(std::uint64_t width, std::uint64_t height,
                                       const ImageSizeCheck& admit) {
  TRY(check_image_size(width, height));
  if (admit) TRY(admit(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)));
  return {};
}

}  // namespace detail

// TGA is not recognised here, so a caller has to name that format itself.
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> d) {
  auto starts = [&](std::string_view sig, std::size_t at = 0) {
    // The length is compared first, so data shorter than a signature is a mismatch and is not read
    // past its end.
    return d.size() >= at + sig.size() && std::memcmp(d.data() + at, sig.data(), sig.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (starts("\xff\xd8\xff")) return ImageFormat::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::Gif;
  // RIFF is a container for other media too; the type at byte 8 tells WebP apart, which takes at
  // least 12 bytes of data.
  if (starts("RIFF") && starts("WEBP", 8)) return ImageFormat::WebP;
  if (starts("BM")) return ImageFormat::Bmp;
  return std::nullopt;
}

support::Result<Image> Image::from_file_with_format(std::span<const std::uint8_t> data,
                                                    std::optional<ImageFormat> format,
                                                    const ImageSizeCheck& admit) {
  // A format given by the caller wins, even if the leading bytes say otherwise.
  if (!format) format = sniff_image_format(data);
  if (!format)
    return std::unexpected(
        support::Error("the image format could not be determined", ErrorKind::Unsupported));
  support::Result<detail::Decoded> decoded = [&] {
    switch (*format) {
      case ImageFormat::Png:
        return detail::decode_png(data, admit);
      case ImageFormat::Jpeg:
        return detail::decode_jpeg(data, admit);
      case ImageFormat::Gif:
        return detail::decode_gif(data, admit);
      case ImageFormat::WebP:
        return detail::decode_webp(data, admit);
      case ImageFormat::Bmp:
        return detail::decode_bmp(data, admit);
      case ImageFormat::Tga:
        return detail::decode_tga(data, admit);
    }
    // Reached only when the value is none of the enumerators above.
    return support::Result<detail::Decoded>(support::fail("unknown image format"));
  }();
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  Image img;
  // Narrowing to 16 bits relies on the decoder having refused sides above MAX_IMAGE_SIDE.
  img.width = static_cast<std::uint16_t>(decoded->width);
  img.height = static_cast<std::uint16_t>(decoded->height);
  img.bytes = std::move(decoded->rgba);
  return img;
}

Image Image::gen_image_color(std::uint16_t width, std::uint16_t height, Color color) {
  Image img;
  img.width = width;
  img.height = height;
  ColorBytes c = to_bytes(color);
  // Widened before multiplying: 65535 x 65535 would overflow int, to which both sides are
  // promoted.
  std::size_t n = std::size_t{width} * height;
  img.bytes.resize(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    img.bytes[i * 4 + 0] = c.r;
    img.bytes[i * 4 + 1] = c.g;
    img.bytes[i * 4 + 2] = c.b;
    img.bytes[i * 4 + 3] = c.a;
  }
  return img;
}

// Copies a rectangle into a new image. Fractions are dropped and negative values or NaN become 0,
// so (1.9, -3, 2.5, 2) copies 2x2 pixels from (1, 0); a negative origin moves to the edge without
// shrinking the size. A rectangle reaching outside the image panics.
Image Image::sub_image(Rect rect) const {
  auto trunc = [](float v) -> std::size_t { return v > 0 ? static_cast<std::size_t>(v) : 0; };
  std::size_t w = trunc(rect.w), h = trunc(rect.h), x0 = trunc(rect.x), y0 = trunc(rect.y);
  if (x0 + w > width || y0 + h > height)
    PANIC("sub_image rectangle ({}, {}, {}, {}) lies outside the {}x{} image", x0, y0, w, h, width, height);
  Image out;
  out.width = static_cast<std::uint16_t>(w);
  out.height = static_cast<std::uint16_t>(h);
  out.bytes.resize(w * h * 4);
  // Source rows are a full image width apart, copied rows only w: in an image 4 pixels wide with
  // x0 = 1 and y0 = 0, row 1 starts at byte (1 * 4 + 1) * 4 = 20.
  for (std::size_t r = 0; r < h; ++r)
    std::memcpy(out.bytes.data() + r * w * 4, bytes.data() + ((y0 + r) * width + x0) * 4, w * 4);
  return out;
}

// Overwrites the pixels in place, in stored row order; the size stays, so the number of colours
// has to match it exactly.
void Image::update(std::span<const Color> colors) {
  support::check(std::size_t{width} * height == colors.size(),
                 "assertion failed: self.width as usize * self.height as usize == colors.len()");
  for (std::size_t i = 0; i < colors.size(); ++i) {
    ColorBytes c = to_bytes(colors[i]);
    bytes[i * 4 + 0] = c.r;
    bytes[i * 4 + 1] = c.g;
    bytes[i * 4 + 2] = c.b;
    bytes[i * 4 + 3] = c.a;
  }
}

namespace {

support::Result<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> data) {
  // Whatever stopped it, a picture that was not written is an Io error: its one caller
  // shows the text, and the kind tells a refused format (Unsupported) apart.
  const auto failed = [&](support::Error e) {
    return std::unexpected(std::move(e).context("cannot write " + path).set_kind(ErrorKind::Io));
  };
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return failed(platform::os_error("", errno));
  if (auto written = platform::write_all(fd.get(), {reinterpret_cast<const char*>(data.data()), data.size()});
      !written)
    return failed(std::move(written).error());
  // Closed explicitly because some file systems report a failed write only at this point, and a
  // destructor could not pass that on.
  if (auto closed = fd.close(); !closed) return failed(std::move(closed).error());
  return {};
}

}  // namespace

support::Result<void> Image::export_png(const std::string& path) const {
  // The file format follows the extension of the file's name, as picture tools expect.
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // The cast matters: tolower is undefined for negative values, which bytes of a non-ASCII name
  // can have where char is signed.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool png = ext == "png", jpeg = ext == "jpg" || ext == "jpeg", webp = ext == "webp";
  if (!png && !jpeg && !webp)
    return std::unexpected(support::Error(
        fmt::format("cannot write {}: pictures can be written as .png, .jpg, .jpeg or .webp, not as \"{}\"",
                    path, ext),
        ErrorKind::Unsupported));
  // The writers below read width * height * 4 bytes without looking at the vector's size, so a
  // mismatch has to stop here.
  if (bytes.size() != std::size_t{width} * height * 4 || width == 0 || height == 0)
    return support::failf("cannot write {}: the image has no pixels", path);
  if (png) {
    png_image image;
    // libpng's simplified API requires a zeroed structure with the version set before its first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // A negative stride writes the rows bottom-up.
    png_int_32 stride = -static_cast<png_int_32>(width) * 4;
    // The pointer stays at the start of the buffer; for a negative stride libpng moves to the last
    // row itself.
    if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), stride, nullptr)) {
      std::string msg = image.message;
      png_image_free(&image);
      return std::unexpected(support::Error(fmt::format("cannot write {}: {}", path, msg), ErrorKind::Io));
    }
    return {};
  }
  // The other encoders take the rows in stored order: bottom row first.
  std::vector<std::uint8_t> flipped(bytes.size());
  const std::size_t row = std::size_t{width} * 4;
  // With a height of 3, output row 0 comes from stored row 2, row 1 from row 1 and row 2 from row
  // 0.
  for (std::size_t y = 0; y < height; ++y)
    std::memcpy(flipped.data() + y * row, bytes.data() + (height - 1 - y) * row, row);
  auto encoded =
      jpeg ? detail::encode_jpeg(flipped, width, height) : detail::encode_webp(flipped, width, height);
  if (!encoded)
    return std::unexpected(std::move(encoded.error()).context(fmt::format("cannot write {}", path)));
  return write_whole_file(path, *encoded);
}

support::Result<std::vector<std::uint8_t>> encode_jpeg(const Image& image, int quality) {
  if (image.bytes.size() != std::size_t{image.width} * image.height * 4)
    return support::fail("cannot encode JPEG: the picture's size does not match its bytes");
  return detail::encode_jpeg(image.bytes, image.width, image.height, quality);
}

}  // namespace framework
