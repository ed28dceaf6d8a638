/*
 * Shows the loading screen of a play while the scene that follows it is being built. create()
 * readies the illustration, its blurred copy and a main colour, picks a tip and calls the factory
 * for a task that update() polls once a frame. The outcome waits in next_, and finish_time_ sets
 * when render() begins the exit and when next_scene() lets the outcome go. Decoding, colour
 * picking and blurring are plain CPU work kept off the window thread, while textures are made on
 * it. The fallback illustration is shared between callers and sits behind a mutex.
 */
#include "play/scene/loading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>

#include "log/log.h"
#include "play/scene/ending.h"
#include "ui/buttons.h"
#include "ui/display.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "framework/camera.h"
#include "support/parallel.h"
#include "support/runtime.h"

namespace play::scene {

namespace {

constexpr const char* kTarget = "quil::scene::loading";
// Threads the illustration's blur is shared out on, the blocking pool's one among them.
constexpr std::size_t kBlurWorkers = 4;

// One tip a line. The colon after "Tip" is the full-width one.
constexpr std::string_view kTips =
    "Tip：欢迎来到 Tarvo！\n"
    "Tip：咕咕咕咕鸽鸽鸽嗝！\n"
    "Tip：当你在看 tip 时，tip 也在看你\n"
    "Tip：这里没有 tip！\n"
    "了来过倒被 pit 条这：piT\n"
    "Tip：急召美工、策划、防脱液\n"
    "Tip：Tarvo！！！！！！！！1\n"
    "Tip：你说得对，但是《Tarvo》是 Kelvaran……\n"
    "Tip：什么，这不是 Velkoni，这是 Tarvo\n"
    "Tip：冷知识：在歌曲界面可以选择分段练习\n"
    "Tip：冷知识：现在很冷\n"
    "Tip：你猜这条 tip 要刷多少遍才能看见 Σ(*ﾟдﾟﾉ)ﾉ\n"
    "Tip：你的手是为了你的一生服务的，而不是 Tarvo\n"
    "Tip：Tarvo 被玩坏了！但绝对不是 Tarvo 的错，绝对不是！\n"
    "Tip：未经谱师授权上传谱面可能导致封号\n"
    "Tip：Tip：Tip：Tip：Tip：\n"
    "Tip：TODO\n"
    "Tip：冷知识：由于项目语言冷门，Tarvo 开发者寥寥无几\n"
    "Tip：如果出现错误，先确认是最新版本，再提交反馈\n"
    "Tip：有一个人前来打歌\n"
    "Tip：你线蓝了\n"
    "Tip：前面忘了，中间忘了，后面忘了\n"
    "Tip：欢迎加入 Tarvo 开发！详情见关于~\n"
    "Tip：你无法证明你不是地球 online 的一条 tip\n"
    "Tip：恭喜奥托普雷先生拿下世界首杀！！！\n"
    "Tip：嚯哟，崩溃啦！显示“Tarvo”时出了问题，可能是“Tarvo”不存在\n"
    "Tip：我为什么在 tip 里面？！放我出去！！放我… 唔唔……！……\n"
    "Tip：快把浴霸关上！！\n"
    "Tip：睡不着了怎么办？数 Tarvo 有多少个 bug 啊\n"
    "Tip：不开引导式，亲人两行泪\n"
    "Tip：冷知识：加载条转得越快，谱面并不会加载得越快\n"
    "Tip：手机放平，心态放平\n"
    "Tip：这条 tip 正在加载中……\n"
    "Tip：据说连续看到三次同一条 tip 的人会全连\n"
    "Tip：别看了，谱面快加载好了\n"
    "Tip：多喝热水，少打 Bad";

// Built on first use, whatever the order in which other globals start up.
std::mutex& default_mutex() {
  static std::mutex m;
  return m;
}
// Read and written only with default_mutex() held; empty until a default is set or first asked
// for.
std::optional<engine::SharedTexture>& default_slot() {
  static std::optional<engine::SharedTexture> slot;
  return slot;
}

// Box sizes whose three passes approximate a Gaussian of deviation `sigma`.
std::array<std::size_t, 3> gauss_boxes(double sigma) {
  // The boxes are wl or wl + 2 wide, both odd so that each is centred on its pixel, and m of the
  // three take the narrower width. For sigma 50, ideal is about 100.005, floored to 100 and
  // lowered to 99; m_ideal is 600 / 400 = 1.5, rounded to 2, which gives 99, 99 and 101.
  constexpr int n = 3;
  const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double m_ideal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
  const int m = static_cast<int>(std::lround(m_ideal));
  std::array<std::size_t, 3> out{};
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::size_t>(i < m ? wl : wu);
  return out;
}

std::size_t clamp_index(std::ptrdiff_t i, std::size_t len) {
  // The sign is tested before the cast, which would turn -1 into a huge index and pick the last
  // row, not the first. len must not be zero; blur_rgb returns early for an empty picture.
  if (i < 0) return 0;
  if (static_cast<std::size_t>(i) >= len) return len - 1;
  return static_cast<std::size_t>(i);
}

// Division by the box size through a multiply: exact for the sums a box of bytes makes.
struct Divider {
  // Adding half rounds to nearest, and the + 1 makes up for the truncated reciprocal. With d = 3,
  // half is 1 and inv is 1431655766: a sum of 5 gives 6 * inv, just over 2 * 2^32, so 2. Without
  // the + 1 it would fall just short and give 1.
  explicit Divider(std::uint32_t d) : half(d / 2), inv((std::uint64_t{1} << 32) / d + 1) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(sum + half) * inv) >> 32);
  }
  std::uint32_t half;
  std::uint64_t inv;
};

