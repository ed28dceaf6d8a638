#include "app/kit/illustration.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include "app/page/library/chart_refs.h"
#include "app/charts/import.h"
#include "engine/atomic_file.h"
#include "chart/info.h"
#include "log/log.h"
#include "ui/buttons.h"
#include "ui/display.h"
#include "support/runtime.h"

namespace tarvo::page {

using framework::Image;
using support::Result;

namespace {
constexpr std::string_view kTarget = "tarvo::page";
}  // namespace

engine::SharedTexture default_illustration() { return ui::placeholder_texture(); }

// ---- Wake signal -------------------------------------------------------------------------

void WakeSignal::notify() {
  std::move_only_function<void(bool)> waiter;
  {
    std::lock_guard lock(mutex_);
    if (permit_ || cancelled_) return;
    permit_ = true;
    waiter = std::move(waiter_);
  }
  if (waiter) waiter(true);
}

void WakeSignal::cancel() {
  std::move_only_function<void(bool)> waiter;
  {
    std::lock_guard lock(mutex_);
    if (permit_ || cancelled_) return;
    cancelled_ = true;
    waiter = std::move(waiter_);
  }
  if (waiter) waiter(false);
}

bool WakeSignal::notified() const {
  std::lock_guard lock(mutex_);
  return permit_;
}

asio::awaitable<bool> WakeSignal::wait() {
  // No co_return inside a guarded block: g++ 12 can leave the routine with the lock held.
  bool permit = false, cancelled = false;
  {
    std::lock_guard lock(mutex_);
    permit = permit_;
    cancelled = cancelled_;
  }
  if (permit) co_return true;
  if (cancelled) co_return false;
  const bool go = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(
      [this](auto handler) {
        auto ex = asio::get_associated_executor(handler);
        auto resume = [handler = std::move(handler), ex](bool value) mutable {
          asio::post(ex, [handler = std::move(handler), value]() mutable { std::move(handler)(value); });
        };
        std::unique_lock lock(mutex_);
        if (permit_ || cancelled_) {
          const bool value = permit_;
          lock.unlock();
          resume(value);
          return;
        }
        waiter_ = std::move(resume);
      },
      asio::use_awaitable);
  co_return go;
}

// ---- Cache paths and thumbnails ----------------------------------------------------------

Result<std::string> image_cache_path(std::string_view key, const DataRoot& root) {
  std::string name(key);
  std::replace(name.begin(), name.end(), '/', '_');
  // Such a name would be the cache folder itself or its parent, and a NUL would cut the
  // path short of what the caller asked for.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
    return support::fail("invalid image cache key", support::ErrorKind::InvalidInput);
  auto folder = TRY(root.image_cache_dir());
  return folder + "/" + name;
}

std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t w, std::uint32_t h) {
  const float ratio = static_cast<float>(w) / static_cast<float>(h);
  const float width = std::ceil(ratio * static_cast<float>(kThumbnailHeight));
  std::uint32_t out = 0;
  if (width >= 4294967295.0f)
    out = 4294967295u;
  else if (width > 0)
    out = static_cast<std::uint32_t>(width);
  return {std::min(out, kThumbnailMaxWidth), kThumbnailHeight};
}

