/*
 * Repairs a chart's links when the model is built, then moves its lines, effects and videos to one
 * time per frame. Lines name their parents by index, and both the link check and the transform
 * pass follow those indices with an explicit path and a state byte per line instead of recursion.
 * The constructor cuts the same links that check_chart_links reports, so no cycle is left when it
 * ends. In update, line times are set first, transforms are computed from them, and the lines
 * receive the results after that.
 */
#include "chart/core/chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "chart/core/effect.h"
#include "chart/core/video.h"
#include "log/log.h"
#include "chart/core/resource.h"
#include "support/utf8_text.h"

namespace chart::core {

namespace {

constexpr std::string_view TARGET = "quil::core::chart";

// ON_PATH marks the lines of the walk in progress, so meeting one again means the links form a
// cycle. DONE lines are settled and end a later walk early.
enum : std::uint8_t { UNSEEN = 0, ON_PATH = 1, DONE = 2 };

struct LinkFault {
  std::string message;
};

// Visits every link a model must not follow, in line order then video order: `on_parent`
// gets the line whose parent link is bad (out of range, or the link that closes a cycle)
// with a description, `on_video` the index of a video attached to a missing line.
template <class OnParent, class OnVideo>
void visit_link_faults(std::span<const JudgeLine> lines, const ChartExtra& extra, OnParent&& on_parent,
                       OnVideo&& on_video) {
  const std::size_t n = lines.size();
  std::vector<std::uint8_t> state(n, UNSEEN);
  std::vector<std::uint32_t> path;
  // Out-of-range parents are reported for the whole chart before the search for cycles begins, so
  // a chart with both kinds yields the range fault first.
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = lines[i].parent;
    if (p && *p >= n) {
      on_parent(i, fmt::format("line {} has parent {}, but the chart has {} lines", i, *p, n));
    }
  }
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start] != UNSEEN) continue;
    path.clear();
    std::uint32_t cur = static_cast<std::uint32_t>(start);
    for (;;) {
      state[cur] = ON_PATH;
      path.push_back(cur);
      const auto& p = lines[cur].parent;
      // The range test has to precede the state lookup, since a bad index would read past the end
      // of state.
      if (!p || *p >= n || state[*p] == DONE) break;
      if (state[*p] == ON_PATH) {
        on_parent(cur, fmt::format("the parents of line {} lead back to line {}", cur, *p));
        break;
      }
      cur = *p;
    }
    // Lines of a cycle become DONE as well, so a later line that leads into it stops there and the
    // cycle is reported once.
    for (std::uint32_t l : path) state[l] = DONE;
  }
  for (std::size_t v = 0; v < extra.videos.size(); ++v) {
    const auto& a = extra.videos[v].attach;
    if (a && a->line >= n) {
      const std::string& path = extra.videos[v].path;
      on_video(v, path.empty() ? fmt::format("video {} is attached to line {}, but the chart has {} lines", v,
                                             a->line, n)
                               : fmt::format("video `{}` is attached to line {}, but the chart has {} lines",
                                             support::escaped_excerpt(path), a->line, n));
    }
  }
}

}  // namespace

// The special members are defined where video.h has made Video complete, which destroying a
// unique_ptr<Video> requires.
ExtraVideo::ExtraVideo() = default;
ExtraVideo::ExtraVideo(std::unique_ptr<Video> v, std::optional<VideoAttach> a, std::string p)
    : video(std::move(v)), attach(a), path(std::move(p)) {}
ExtraVideo::ExtraVideo(ExtraVideo&&) noexcept = default;
ExtraVideo& ExtraVideo::operator=(ExtraVideo&&) noexcept = default;
ExtraVideo::~ExtraVideo() = default;

ChartExtra::ChartExtra() = default;
ChartExtra::ChartExtra(ChartExtra&&) noexcept = default;
ChartExtra& ChartExtra::operator=(ChartExtra&&) noexcept = default;
ChartExtra::~ChartExtra() = default;

// The walk runs to its end even after a fault, but the first message alone becomes the error, so
// parent faults take precedence over video faults.
support::Result<void> check_chart_links(std::span<const JudgeLine> lines, const ChartExtra& extra) {
  std::optional<std::string> first;
  auto keep_first = [&first](std::size_t, std::string message) {
    if (!first) first = std::move(message);
  };
  visit_link_faults(lines, extra, keep_first, keep_first);
  if (first) return support::fail(std::move(*first), support::ErrorKind::InvalidData);
  return {};
}

ChartModel::ChartModel(float offset_, std::vector<JudgeLine> lines_, BpmList bpm_list_,
                       ChartSettings settings_, ChartExtra extra_, HitSoundMap hitsounds_)
    : offset(offset_),
      lines(std::move(lines_)),
      bpm_list(std::move(bpm_list_)),
      settings(settings_),
      extra(std::move(extra_)),
      hitsounds(std::move(hitsounds_)) {
  // Readers check links first; whatever gets through anyway is not followed.
  std::size_t dropped = 0;
  std::string first;
  // The indices are gathered first and the links cut afterwards, so the walk sees the links as
  // they were given.
  std::vector<std::size_t> bad_parents;
  std::vector<std::size_t> bad_videos;
  visit_link_faults(
      lines, extra,
      [&](std::size_t line, std::string message) {
        if (dropped++ == 0) first = std::move(message);
        bad_parents.push_back(line);
      },
      [&](std::size_t video, std::string message) {
        if (dropped++ == 0) first = std::move(message);
        bad_videos.push_back(video);
      });
  for (std::size_t l : bad_parents) lines[l].parent.reset();
  for (std::size_t v : bad_videos) extra.videos[v].attach.reset();
  if (dropped > 0) {
    QUIL_WARN(TARGET, "ignoring {} invalid chart link(s), the first: {}", dropped, first);
  }

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& a = lines[i].attach_ui;
    // UI_ELEMENT_COUNT stands for no element. A line with an element is kept out of order, and if
    // two lines name the same element the later index takes the slot.
    const auto element = a ? static_cast<std::size_t>(*a) : UI_ELEMENT_COUNT;
    if (element < UI_ELEMENT_COUNT) {
      attach_ui[element] = static_cast<std::uint32_t>(i);
    } else {
      order.push_back(static_cast<std::uint32_t>(i));
    }
  }
  // Indices are sorted rather than lines, because parents and videos refer to lines by position.
  // Equal z_order keeps chart order: values 0, 2, 0 give the order 0, 2, 1.
  std::stable_sort(order.begin(), order.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return lines[a].z_order < lines[b].z_order; });
}