// A box of half-width r along each row (edge pixels repeated), from src into dst.
void box_rows(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst, std::size_t w,
              std::size_t y_begin, std::size_t y_end, std::size_t r) {
  const Divider div(static_cast<std::uint32_t>(2 * r + 1));
  // The one pixel beyond w + 2r is for the slide after the last output, which still reads index w
  // + 2r. With w = 3 and r = 1 the row a b c becomes a a b c c c.
  std::vector<std::uint8_t> padded((w + 2 * r + 1) * 3);
  for (std::size_t y = y_begin; y < y_end; ++y) {
    const std::uint8_t* row = src.data() + y * w * 3;
    std::uint8_t* out = dst.data() + y * w * 3;
    // The row with r copies of its end pixels on either side, so the sum needs no clamps.
    for (std::size_t i = 0; i < r; ++i) std::copy(row, row + 3, padded.data() + i * 3);
    std::copy(row, row + w * 3, padded.data() + r * 3);
    for (std::size_t i = 0; i <= r; ++i)
      std::copy(row + (w - 1) * 3, row + w * 3, padded.data() + (r + w + i) * 3);
    std::uint32_t s0 = 0, s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < 2 * r + 1; ++i) {
      s0 += padded[i * 3];
      s1 += padded[i * 3 + 1];
      s2 += padded[i * 3 + 2];
    }
    for (std::size_t x = 0; x < w; ++x) {
      out[x * 3] = div(s0);
      out[x * 3 + 1] = div(s1);
      out[x * 3 + 2] = div(s2);
      const std::uint8_t* in = padded.data() + (x + 2 * r + 1) * 3;
      const std::uint8_t* gone = padded.data() + x * 3;
      // A running sum, so a step costs the same for any radius. Adding the entering pixel before
      // taking off the leaving one keeps the unsigned sum from passing below zero.
      s0 = s0 + in[0] - gone[0];
      s1 = s1 + in[1] - gone[1];
      s2 = s2 + in[2] - gone[2];
    }
  }
}