namespace {

// The source span [begin, end) of each output sample and the weights of the source
// samples it covers, for an area-averaging resample of n source samples to m.
struct Taps {
  std::vector<std::uint32_t> first;   // first source sample of output i
  std::vector<std::uint32_t> offset;  // into weights, per output (size m + 1)
  std::vector<float> weights;
};

Taps make_taps(std::uint32_t n, std::uint32_t m) {
  Taps taps;
  taps.first.resize(m);
  taps.offset.resize(m + 1);
  const double scale = static_cast<double>(n) / m;
  for (std::uint32_t i = 0; i < m; ++i) {
    double a = i * scale, b = (i + 1) * scale;
    taps.offset[i] = static_cast<std::uint32_t>(taps.weights.size());
    auto s = static_cast<std::uint32_t>(a);
    s = std::min(s, n - 1);
    taps.first[i] = s;
    double total = 0;
    const std::size_t begin = taps.weights.size();
    for (std::uint32_t k = s; k < n && k < b; ++k) {
      const double w = std::min<double>(k + 1, b) - std::max<double>(k, a);
      taps.weights.push_back(static_cast<float>(w));
      total += w;
    }
    if (taps.weights.size() == begin) {
      taps.weights.push_back(1);
      total = 1;
    }
    for (std::size_t k = begin; k < taps.weights.size(); ++k) taps.weights[k] /= static_cast<float>(total);
  }
  taps.offset[m] = static_cast<std::uint32_t>(taps.weights.size());
  return taps;
}

// Sixteen bytes of a row and the same as floats; the four channels of one pixel.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Float16 = float __attribute__((vector_size(64)));
using Float4 = float __attribute__((vector_size(16)));
// The sixteen bytes as floats. The compiler converts a byte vector one lane at a time, so
// the bytes are spread into 32-bit lanes with the unpack steps first.
void widen(Bytes16 v, Float16& out) {
#if defined(__SSE2__)
  const __m128i bytes = reinterpret_cast<__m128i>(v), zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
  const __m128 f[4] = {
      _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)),
      _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))};
  std::memcpy(&out, f, sizeof out);
#else
  out = __builtin_convertvector(v, Float16);
#endif
}

}  // namespace

Image make_thumbnail(const Image& image) {
  const std::uint32_t sw = image.width, sh = image.height;
  if (sw == 0 || sh == 0) return Image::empty();
  const auto [dw, dh] = thumbnail_size(sw, sh);
  // A picture wider than the cap allows is cut to its centre at the cap's proportions
  // (cards draw it centre-cropped anyway), so no buffer grows with the picture's width.
  std::uint32_t cx = 0, cw = sw;
  const float natural = std::ceil(static_cast<float>(sw) / static_cast<float>(sh) * kThumbnailHeight);
  if (natural > static_cast<float>(kThumbnailMaxWidth)) {
    cw = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::llround(
                                       static_cast<double>(sh) * kThumbnailMaxWidth / kThumbnailHeight)),
                                   1, sw);
    cx = (sw - cw) / 2;
  }
  const Taps rows = make_taps(sh, dh);
  const Taps cols = make_taps(cw, dw);
  // One output row at a time: its source rows summed into one float row (sixteen samples
  // per step, so the loop stays on vector registers), then that row narrowed. Nothing
  // grows with the picture's height.
  const std::size_t samples = std::size_t{cw} * 4;
  const std::size_t blocks = samples / 16;
  std::vector<Float16> wide(blocks + 1);
  float* acc = reinterpret_cast<float*>(wide.data());
  Image thumb;
  thumb.width = static_cast<std::uint16_t>(dw);
  thumb.height = static_cast<std::uint16_t>(dh);
  thumb.bytes.resize(std::size_t{dw} * dh * 4);
  for (std::uint32_t y = 0; y < dh; ++y) {
    std::fill(wide.begin(), wide.end(), Float16{});
    for (std::uint32_t k = rows.offset[y]; k < rows.offset[y + 1]; ++k) {
      const float w = rows.weights[k];
      const std::uint32_t sy = rows.first[y] + (k - rows.offset[y]);
      const std::uint8_t* in = &image.bytes[(std::size_t{sy} * sw + cx) * 4];
      for (std::size_t b = 0; b < blocks; ++b) {
        Bytes16 v;
        std::memcpy(&v, in + b * 16, 16);
        Float16 f;
        widen(v, f);
        wide[b] += w * f;
      }
      for (std::size_t i = blocks * 16; i < samples; ++i) acc[i] += w * static_cast<float>(in[i]);
    }
    std::uint8_t* out = &thumb.bytes[std::size_t{y} * dw * 4];
    for (std::uint32_t x = 0; x < dw; ++x) {
      Float4 sum = {0, 0, 0, 0};
      const float* px = acc + std::size_t{cols.first[x]} * 4;
      for (std::uint32_t k = cols.offset[x]; k < cols.offset[x + 1]; ++k, px += 4) {
        Float4 p;
        std::memcpy(&p, px, sizeof p);
        sum += cols.weights[k] * p;
      }
      for (int c = 0; c < 4; ++c)
        out[x * 4 + c] = static_cast<std::uint8_t>(std::clamp(sum[c] + 0.5f, 0.0f, 255.0f));
    }
  }
  return thumb;
}