ChartModel::ChartModel(ChartModel&&) noexcept = default;
ChartModel& ChartModel::operator=(ChartModel&&) noexcept = default;
ChartModel::~ChartModel() = default;

// Fills the three output vectors in parallel with lines. The caller owns them and the two scratch
// vectors, so their storage can be reused between calls.
void compute_line_transforms(std::span<const JudgeLine> lines, float aspect_ratio,
                             std::vector<Matrix>& transforms, std::vector<float>& rotations,
                             std::vector<std::pair<float, float>>& positions,
                             std::vector<std::uint8_t>& state, std::vector<std::uint32_t>& stack) {
  const std::size_t n = lines.size();
  transforms.resize(n);
  rotations.resize(n);
  positions.resize(n);
  state.assign(n, UNSEEN);
  stack.clear();
  // Each line is computed once its parent is: walk up to a computed line or a root,
  // then come back down. A link into the current walk (a cycle the model was handed
  // anyway) counts as no parent.
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start] != UNSEEN) continue;
    state[start] = ON_PATH;
    stack.push_back(static_cast<std::uint32_t>(start));
    while (!stack.empty()) {
      const std::uint32_t i = stack.back();
      const JudgeLine& line = lines[i];
      const bool has_parent = line.parent && *line.parent < n;
      if (has_parent && state[*line.parent] == UNSEEN) {
        state[*line.parent] = ON_PATH;
        stack.push_back(*line.parent);
        continue;
      }
      const float own_rot = line.object.rotation.now();
      auto [ox, oy] = own_position(line, aspect_ratio);
      if (has_parent && state[*line.parent] == DONE) {
        const std::uint32_t p = *line.parent;
        const float prot = rotations[p];
        // The flag affects the angle alone; the offset below is turned by the parent's rotation
        // either way. With the parent at (0.5, 0) turned 90 degrees, an own position of (0.2, 0)
        // ends at (0.5, 0.2).
        rotations[i] = line.rotate_with_parent ? own_rot + prot : own_rot;
        const float angle = prot * DEG_TO_RAD;
        const float c = std::cos(angle), s = std::sin(angle);
        const auto [px, py] = positions[p];
        positions[i] = {px + ox * c - oy * s, py + ox * s + oy * c};
      } else {
        rotations[i] = own_rot;
        positions[i] = {ox, oy};
      }
      const float angle = rotations[i] * DEG_TO_RAD;
      const float c = std::cos(angle), s = std::sin(angle);
      // The nine values are the turned x axis, the turned y axis and the position, three each.
      transforms[i] = Matrix{{c, s, 0.0f, -s, c, 0.0f, positions[i].first, positions[i].second, 1.0f}};
      state[i] = DONE;
      stack.pop_back();
    }
  }
}

// Turns by the negated line rotation about the anchor: the rightmost factor moves the anchor to
// the origin and the leftmost moves it back, so the anchor itself stays put.
Matrix ChartModel::element_transform(std::uint32_t line, float anchor_x, float anchor_y) const {
  support::check(line < lines.size(), "element_transform: line index out of range");
  const float angle = lines[line].now_rotation(lines) * DEG_TO_RAD;
  return Matrix::translation(anchor_x, anchor_y) * Matrix::rotation(-angle) *
         Matrix::translation(-anchor_x, -anchor_y);
}

}  // namespace chart::core

namespace chart::core {

void ChartModel::reset() {
  for (auto& line : lines) {
    // Judgements are cleared before the cache is reset, because the cache is handed these same
    // notes.
    for (auto& note : line.notes) note.judge = JudgeStatus{};
    line.cache.reset(line.notes);
  }
  for (auto& v : extra.videos)
    if (v.video) v.video->rewind();
}

void ChartModel::update(Resource& res) {
  const double t = res.time;
  // The transform pass reads the current value of each line's rotation, so every line must be at
  // time t before it runs.
  for (JudgeLine& line : lines) line.object.set_time(t);
  // Every line's transform is taken before any line moves on, since children read their
  // parents.
  compute_line_transforms(lines, res.aspect_ratio, transforms_, rotations_, positions_, walk_state_,
                          walk_stack_);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].update(res, transforms_[i], rotations_[i]);
  for (Effect& e : extra.effects) e.update(t);
  for (ExtraVideo& v : extra.videos) {
    if (!v.video) continue;
    // A failing video is logged and the loop goes on, so it holds up neither the other videos nor
    // the frame.
    if (auto r = v.video->update(t); !r) QUIL_WARN(TARGET, "video error: {}", r.error());
  }
}

}  // namespace chart::core
