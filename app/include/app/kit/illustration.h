#pragma once
// Chart and collection pictures that load in the background the first time they are
// drawn and fade in once they are there, and the thumbnail cache of local charts.
//
//   Illustration ill = Illustration::load("custom/abc", default_illustration(), false);
//   ...each frame: ill.notify() when drawn, ill.settle(t) in update, draw ill.texture at
//   ill.alpha(t).
//
// Textures are made on the window thread, in settle; the loading routines run on the
// runtime and hand over decoded images only.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <asio/awaitable.hpp>

#include "service/client/model/object.h"
#include "service/data/collection.h"
#include "service/paths.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "engine/task.h"
#include "framework/image.h"
#include "support/error.h"

namespace tarvo::page {

// The shared 1 × 1 opaque black placeholder (ui::placeholder_texture): one texture
// for the process, made on the window thread at start-up.
engine::SharedTexture default_illustration();

// A one-permit signal: the first notify lets the one waiter go (or the next one that
// arrives); later notifies change nothing. Cancelling lets a waiter go with false.
class WakeSignal {
 public:
  void notify();
  void cancel();
  // True when notified, false when cancelled.
  asio::awaitable<bool> wait();
  bool notified() const;

 private:
  mutable std::mutex mutex_;
  bool permit_ = false;
  bool cancelled_ = false;
  std::move_only_function<void(bool)> waiter_;
};

// The decoded result of a loading routine: the picture to draw, the full-size one when
// asked for, and a blurred copy where the routine makes one (the collections cards).
struct IllustrationImages {
  framework::Image primary;
  std::optional<framework::Image> full;
  std::optional<framework::Image> blurred;
};
using IllustrationResult = support::Result<IllustrationImages>;

// What the local-chart routine reads through: the chart sources and the data root.
struct LocalChartEnv {
  using ChartOpener =
      std::function<support::Result<std::unique_ptr<engine::fs::FileSystem>>(std::string_view)>;
  ChartOpener open_chart;          // scene::chart_fs over `root` when empty
  const DataRoot* root = nullptr;  // the process's when null
};

// The remote picture fetch (RemoteFile::load_thumbnail or load_image when empty).
using RemoteImageLoader =
    std::function<asio::awaitable<support::Result<framework::Image>>(client::RemoteFile)>;

// The thumbnail cache file of `key` (a chart's local path): the image cache folder, "/",
// and the key with every "/" turned into "_". A key that would name the folder itself or
// its parent, or that holds a NUL byte, is "invalid image cache key".
support::Result<std::string> image_cache_path(std::string_view key, const DataRoot& root = data_root());

// The thumbnail's size for a picture of w × h: 200 high and ceil(w / h × 200) wide, the
// width at most 2048 (wider pictures are cropped to their centre first).
inline constexpr std::uint32_t kThumbnailHeight = 200;
inline constexpr std::uint32_t kThumbnailMaxWidth = 2048;
std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t w, std::uint32_t h);
// Area-averaging down-scale (or up-scale by nearest sampling where the picture is smaller)
// of the centre crop to thumbnail_size.
framework::Image make_thumbnail(const framework::Image& image);

// The local-chart routine after its wake-up: the cached thumbnail when there is one that
// decodes, else a new one made from the illustration and written to the cache. A cached
// file that no longer decodes is logged, removed and made again, once.
asio::awaitable<IllustrationResult> load_local_chart_images(std::string local_path, bool full,
                                                            LocalChartEnv env);

class Illustration {
 public:
  // Removes the routine's last chance to start when the last copy goes, so a parked
  // routine ends instead of waiting for ever.
  struct Wake {
    std::shared_ptr<WakeSignal> signal = std::make_shared<WakeSignal>();
    ~Wake() { signal->cancel(); }
  };
  struct Textures {
    engine::SharedTexture texture, full, blurred;
  };
  struct Published {
    std::mutex mutex;
    std::optional<Textures> textures;
  };
  using LoadTask = engine::Task<IllustrationResult>;

  engine::SharedTexture texture;
  engine::SharedTexture full_texture;
  // The blurred copy when the routine made one, else the same as full_texture.
  engine::SharedTexture blurred_texture;
  std::shared_ptr<Wake> wake;
  std::shared_ptr<Published> published;
  std::shared_ptr<LoadTask> task;
  float loaded_at = std::numeric_limits<float>::quiet_NaN();

  // A picture of the service: its thumbnail, or the whole picture.
  static Illustration from_url(client::RemoteFile file, RemoteImageLoader loader = {});
  static Illustration from_url_full(client::RemoteFile file, RemoteImageLoader loader = {});
  // A local chart's picture through the thumbnail cache; with `full` also the whole one.
  static Illustration load(std::string local_path, engine::SharedTexture placeholder, bool full,
                           LocalChartEnv env = {});
  static Illustration from_texture(engine::SharedTexture texture);

  void notify() const;
  // Takes the routine's result (or the one another copy published) on the window thread.
  void settle(float t);
  float alpha(float t) const;
  bool loaded() const { return !std::isnan(loaded_at); }

 private:
  static Illustration waiting(engine::SharedTexture placeholder);
};

// The cover of a favourites collection. `chart_folder` finds a chart reference's folder
// below the charts folder (library::resolve_chart_folder when empty).
using ChartFolderResolver = std::function<support::Result<std::optional<std::string>>(const data::ChartRef&)>;
Illustration collection_cover_illustration(const data::LocalCollection& collection,
                                           const ChartFolderResolver& chart_folder = {},
                                           RemoteImageLoader loader = {}, LocalChartEnv env = {});

}  // namespace tarvo::page
