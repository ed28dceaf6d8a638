#pragma once
// An RPE chart into the chart model: the tempo list, every line's animations, what it
// draws (a line, a texture, a gif, a text or paint), its notes with their hit sounds, its
// parent and drawing order.
//
// The conversion is a frame-polled routine of the window thread: it awaits file loads
// through the chart's file system and decoding on the runtime's blocking pool, and makes
// textures itself, as it runs on the window thread. The lines are converted one after
// another; the first failure fails the chart and nothing of it is kept.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/clip.h"
#include "framework/image.h"
#include "support/error.h"
#include "support/frame_task.h"

#include "chart/core/bpm.h"
#include "chart/core/chart.h"
#include "chart/core/line.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "chart/parse/rpe/builders.h"
#include "chart/parse/rpe/gif.h"
#include "chart/parse/rpe/records.h"

namespace chart::parse {

// What the conversion hands to the window and the audio decoder. The standard media
// upload through GL; tests without a display pass their own.
struct RpeMedia {
  // A texture of a decoded picture; `mipmap` for still line textures (linear-mipmap-linear
  // minifying). Window thread.
  std::function<engine::SharedTexture(const framework::Image&, bool mipmap)> make_texture;
  // A custom hit sound's bytes decoded; runs on the blocking pool.
  std::function<support::Result<audio::AudioClip>(engine::fs::Bytes)> decode_sound;

  static RpeMedia standard();
};

// Most present event layers a line may hold: every layer adds a link to four chains.
inline constexpr std::size_t MAX_EVENT_LAYERS = 1024;

// The chart's settings of the RPE format: half a plain line is 0.49382713 (bits
// 0x3efcd6e9) of the description's line length; every switch off.
core::ChartSettings rpe_chart_settings();

// What the conversion of one chart owns and lends to every line.
struct RpeChartState {
  RpeChartState(engine::fs::FileSystem& fs, const RpeMedia& media) : fs(&fs), media(&media) {}

  core::BpmList bpm;
  BezierCache bezier;
  double end_time = 1.0;     // seconds: 1 after the latest counted end
  bool version_170 = false;  // RPEVersion of 170 or more
  bool rpe_170_speed = false;
  core::HitSoundMap hitsounds;
  std::map<std::string, engine::SharedTexture, std::less<>> textures;  // still textures by path
  std::map<std::string, core::GifFrames, std::less<>> gifs;            // gif frames by path
  ImageBudget images;
  engine::fs::FileSystem* fs;
  const RpeMedia* media;
};

// The latest end, in seconds, of the alpha, moveX, moveY and rotate events of a layer
// (speed events do not count); 0 when they hold none, none for a null layer. A beat that
// does not convert fails.
support::Result<std::optional<double>> max_event_end_time(core::BpmList& bpm, const RPEEventLayer* layer);

// 1 plus the latest end of the chart's notes, of its layers' alpha, moveX, moveY and
// rotate events and of its lines' text, scaleX and scaleY events; 1 without lines. A group
// that holds none of these counts as 0.
support::Result<double> rpe_end_time(core::BpmList& bpm, const RPEChart& chart);

// One line. Its failures are its own (the caller names the line); a failure of an event
// list carries that list's context.
support::FrameTask<support::Result<core::JudgeLine>> parse_rpe_judge_line(const RPEJudgeLine& line,
                                                                          RpeChartState& state);

// The whole chart: read ("json-parse-failed" over the reader's message), then converted
// as convert_rpe does.
support::FrameTask<support::Result<core::ChartModel>> parse_rpe(std::string text, engine::fs::FileSystem& fs,
                                                                core::ChartExtra extra, bool rpe_170_speed,
                                                                RpeMedia media = RpeMedia::standard());

// A chart already read: converted line by line ("judge-line-location-name" over a line's
// failure), parents checked, simultaneous notes marked, and the model built with `extra`
// handed over as it is.
support::FrameTask<support::Result<core::ChartModel>> convert_rpe(RPEChart chart, engine::fs::FileSystem& fs,
                                                                  core::ChartExtra extra, bool rpe_170_speed,
                                                                  RpeMedia media = RpeMedia::standard());

// What the chart import wants to know of an RPE chart: whether some line has a speed event
// eased beyond linear, and whether some line drives an interface element.
struct RpeFeatureFlags {
  bool eased_speed = false;
  bool attached_ui = false;
  friend bool operator==(const RpeFeatureFlags&, const RpeFeatureFlags&) = default;
};
support::Result<RpeFeatureFlags> rpe_feature_flags(std::string_view text);

}  // namespace chart::parse
