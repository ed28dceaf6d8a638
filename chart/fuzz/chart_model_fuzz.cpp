// Turns bytes into a small chart (lines with any parent links, notes with NaN, infinite
// and equal times, heights and speeds, held holds, gif lines with zero or huge frame
// times, video attachments on any line), checks its links, builds the model whatever the check said
// and updates it at arbitrary times. The model must leave no link the check refuses, and
// its note bookkeeping must stay inside the notes and only shrink.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/resource.h"
#include "log/log.h"
#include "chart/testing/resource.h"

using namespace engine;
using namespace chart;
using namespace chart::core;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

double any_time(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -std::numeric_limits<double>::infinity();
    case 3:
      return in.ConsumeFloatingPoint<double>();
    default:
      return in.ConsumeIntegralInRange<int>(-4, 40) * 0.25;
  }
}

float any_value(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return static_cast<float>(in.ConsumeIntegralInRange<int>(-4, 4));
  return in.ConsumeFloatingPoint<float>();
}

// No animation, a constant, or a few keyframes in any time order.
AnimFloat any_anim(FuzzedDataProvider& in) {
  const int n = in.ConsumeIntegralInRange<int>(0, 3);
  if (n == 0) return AnimFloat();
  std::vector<Keyframe<float>> k;
  for (int i = 0; i < n; ++i) {
    k.emplace_back(any_time(in), any_value(in),
                   static_cast<std::uint8_t>(in.ConsumeIntegralInRange<int>(0, MAX_EASING_ID)));
  }
  return AnimFloat(std::move(k));
}

GifMillis any_millis(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return 0;
    case 1:
      return std::numeric_limits<GifMillis>::max() - in.ConsumeIntegral<std::uint8_t>();
    default:
      return in.ConsumeIntegral<std::uint32_t>();
  }
}

JudgeLineKind any_kind(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 1: {
      std::vector<std::pair<GifMillis, SharedTexture>> frames;
      const int n = in.ConsumeIntegralInRange<int>(0, 4);
      for (int i = 0; i < n; ++i)
        frames.emplace_back(any_millis(in), chart::testing::fake_texture(i + 1, 8, 8));
      return GifLine{any_anim(in), GifFrames(std::move(frames)), "line.gif"};
    }
    case 2:
      return TextLine{AnimText::fixed("text")};
    case 3:
      return PaintLine{any_anim(in), {}};
    default:
      return NormalLine{};
  }
}

Note any_note(FuzzedDataProvider& in) {
  Note n;
  n.time = any_time(in);
  n.height = any_time(in);
  n.speed = in.ConsumeBool() ? 1.0 : any_time(in);
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      n.kind = NoteKind::hold(any_time(in), any_time(in));
      break;
    case 1:
      n.kind = NoteKind::flick();
      break;
    case 2:
      n.kind = NoteKind::drag();
      break;
    default:
      n.kind = NoteKind::click();
  }
  n.above = in.ConsumeBool();
  n.fake = in.ConsumeBool();
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 1:
      n.judge = JudgeStatus::holding(in.ConsumeBool(), any_time(in));
      break;
    case 2:
      n.judge = JudgeStatus::judged();
      break;
    default:
      break;
  }
  if (in.ConsumeBool()) n.hit_fx_color = framework::Color{any_value(in), 0.5f, 0.5f, 1.0f};
  n.object.translation_x = any_anim(in);
  n.object.translation_y = any_anim(in);
  n.object.rotation = any_anim(in);
  return n;
}

Resource& shared_resource() {
  // One resource for every input: its null audio back end runs a thread.
  static Resource* res = [] {
    auto* r = new Resource(chart::testing::test_resource());
    r->aspect_ratio = 16.0f / 9.0f;
    return r;
  }();
  return *res;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  tarvo_log::LogCapture quiet;  // the model's warnings are expected here

  const std::uint32_t count = in.ConsumeIntegralInRange<std::uint32_t>(0, 8);
  std::vector<JudgeLine> lines;
  for (std::uint32_t i = 0; i < count; ++i) {
    JudgeLine l;
    if (in.ConsumeBool()) l.parent = in.ConsumeIntegralInRange<std::uint32_t>(0, count + 1);
    l.rotate_with_parent = in.ConsumeBool();
    l.object.rotation = any_anim(in);
    l.object.translation_x = any_anim(in);
    l.object.translation_y = any_anim(in);
    l.height = any_anim(in);
    l.incline = any_anim(in);
    l.z_order = in.ConsumeIntegralInRange<std::int32_t>(-2, 2);
    if (in.ConsumeBool()) l.attach_ui = static_cast<UIElement>(in.ConsumeIntegralInRange<int>(0, 8));
    l.kind = any_kind(in);
    const int notes = in.ConsumeIntegralInRange<int>(0, 12);
    for (int k = 0; k < notes; ++k) l.notes.push_back(any_note(in));
    l.cache = JudgeLineCache::create(l.notes);
    lines.push_back(std::move(l));
  }
  ChartExtra extra;
  const int videos = in.ConsumeIntegralInRange<int>(0, 3);
  for (int v = 0; v < videos; ++v) {
    ExtraVideo video;  // the links alone: decoding needs GL
    if (in.ConsumeBool())
      video.attach = VideoAttach{.line = in.ConsumeIntegralInRange<std::uint64_t>(0, count + 1)};
    extra.videos.push_back(std::move(video));
  }

  (void)check_chart_links(lines, extra);
  ChartModel chart(0.0f, std::move(lines), BpmList(), ChartSettings{}, std::move(extra), HitSoundMap());
  if (!check_chart_links(chart.lines, chart.extra)) fail("the model kept a link the check refuses");

  Resource& res = shared_resource();
  res.config.speed = in.ConsumeBool() ? 1.0f : any_value(in);
  std::vector<std::size_t> live;
  for (const JudgeLine& l : chart.lines) live.push_back(l.cache.live_notes.size());
  const int frames = in.ConsumeIntegralInRange<int>(1, 8);
  for (int f = 0; f < frames; ++f) {
    res.time = any_time(in);
    chart.update(res);
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
      const JudgeLine& l = chart.lines[i];
      if (l.cache.live_notes.size() > live[i]) fail("the update list grew");
      live[i] = l.cache.live_notes.size();
      for (auto list : {&l.cache.live_notes, &l.cache.above_runs, &l.cache.below_runs}) {
        for (std::uint32_t k : *list) {
          if (k >= l.notes.size()) fail("a cache index past the notes");
        }
      }
      if (const auto* gif = std::get_if<GifLine>(&l.kind)) {
        const SharedTexture* frame = gif->frames.frame_at_progress(gif->frame.now());
        if ((frame == nullptr) != gif->frames.frames.empty()) fail("a gif with frames showed none");
      }
    }
    for (const auto& line : chart.attach_ui) {
      if (line) (void)chart.element_transform(*line, 0.5f, 0.5f);
    }
  }
  // Holds stay in the list while they are not judged; after a restart all notes are back.
  for (JudgeLine& l : chart.lines) {
    l.cache.reset(l.notes);
    if (l.cache.live_notes.size() != l.notes.size()) fail("a reset left notes out");
  }
  // Particles of earlier inputs would fill the emitter up.
  res.emitter.fx_emitter.particles().step(1e9f);
  res.emitter.square_emitter.particles().step(1e9f);
  return 0;
}