// The same down the columns [j_begin, j_end) of bytes, one row at a time so memory is read
// in order.
void box_columns(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst, std::size_t w,
                 std::size_t h, std::size_t j_begin, std::size_t j_end, std::size_t r) {
  const Divider div(static_cast<std::uint32_t>(2 * r + 1));
  const auto ir = static_cast<std::ptrdiff_t>(r);
  const std::size_t stride = w * 3;
  // One running sum per byte column, counted from j_begin. Channels never mix, so a band may begin
  // or end in the middle of a pixel.
  std::vector<std::uint32_t> sums(j_end - j_begin, 0);
  // The window for y = 0 spans rows -r to r. Clamping counts the first row r + 1 times, and also
  // copes with an r larger than the picture is tall.
  for (std::ptrdiff_t i = -ir; i <= ir; ++i) {
    const std::uint8_t* row = src.data() + clamp_index(i, h) * stride + j_begin;
    for (std::size_t j = 0; j < sums.size(); ++j) sums[j] += row[j];
  }
  for (std::size_t y = 0; y < h; ++y) {
    std::uint8_t* out = dst.data() + y * stride + j_begin;
    for (std::size_t j = 0; j < sums.size(); ++j) out[j] = div(sums[j]);
    const auto yi = static_cast<std::ptrdiff_t>(y);
    // src and dst have to be different buffers: the row leaving the window is read after the
    // output row of the same index was written.
    const std::uint8_t* in = src.data() + clamp_index(yi + ir + 1, h) * stride + j_begin;
    const std::uint8_t* gone = src.data() + clamp_index(yi - ir, h) * stride + j_begin;
    for (std::size_t j = 0; j < sums.size(); ++j) sums[j] = sums[j] + in[j] - gone[j];
  }
}

using Rgb = std::array<std::uint8_t, 3>;

}  // namespace

const std::vector<std::string>& loading_tips() {
  static const std::vector<std::string> tips = [] {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= kTips.size()) {
      // The last tip has no newline after it, so find gives npos and min cuts that down to the end
      // of the text; start then becomes size + 1 and ends the loop.
      const std::size_t end = std::min(kTips.find('\n', start), kTips.size());
      out.emplace_back(kTips.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }();
  return tips;
}

// Replaces each well-formed tag by its text: "a[!:7:Bo]b" becomes "aBob". A tag without digits,
// with a colon in its text or without its closing bracket stays as written, because the scan falls
// through, copies one byte and goes on from the next. The characters tested are ASCII, so UTF-8
// names come through whole.
std::string strip_charter_markup(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // "[!:" digits ":" text-without-colons "]"
    if (s.substr(i, 3) == "[!:") {
      std::size_t j = i + 3;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      if (j > i + 3 && j < s.size() && s[j] == ':') {
        const std::size_t text_start = j + 1;
        std::size_t k = text_start;
        while (k < s.size() && s[k] != ':' && s[k] != ']') ++k;
        if (k < s.size() && s[k] == ']') {
          out.append(s.substr(text_start, k - text_start));
          i = k + 1;
          continue;
        }
      }
    }
    out.push_back(s[i]);
    ++i;
  }
  return out;
}

// Weighs the channels by perceived brightness and compares with about 0.729; alpha plays no part.
// Yellow scores 0.886 and is light, pure green with 0.587 is not.
bool is_light_color(const std::array<float, 4>& c) {
  return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] > 186.0f / 255.0f;
}