// ---- The local-chart routine -------------------------------------------------------------

namespace {

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return support::failf("cannot open {}: {}", path, std::strerror(errno));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return support::failf("cannot read {}", path);
  return bytes;
}

asio::awaitable<Result<Image>> read_illustration(engine::fs::FileSystem& fs, std::string name) {
  auto bytes = co_await fs.load_file(std::move(name));
  const auto& data = CO_TRY(bytes);
  co_return Image::from_file_with_format(data, std::nullopt);
}

}  // namespace

asio::awaitable<IllustrationResult> load_local_chart_images(std::string local_path, bool full,
                                                            LocalChartEnv env) {
  const DataRoot& root = env.root ? *env.root : data_root();
  auto opened = env.open_chart ? env.open_chart(local_path) : scene::chart_fs(local_path, root);
  auto fs = CO_TRY(std::move(opened));
  auto info_result = co_await chart::load_info(*fs);
  auto info = CO_TRY(std::move(info_result));
  auto cache_path = CO_TRY(image_cache_path(local_path, root));

  std::error_code ec;
  if (std::filesystem::exists(cache_path, ec)) {
    auto read = [cache_path] { return read_whole_file(cache_path); };
    auto bytes = co_await support::run_blocking(std::move(read));
    auto cached = CO_TRY(support::with_context(std::move(bytes), "Failed to read image"));
    auto decoded = Image::from_file_with_format(cached, std::nullopt);
    if (decoded) {
      std::optional<Image> second;
      if (full) {
        auto picture = co_await read_illustration(*fs, info.illustration);
        second = CO_TRY(std::move(picture));
      }
      co_return IllustrationImages{std::move(*decoded), std::move(second), std::nullopt};
    }
    // A broken cache file would fail this chart for ever: it is made again, this once.
    QUIL_WARN(kTarget, {tarvo_log::field("err", decoded.error())},
              "cached thumbnail {} does not decode; making it again", cache_path);
    std::filesystem::remove(cache_path, ec);
  }

  auto picture_result = co_await read_illustration(*fs, info.illustration);
  auto picture = CO_TRY(std::move(picture_result));
  Image thumb = make_thumbnail(picture);
  auto saved = [&]() -> Result<void> {
    auto jpeg = TRY(framework::encode_jpeg(thumb, 75));
    const std::filesystem::path target(cache_path);
    // A temporary file beside it, renamed over: a card and the song scene may write the
    // same thumbnail at once.
    return engine::write_file_atomic(
        target.parent_path(), target.filename().string(),
        std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
  }();
  CO_TRY(support::with_context(std::move(saved), "Failed to save image"));
  std::optional<Image> second;
  if (full) second = std::move(picture);
  co_return IllustrationImages{std::move(thumb), std::move(second), std::nullopt};
}

// ---- Illustration ------------------------------------------------------------------------

namespace {

// The routines are coroutine lambdas handed to the task, which keeps them (and so their
// captures) alive until they end: g++ 12 can free a coroutine's by-value arguments twice.
std::shared_ptr<Illustration::LoadTask> remote_task(std::shared_ptr<WakeSignal> wake, client::RemoteFile file,
                                                    RemoteImageLoader loader, bool whole) {
  return std::make_shared<Illustration::LoadTask>([wake = std::move(wake), file = std::move(file),
                                                   loader = std::move(loader),
                                                   whole]() -> asio::awaitable<IllustrationResult> {
    const bool go = co_await wake->wait();
    if (!go) co_return support::fail("illustration dropped before it was drawn");
    Result<Image> image = support::fail("no picture");
    if (loader)
      image = co_await loader(file);
    else if (whole)
      image = co_await file.load_image();
    else
      image = co_await file.load_thumbnail();
    auto picture = CO_TRY(std::move(image));
    co_return IllustrationImages{std::move(picture), std::nullopt, std::nullopt};
  });
}

std::shared_ptr<Illustration::LoadTask> local_task(std::shared_ptr<WakeSignal> wake, std::string local_path,
                                                   bool full, LocalChartEnv env) {
  return std::make_shared<Illustration::LoadTask>(
      [wake = std::move(wake), local_path = std::move(local_path), full,
       env = std::move(env)]() -> asio::awaitable<IllustrationResult> {
        const bool go = co_await wake->wait();
        if (!go) co_return support::fail("illustration dropped before it was drawn");
        auto images = co_await load_local_chart_images(local_path, full, env);
        co_return images;
      });
}

}  // namespace

Illustration Illustration::waiting(engine::SharedTexture placeholder) {
  Illustration out;
  out.texture = placeholder;
  out.full_texture = placeholder;
  out.blurred_texture = std::move(placeholder);
  out.wake = std::make_shared<Wake>();
  out.published = std::make_shared<Published>();
  return out;
}

Illustration Illustration::from_url(client::RemoteFile file, RemoteImageLoader loader) {
  Illustration out = waiting(default_illustration());
  out.task = remote_task(out.wake->signal, std::move(file), std::move(loader), false);
  return out;
}

Illustration Illustration::from_url_full(client::RemoteFile file, RemoteImageLoader loader) {
  Illustration out = waiting(default_illustration());
  out.task = remote_task(out.wake->signal, std::move(file), std::move(loader), true);
  return out;
}

Illustration Illustration::load(std::string local_path, engine::SharedTexture placeholder, bool full,
                                LocalChartEnv env) {
  Illustration out = waiting(std::move(placeholder));
  out.task = local_task(out.wake->signal, std::move(local_path), full, std::move(env));
  return out;
}

Illustration Illustration::from_texture(engine::SharedTexture texture) { return waiting(std::move(texture)); }

void Illustration::notify() const {
  if (wake) wake->signal->notify();
}

void Illustration::settle(float t) {
  if (!task) {
    if (std::isnan(loaded_at)) loaded_at = t;
    return;
  }
  auto result = task->take();
  if (!result) {
    std::lock_guard lock(published->mutex);
    if (published->textures) {
      texture = published->textures->texture;
      full_texture = published->textures->full;
      blurred_texture = published->textures->blurred;
      loaded_at = t;
      task.reset();
    }
    return;
  }
  if (!*result) {
    QUIL_WARN(kTarget, {tarvo_log::field("err", result->error())}, "failed to load illustration");
  } else {
    texture = engine::SharedTexture::from_image((*result)->primary);
    full_texture = (*result)->full ? engine::SharedTexture::from_image(*(*result)->full) : texture;
    blurred_texture =
        (*result)->blurred ? engine::SharedTexture::from_image(*(*result)->blurred) : full_texture;
  }
  {
    std::lock_guard lock(published->mutex);
    published->textures.emplace(Textures{texture, full_texture, blurred_texture});
  }
  task.reset();
  loaded_at = t;
}

float Illustration::alpha(float t) const {
  if (std::isnan(loaded_at)) return 0;
  if (ui::REDUCED_MOTION) return 1;
  return std::min((t - loaded_at) / 0.4f, 1.0f);
}

// ---- Collection covers -------------------------------------------------------------------

Illustration collection_cover_illustration(const data::LocalCollection& collection,
                                           const ChartFolderResolver& chart_folder, RemoteImageLoader loader,
                                           LocalChartEnv env) {
  if (const auto* url = std::get_if<data::CoverUrl>(&collection.cover))
    return Illustration::from_url(client::RemoteFile{url->url}, std::move(loader));
  if (const auto* chart = std::get_if<data::CoverChart>(&collection.cover))
    return Illustration::load(chart->local_path, default_illustration(), false, std::move(env));
  if (!collection.charts.empty()) {
    const data::ChartRef& first = collection.charts.front();
    auto folder = chart_folder ? chart_folder(first) : library::resolve_chart_folder(first);
    if (folder && *folder) return Illustration::load(**folder, default_illustration(), false, std::move(env));
    if (first.info)
      return Illustration::from_url(client::RemoteFile{first.info->illustration}, std::move(loader));
  }
  return Illustration::from_texture(default_illustration());
}

}  // namespace tarvo::page