std::vector<Rgb> median_cut_palette(std::span<const std::uint8_t> rgb, std::size_t max_colors,
                                    std::size_t step) {
  // A step of 0 would divide by zero below and never advance the sampling loop.
  step = std::max<std::size_t>(step, 1);
  std::vector<Rgb> pixels;
  const std::size_t count = rgb.size() / 3;
  // The + 1 covers the partial last step: 25 pixels with step 10 give samples 0, 10 and 20.
  pixels.reserve(count / step + 1);
  for (std::size_t i = 0; i < count; i += step)
    pixels.push_back({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
  if (pixels.empty() || max_colors == 0) return {};

  struct Box {
    std::size_t begin, end;
  };
  // Finds the channel with the largest spread in a box; the earlier channel wins a tie. A range of
  // 0 means a single colour, which cannot be split.
  auto widest = [&](const Box& b) {
    std::array<std::uint8_t, 3> lo{255, 255, 255}, hi{0, 0, 0};
    for (std::size_t i = b.begin; i < b.end; ++i)
      for (std::size_t c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], pixels[i][c]);
        hi[c] = std::max(hi[c], pixels[i][c]);
      }
    std::size_t channel = 0;
    int range = -1;
    for (std::size_t c = 0; c < 3; ++c)
      if (hi[c] - lo[c] > range) {
        range = hi[c] - lo[c];
        channel = c;
      }
    return std::pair{channel, range};
  };
  std::vector<Box> boxes{{0, pixels.size()}};
  while (boxes.size() < max_colors) {
    // Split the most populous box that still holds more than one colour, at its median
    // along the channel it spreads most in.
    std::optional<std::size_t> pick;
    std::size_t channel = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      const auto [ch, range] = widest(boxes[b]);
      if (range <= 0) continue;
      if (!pick || boxes[b].end - boxes[b].begin > boxes[*pick].end - boxes[*pick].begin) {
        pick = b;
        channel = ch;
      }
    }
    // The palette may be shorter than asked for: a plain picture yields one entry.
    if (!pick) break;
    Box box = boxes[*pick];
    auto first = pixels.begin() + static_cast<std::ptrdiff_t>(box.begin);
    auto last = pixels.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last, [channel](const Rgb& a, const Rgb& b) { return a[channel] < b[channel]; });
    std::size_t mid = box.begin + (box.end - box.begin) / 2;
    // Keep equal values on one side so both halves differ along the channel.
    const std::uint8_t v = pixels[mid][channel];
    // The cut moves to an edge of the run of equal values around the median. Sorted values 10,
    // 200, 200, 200 are cut before the first 200; in 10, 10, 10, 200 the run reaches the start of
    // the box, so the cut moves up to the 200. As the range is above zero, neither half is empty,
    // and the averages below can divide by the box size.
    std::size_t lower = mid;
    while (lower > box.begin && pixels[lower - 1][channel] == v) --lower;
    if (lower == box.begin) {
      while (mid < box.end && pixels[mid][channel] == v) ++mid;
    } else {
      mid = lower;
    }
    boxes[*pick] = {box.begin, mid};
    boxes.push_back({mid, box.end});
  }
  // The largest box goes first, so entry 0 stands for the most samples; prepare_illustration
  // relies on that.
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const Box& a, const Box& b) { return a.end - a.begin > b.end - b.begin; });
  std::vector<Rgb> out;
  for (const Box& b : boxes) {
    std::array<std::uint64_t, 3> sum{};
    for (std::size_t i = b.begin; i < b.end; ++i)
      for (std::size_t c = 0; c < 3; ++c) sum[c] += pixels[i][c];
    const std::uint64_t n = b.end - b.begin;
    out.push_back({static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                   static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                   static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
  }
  return out;
}

void blur_rgb(std::vector<std::uint8_t>& rgb, std::size_t width, std::size_t height, std::size_t radius,
              std::size_t workers) {
  // A buffer too short for the stated size is left as it is, since the passes index by width and
  // height unchecked.
  if (width == 0 || height == 0 || radius == 0 || rgb.size() < width * height * 3) return;
  std::vector<std::uint8_t> scratch(rgb.size());
  // Rows, and then columns, are blurred independently of each other: each pass is shared
  // out in bands, and every byte is the same whichever band computes it.
  for (std::size_t box : gauss_boxes(static_cast<double>(radius))) {
    const std::size_t r = (box - 1) / 2;
    // The column pass reads rows written by every band, so it may start only once the row pass has
    // ended. Each box leads from rgb to scratch and back, which leaves the result in rgb.
    support::parallel_for(height, workers, [&](std::size_t begin, std::size_t end) {
      box_rows(rgb, scratch, width, begin, end, r);
    });
    support::parallel_for(width * 3, workers, [&](std::size_t begin, std::size_t end) {
      box_columns(scratch, rgb, width, height, begin, end, r);
    });
  }
}

support::Result<IllustrationPixels> prepare_illustration(std::span<const std::uint8_t> bytes) {
  auto decoded = framework::Image::from_file_with_format(bytes, std::nullopt);
  if (!decoded) return std::unexpected(std::move(decoded.error()).context("Failed to decode image"));
  IllustrationPixels out;
  out.image = std::move(*decoded);
  const std::size_t w = out.image.width, h = out.image.height;
  std::vector<std::uint8_t> rgb(w * h * 3);
  for (std::size_t i = 0; i < w * h; ++i)
    for (std::size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = out.image.bytes[i * 4 + c];

  // The colour is taken before the blur, which overwrites rgb in place. Every tenth pixel is
  // sampled, and of the two colours asked for only the first is used.
  const auto palette = median_cut_palette(rgb, 2, 10);
  if (palette.empty()) return support::fail("the picture has no pixels to take a colour from");
  out.color = {palette[0][0] / 255.0f, palette[0][1] / 255.0f, palette[0][2] / 255.0f, 1.0f};

  blur_rgb(rgb, w, h, 50, kBlurWorkers);
  out.blurred.width = out.image.width;
  out.blurred.height = out.image.height;
  out.blurred.bytes.resize(w * h * 4);
  for (std::size_t i = 0; i < w * h; ++i) {
    for (std::size_t c = 0; c < 3; ++c) out.blurred.bytes[i * 4 + c] = rgb[i * 3 + c];
    out.blurred.bytes[i * 4 + 3] = 255;
  }
  return out;
}

// The path is held by value because the coroutine runs on after the call returns; fs is only
// borrowed and must live until the task ends. create() awaits this with the request, and so the
// file system, in its own frame.
support::FrameTask<support::Result<Illustration>> load_illustration(engine::fs::FileSystem& fs,
                                                                    std::string path) {
  auto bytes = co_await fs.load_file(std::move(path));
  if (!bytes) co_return std::unexpected(std::move(bytes.error()));
  // The work carries the file's bytes with it, as prepare_illustration only views them through a
  // span.
  auto work = [data = std::move(*bytes)] { return prepare_illustration(data); };
  auto pixels = co_await support::run_blocking(std::move(work));
  if (!pixels) co_return std::unexpected(std::move(pixels.error()));
  // GL objects are made here, in the poll on the window thread.
  Illustration out;
  out.illustration = engine::SharedTexture::from_image(pixels->image);
  out.background = engine::SharedTexture::from_image(pixels->blurred);
  out.color = pixels->color;
  co_return out;
}

void set_default_illustration(engine::SharedTexture texture) {
  std::lock_guard lock(default_mutex());
  default_slot() = std::move(texture);
}

// Without a default set, the first call stores the placeholder, which later calls return until
// set_default_illustration replaces it. The result is constructed while the lock is still held.
// The mutex is not recursive, so ui::placeholder_texture() must not come back here.
engine::SharedTexture default_illustration() {
  std::lock_guard lock(default_mutex());
  if (!default_slot()) default_slot() = ui::placeholder_texture();
  return *default_slot();
}

// The scene is returned once its own pictures are ready, with the play scene still under
// construction in future_. An illustration that fails to load is replaced, and does not fail the
// task.
support::FrameTask<std::unique_ptr<LoadingScene>> LoadingScene::create(
    PlayRequest request, play::scene::PlaySceneFactory factory) {
  std::unique_ptr<LoadingScene> scene(new LoadingScene());
  chart::ChartInfo& info = request.info;
  Illustration ill;
  if (request.preloaded) {
    // The request's slot is emptied, so the request passed on to the factory no longer holds these
    // textures.
    ill = std::move(*std::exchange(request.preloaded, std::nullopt));
  } else {
    // What the game scene decodes does not wait for the illustration.
    if (!request.decodes)
      request.decodes = chart::core::ResourceDecodes::start(request.config, info, request.fs,
                                                            !(request.player && request.player->avatar));
    auto loaded = co_await load_illustration(*request.fs, info.illustration);
    if (loaded) {
      ill = std::move(*loaded);
    } else {
      QUIL_WARN(kTarget, "failed to load background: {}", loaded.error().one_line());
      ill.illustration = play::scene::default_illustration();
      // The default serves unblurred as the background too, and the white colour below makes the
      // card's text black.
      ill.background = ill.illustration;
      ill.color = {1, 1, 1, 1};
    }
  }
  // The tip is written into the request, so info_ and the request given to the factory agree on
  // it. The list of tips is not empty, which keeps size() - 1 from wrapping.
  if (!info.tip) {
    const auto& tips = loading_tips();
    thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, tips.size() - 1);
    info.tip = tips[pick(rng)];
  }
  scene->charter_ = strip_charter_markup(info.charter);
  scene->background_ = ill.background;
  scene->illustration_ = ill.illustration;
  scene->color_ = ill.color;
  scene->light_ = is_light_color(ill.color);
  // Until update() sets a real time no clock value exceeds this, so neither the exit animation nor
  // the change of scene can begin.
  scene->finish_time_ = std::numeric_limits<float>::infinity();
  // Copied before the request is moved away on the next line, since info refers into it.
  scene->info_ = info;
  scene->future_.emplace(factory(std::move(request), ill.background, ill.illustration));
  co_return scene;
}

namespace {

// The game scene's construction seen as the construction of any play scene.
PlaySceneTask as_play_scene(support::FrameTask<support::Result<std::unique_ptr<GameScene>>> build) {
  auto built = co_await std::move(build);
  if (!built) co_return std::unexpected(std::move(built).error());
  // The pointer is converted to its base type here, because a task yielding GameScene pointers is
  // not itself a task yielding Scene pointers.
  co_return std::unique_ptr<Scene>(std::move(*built));
}

}  // namespace

// The factory captures nothing, so it can be kept and called again; each call asks for a new game
// scene.
play::scene::PlaySceneFactory game_scene_factory() {
  return [](PlayRequest request, engine::SharedTexture background, engine::SharedTexture illustration) {
    return as_play_scene(
        GameScene::create(std::move(request), std::move(background), std::move(illustration)));
  };
}

support::Result<void> LoadingScene::enter(engine::TimeManager& clock,
                                          std::optional<framework::RenderTarget> target) {
  target_ = target;
  // render() measures its fade-in from here. On a push the stack has noted the clock's time
  // beforehand and seeks back to it when the scene is popped.
  clock.reset();
  return {};
}

support::Result<void> LoadingScene::pause(engine::TimeManager& clock) {
  clock.pause();
  return {};
}

support::Result<void> LoadingScene::resume(engine::TimeManager& clock) {
  clock.resume();
  return {};
}

support::Result<void> LoadingScene::update(engine::TimeManager& clock) {
  if (!future_) return {};
  if (!future_->poll()) return {};
  auto built = future_->take_result();
  // Dropping the finished task keeps it from being polled again; later frames return at the first
  // test.
  future_.reset();
  if (built) {
    next_ = next::Replace{std::move(*built)};
  } else {
    // The error travels inside the std::any to the on_result of the scene below.
    next_ = next::PopWithResult{std::any(std::move(built.error()))};
  }
  // The card stands for another second. If the build ends at t = 2.5, finish_time_ is 3.5, the
  // spinner is gone at 3.9, the slide ends at 4.9 and next_scene() lets go after 5.3.
  finish_time_ = static_cast<float>(clock.now()) + 1.0f;
  return {};
}

support::Result<void> LoadingScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  const float a = ui.aspect;
  const auto t = static_cast<float>(clock.now());
  framework::set_camera(scene_camera(ui, target_));
  draw_background(background_.texture());

  const float saved_alpha = ui.alpha;
  // Multiplied, not set, so an alpha already in force is kept.
  ui.alpha *= std::min(t / 0.6f, 1.0f);
  float s = 0;
  if (t > finish_time_) {
    const float p = std::min((t - finish_time_) / 1.4f, 1.0f);
    // The slide starts slowly: halfway, at p = 0.5, the shift is 0.25, and at the end 2, the whole
    // width of the screen, as x runs from -1 to 1.
    s = ui::REDUCED_MOTION ? 1.0f : 2.0f * p * p * p;
  }
  // Not undone here: SceneStack::render puts ui.transform back after the scene has drawn.
  ui.dx(-s);

  const ui::Rect card{-0.65f, -0.7f * a, 1.3f, 1.4f * a};
  ui.shadow(card, ui::ShadowConfig{0.005f, 0.008f, 0.7f});
  // The picture's rectangle stops 0.16 short of the card's bottom, and y0 below is the middle of
  // the strip left for the text.
  ui.rounded_illustration(card, 0.008f, card, ui::Color{color_[0], color_[1], color_[2], 1.0f},
                          ui::Rect{-0.65f, -0.7f * a, 1.3f, 1.4f * a - 0.16f}, illustration_.texture());

  const ui::Color c = light_ ? ui::Color{0, 0, 0, 1} : ui::Color{1, 1, 1, 1};
  auto with_alpha = [&](float al) { return ui::Color{c.r, c.g, c.b, al}; };
  // The widths keep the columns apart: the left one ends at -0.61 + 0.785 = 0.175, before the
  // labels at 0.225, and the names end at 0.345 + 0.295 = 0.64, inside the card's edge at 0.65.
  const float y0 = 0.7f * a - 0.08f, xl = -0.61f, wl = 0.785f;
  ui.text(info_.name).pos(xl, y0).anchor(0, 1).size(0.7f).color(c).max_width(wl).baseline(true).draw();
  ui.text(info_.composer)
      .pos(xl, y0 + 0.012f)
      .anchor(0, 0)
      .size(0.4f)
      .color(with_alpha(0.64f))
      .max_width(wl)
      .baseline(true)
      .draw();
  const float row = 0.0266667f;
  ui.text("Chart")
      .pos(0.225f, y0 - row)
      .anchor(0, 0.5f)
      .size(0.45f)
      .color(with_alpha(0.64f))
      .baseline(false)
      .draw_using(ui::bold_painter_slot());
  ui.text("Cover")
      .pos(0.225f, y0 + row)
      .anchor(0, 0.5f)
      .size(0.45f)
      .color(with_alpha(0.64f))
      .baseline(false)
      .draw_using(ui::bold_painter_slot());
  ui.text(charter_)
      .pos(0.345f, y0 - row)
      .anchor(0, 0.5f)
      .size(0.45f)
      .color(c)
      .max_width(0.295f)
      .baseline(false)
      .draw();
  ui.text(info_.illustrator)
      .pos(0.345f, y0 + row)
      .anchor(0, 0.5f)
      .size(0.45f)
      .color(c)
      .max_width(0.295f)
      .baseline(false)
      .draw();

  float spinner_alpha = 1.0f;
  if (t > finish_time_) {
    // The fade is steepest at first: 0.2 s after finish_time_, q is 0.5 and the alpha already
    // 0.125.
    const float q = 1.0f - std::min((t - finish_time_) / 0.4f, 1.0f);
    spinner_alpha = q * q * q;
  }
  ui.loading(
      0.93f, a - 0.07f, t, ui::Color{1, 1, 1, spinner_alpha},
      ui::LoadingParams{.progress = std::nullopt, .smoothing = nullptr, .radius = 0.04f, .width = 0.01f});
  ui.text(info_.tip.value_or(""))
      .pos(-0.95f, a - 0.05f)
      .anchor(0, 1)
      .size(0.47f)
      .color(ui::Color{1, 1, 1, 1})
      .baseline(true)
      .draw();
  // The overlays are drawn with the same ui afterwards, and SceneStack::render restores the
  // transform but not the alpha.
  ui.alpha = saved_alpha;
  return {};
}

NextScene LoadingScene::next_scene(engine::TimeManager& clock) {
  // A failed build leaves at once, without waiting for finish_time_ or the slide.
  if (next_ && std::holds_alternative<next::PopWithResult>(*next_)) {
    NextScene out = std::move(*next_);
    // Moving out of an optional leaves it engaged, so without the reset the next call would hand
    // out a moved-from transition.
    next_.reset();
    return out;
  }
  // 1.4 is the length of the slide in render() and has to change with it; 0.4 s more pass before
  // the scene changes.
  const float d = ui::REDUCED_MOTION ? 0.0f : 1.4f + 0.4f;
  if (static_cast<float>(clock.now()) > finish_time_ + d && next_) {
    NextScene out = std::move(*next_);
    next_.reset();
    return out;
  }
  return next::None{};
}

}  // namespace play::scene
