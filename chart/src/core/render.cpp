// One frame of the chart: lines through the batcher, notes into the note buffer, the
// buffer drawn layer by layer, then the resolve and the chart's screen effects.
#include "chart/core/render.h"

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "chart/core/bpm.h"
#include "chart/core/effect.h"
#include "chart/core/line.h"
#include "chart/core/resource.h"
#include "chart/core/video.h"
#include "core/note_transform.h"
#include "framework/camera.h"
#include "framework/material.h"
#include "framework/context.h"
#include "framework/shapes.h"
#include "framework/texture.h"
#include "support/saturate.h"

namespace chart::core {

namespace {

using framework::Vec2;

framework::Color to_color(const core::Color& c) { return {c.r, c.g, c.b, c.a}; }

// Seconds an unjudged tap note takes to fade out after its time. At 0.04 s late the factor is
// -0.04 / 0.16 + 1 = 0.75. Note::render stops drawing the note at 0.16 s, just as the factor would
// reach 0, unless draw_below is set, which leaves out both the fade and the cut.
constexpr float AFTER_FADE = 0.16f;
// Slack for the test that hides notes behind the line, so that a note lying on the line does not
// flicker out through rounding.
constexpr double HIDE_TOLERANCE = 0.001;
// Seconds, used both as the length of the fade and as its distance from the note's time. With
// FADE_OUT a note is whole until 0.44 s ahead and gone from 0.22 s ahead. FADE_IN runs the other
// way, from nothing at 0.44 s to whole at 0.22 s.
constexpr double MOD_FADE = 0.22;
constexpr float BAD_FADE = 0.5f;

}  // namespace

// The result becomes the first half of a NoteBuffer key, so it decides which batch a quad joins as
// well as its layer. Renumbering the types here regroups the whole buffer.
std::int8_t note_layer(NoteType type) {
  switch (type) {
    case NoteType::Hold:
      return 0;
    case NoteType::Drag:
      return 1;
    case NoteType::Click:
      return 2;
    case NoteType::Flick:
      return 3;
  }
  // Reached only by a value outside the enumerators, which is then layered like Click.
  return 2;
}

namespace {

// The corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) through m into `out`; false,
// leaving `out` unspecified, when all four lie beyond one side of the screen square. NaN
// compares false, so it never culls.
bool map_visible_quad(const Matrix& m, float x, float y, float w, float h, std::array<Vec2, 4>& out) {
#if defined(__SSE2__)
  // The chart's transforms are affine (see Resource::map_quad): then the four corners go
  // through at once, lane by lane the same sums as one at a time, and the four sides are
  // tested with four comparisons. Every visible note takes this path each frame.
  if (m.m[2] == 0.0f && m.m[5] == 0.0f && m.m[8] == 1.0f) {
    // The corner order must match the list given to map_quad below, because draw_quad_through
    // assigns texture coordinates by position in `out`.
    const __m128 xs = _mm_setr_ps(x, x + w, x + w, x);
    const __m128 ys = _mm_setr_ps(y, y, y + h, y + h);
    // The matrix is stored column by column: x' = m[0]·x + m[3]·y + m[6], with the translation in
    // m[6] and m[7].
    const __m128 px =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m.m[0]), xs), _mm_mul_ps(_mm_set1_ps(m.m[3]), ys)),
                   _mm_set1_ps(m.m[6]));
    const __m128 py =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m.m[1]), xs), _mm_mul_ps(_mm_set1_ps(m.m[4]), ys)),
                   _mm_set1_ps(m.m[7]));
    const __m128 one = _mm_set1_ps(1.0f), minus_one = _mm_set1_ps(-1.0f);
    const int right = _mm_movemask_ps(_mm_cmpgt_ps(px, one)),
              left = _mm_movemask_ps(_mm_cmplt_ps(px, minus_one));
    const int above = _mm_movemask_ps(_mm_cmpgt_ps(py, one)),
              below = _mm_movemask_ps(_mm_cmplt_ps(py, minus_one));
    // Each mask has one bit per corner, so 0xF means all four are beyond that one side. Corners at
    // x = 1.2, 1.5, 1.5, 1.2 give right == 0xF and the quad is dropped. A quad whose corners lie
    // beyond different sides is kept, since it may still cross the screen.
    if (right == 0xF || left == 0xF || above == 0xF || below == 0xF) return false;
    // _mm_store_ps requires a 16-byte aligned address and may fault without it.
    alignas(16) float fx[4], fy[4];
    _mm_store_ps(fx, px);
    _mm_store_ps(fy, py);
    out = {Vec2{fx[0], fy[0]}, Vec2{fx[1], fy[1]}, Vec2{fx[2], fy[2]}, Vec2{fx[3], fy[3]}};
    return true;
  }
#endif
  // Taken by a matrix with a perspective part, and by every matrix in a build without SSE2. Both
  // ways must keep the same corner order and the same strict comparisons, so that a corner exactly
  // at 1 or -1 counts as inside.
  out = Resource::map_quad(m, {Vec2{x, y}, Vec2{x + w, y}, Vec2{x + w, y + h}, Vec2{x, y + h}});
  // The tests are combined without branches: nearly every quad is visible, and each of them
  // would otherwise take a dozen branches to show it.
  auto all = [&out](auto pred) {
    return static_cast<unsigned>(pred(out[0])) & static_cast<unsigned>(pred(out[1])) &
           static_cast<unsigned>(pred(out[2])) & static_cast<unsigned>(pred(out[3]));
  };
  return (all([](Vec2 v) { return v.x > 1; }) | all([](Vec2 v) { return v.x < -1; }) |
          all([](Vec2 v) { return v.y > 1; }) | all([](Vec2 v) { return v.y < -1; })) == 0;
}

// draw_note_quad through `model`, which a note computes once for its quads instead of
// pushing it onto the model stack.
void draw_quad_through(Resource& res, const Matrix& model, const engine::SharedTexture& texture,
                       std::int8_t layer, float x, float y, framework::Color color,
                       const QuadParams& params) {
  const float w = params.size.x, h = params.size.y;
  // A hold whose tail has come below its head gives a negative length. Its body is dropped here
  // rather than drawn inside out.
  if (h < 0) return;
  std::array<Vec2, 4> p;
  if (!map_visible_quad(model, x, y, w, h, p)) return;
  const framework::Rect s = params.source.value_or(framework::Rect{0, 0, 1, 1});
  const framework::ColorBytes c = framework::to_bytes(color);
  auto vertex = [&c](Vec2 pos, float u, float v) {
    return framework::QuadVertex{{pos.x, pos.y, 0}, {u, v}, {c.r, c.g, c.b, c.a}};
  };
  // The corners go in reverse, so the y + h edge takes the top of the source rectangle and the y
  // edge its bottom: v runs against y. In a hold texture the first rows are therefore the end
  // farthest from the line.
  res.push_note_quad(layer, texture.id(),
                     {vertex(p[3], s.x, s.y), vertex(p[2], s.x + s.w, s.y),
                      vertex(p[1], s.x + s.w, s.y + s.h), vertex(p[0], s.x, s.y + s.h)});
}

}  // namespace

// For callers that have already pushed the note's transform, as BadNote::render does through
// with_model. Note::render passes its own matrix to draw_quad_through instead.
void draw_note_quad(Resource& res, const engine::SharedTexture& texture, std::int8_t layer, float x, float y,
                    framework::Color color, const QuadParams& params) {
  draw_quad_through(res, res.model_stack.back(), texture, layer, x, y, color, params);
}

// The flush comes before the first note quad, so whatever the batcher holds by then, the lines
// among it, goes out ahead of the notes. The buffer is emptied at the end, and each frame starts
// from nothing.
void flush_note_buffer(NoteBuffer& buffer) {
  auto gl = framework::get_internal_gl();
  gl.flush();
  buffer.for_each([&gl](const NoteBuffer::Key& key, const QuadBatch& batch) {
    // The key carries just the texture's id, so the descriptor is filled in around it with a size
    // of 0 × 0.
    gl.quad_gl.texture(window::Texture{key.second, 0, 0, window::TextureFormat::RGBA8});
    gl.quad_gl.geometry(std::span<const framework::QuadVertex>(batch.vertices),
                        std::span<const std::uint16_t>(batch.indices));
  });
  // Without this the last note texture would stay selected for whatever is drawn next.
  gl.quad_gl.texture(std::nullopt);
  buffer.clear();
}

// The result is false once the note is more than BAD_FADE past its time and true while it is still
// drawn. The alpha falls by 2 per second: 1 at `time`, 0.5 after 0.25 s and 0 after 0.5 s, which
// is where drawing stops.
bool BadNote::render(Resource& res) const {
  const double t = res.time;
  if (t > time + BAD_FADE) return false;
  res.with_model(transform, [this, t](Resource& r) {
    const NoteSkin& skin = r.res_pack.note_skin;
    const engine::SharedTexture& texture = kind == NoteType::Flick  ? skin.flick
                                           : kind == NoteType::Drag ? skin.drag
                                                                    : skin.click;
    // w and w2 are half sizes, so the quad spans -w to w and -w2 to w2 around the note's origin.
    // The height follows the picture's proportions: a 200 × 50 texture with w = 0.12 gives w2 =
    // 0.03.
    const float w = r.note_width;
    const float w2 = texture.height() * w / texture.width();
    const float alpha = static_cast<float>(std::max(time - t, -1.0) * 2 + 1);
    draw_note_quad(r, texture, note_layer(kind), -w, -w2,
                   framework::Color{0.423529f, 0.262745f, 0.262745f, alpha}, {{2 * w, 2 * w2}, std::nullopt});
  });
  return true;
}

// The early returns come first, then colour and distance, then one quad for a tap note or up to
// three for a hold. Quads only enter the note buffer here and reach the screen in
// flush_note_buffer. A judged tap note is gone at once, while a judged hold goes on until its end
// time.
void Note::render(Resource& res, NoteRenderConfig& cfg, BpmList& bpm) {
  const double t = res.time;
  const double nt = time;
  const bool hold = kind.is_hold();
  if (judge.is(JudgeStatus::Tag::Judged) && !hold) return;
  // The lead is counted in beats, so it has to go through the tempo list both ways. A note on beat
  // 16 with a lead of 2.5 stays hidden until the time of beat 13.5, whatever tempo changes lie
  // between.
  if (std::isfinite(cfg.appear_before)) {
    const double beat = bpm.beat_at(nt) - cfg.appear_before;
    if (bpm.time_of_beat(beat) > t) return;
  }
  const ResourcePack& pack = res.res_pack;
  const bool mh = multiple_hint && res.config.double_hint;
  const NoteSkin& skin = mh ? pack.note_skin_mh : pack.note_skin;
  float w = res.note_width;
  // The factor is taken from the click textures for all types of note, so drags, flicks and holds
  // widen by the same amount.
  if (mh) w *= pack.note_skin_mh.click.width() / pack.note_skin.click.width();
  CtrlObject& ctrl = cfg.ctrl;
  // The line's notes share one CtrlObject. It has to be set to this note's height before alpha, y
  // or the object matrix is read from it, or the values of the note drawn before would be used.
  ctrl.set_height(detail::note_ctrl_height(*this, static_cast<float>(cfg.line_height)));

  framework::Color color = tint;
  // The tint's own alpha is replaced, not multiplied. An animation that goes below 0 is held at 0,
  // and one without keys counts as 1.
  color.a = (object.alpha.empty() ? 1.0f : std::max(object.alpha.now(), 0.0f)) * res.alpha *
            ctrl.alpha.now_opt().value_or(1.0f);

  const double s = speed * ctrl.y.now_opt().value_or(1.0f);
  const double a = res.aspect_ratio;
  // Distance from the line in the line's own units, positive while the note is still to come. With
  // height 4.8, line height 1.6, aspect 1.6 and s = 1 it is 3 - 1 = 2.
  const double d = height / a * s - cfg.line_height / a * s;
  // With hold_partial_cover a hold is judged hidden by its tail instead of its head, so it is
  // still drawn while any part of it reaches past the line.
  const double hide =
      hold && cfg.settings.hold_partial_cover ? kind.end_height / a * s - cfg.line_height / a * s : d;

  // These cuts apply only when the area behind the line is not shown. A tap note goes once its
  // fade is over, a fake one right at its time. A note that lies behind the line before its time
  // is skipped, holds included. After its time a hold passes all three tests and is ended by
  // end_time.
  if (!cfg.draw_below) {
    if (t - AFTER_FADE >= nt) {
      if (!hold) return;
    } else if (fake && !hold && t >= nt) {
      return;
    }
    if (hide <= -HIDE_TOLERANCE && nt > t) return;
  }

  double k = 1;
  if (res.config.mods.contains(engine::config::Mods::FADE_OUT))
    k = std::clamp((nt - t - MOD_FADE) / MOD_FADE, 0.0, 1.0);
  else if (res.config.mods.contains(engine::config::Mods::FADE_IN))
    k = std::clamp((nt - t - MOD_FADE) / -MOD_FADE + 1, 0.0, 1.0);

  if (!hold) {
    const engine::SharedTexture& texture = kind.type == NoteType::Flick  ? skin.flick
                                           : kind.type == NoteType::Drag ? skin.drag
                                                                         : skin.click;
    if (!cfg.draw_below) {
      // Before its time the fade's factor is 1, which leaves out its division.
      const double late = std::min(nt - t, 0.0);
      color.a *= fake && nt <= t ? 0.0f : late == 0.0 ? 1.0f : static_cast<float>(late / AFTER_FADE + 1);
    }
    color.a *= static_cast<float>(k);
    // For a tap note the distance is part of the matrix, so its quad is centred on the origin. A
    // hold passes 0 for distance and incline below and puts its head and tail distances into the
    // quads instead.
    const Matrix model =
        res.model_stack.back() * detail::note_object_matrix(*this, ctrl, static_cast<float>(d), cfg.incline,
                                                            res.aspect_ratio, res.info.note_uniform_scale);
    const float h = texture.height() * w / texture.width();
    draw_quad_through(res, model, texture, note_layer(kind.type), -w, -h, color,
                      {{2 * w, 2 * h}, std::nullopt});
    return;
  }

  color.a *= static_cast<float>(k);
  // A hold that is judged while it still has time to run stays visible at half strength.
  if (judge.is(JudgeStatus::Tag::Judged)) color.a *= 0.5f;
  if (t >= kind.end_time) return;
  const Matrix model =
      res.model_stack.back() *
      detail::note_object_matrix(*this, ctrl, 0, 0, res.aspect_ratio, res.info.note_uniform_scale);
  // Before its time the head travels with the note, and from then on it is pinned to the line
  // while the tail keeps coming. With s = 1, aspect 2, line height 4, height 2 and end height 10,
  // d is -1 but v is 0, tail is 3 and the body is 3 long.
  const auto v = static_cast<float>(nt > t ? d : 0.0);
  const auto tail = static_cast<float>(kind.end_height / a * s - cfg.line_height / a * s);
  const float length = tail - v;
  const engine::SharedTexture& tex = skin.hold;
  const float tw = tex.width(), th = tex.height();
  // Pixel heights of two strips in the hold texture: the tail at the top (rt) and the head at the
  // bottom (rh), with the body between. For a texture 1000 high with strips of 50 and 100, v runs
  // 0 to 0.05 for the tail, 0.05 to 0.9 for the body and 0.9 to 1 for the head.
  const float rt = skin.hold_atlas[0], rh = skin.hold_atlas[1];
  const std::int8_t layer = note_layer(NoteType::Hold);
  if (pack.info.hold_repeat && skin.hold_body) {
    const engine::SharedTexture& body = *skin.hold_body;
    const float bw = body.width(), bh = body.height();
    // The source height counts repeats of the body picture, which keeps its proportions at any
    // length. Length 1.2, w = 0.1 and a 200 × 400 picture give 1.2 / 0.1 · 0.5 · 0.5 = 3 repeats.
    draw_quad_through(res, model, body, layer, -w, v, color,
                      {{2 * w, length}, framework::Rect{0, 0, 1, length / w * 0.5f * bw / bh}});
  } else {
    draw_quad_through(res, model, tex, layer, -w, v, color,
                      {{2 * w, length}, framework::Rect{0, rt / th, 1, 1 - rh / th - rt / th}});
  }
  // The head is left out once the hold has begun, unless the pack keeps it. hh is half its height,
  // rh scaled by w / tw. Normally the head ends where the body starts, from v - 2·hh to v; a
  // compact pack centres it on v, overlapping the body by hh.
  if (nt > t || pack.info.hold_keep_head) {
    const float z = rh / th;
    const float hh = w * z * th / tw;
    draw_quad_through(res, model, tex, layer, -w, pack.info.hold_compact ? v - hh : v - 2 * hh, color,
                      {{2 * w, 2 * hh}, framework::Rect{0, 1 - z, 1, z}});
  }
  // The tail mirrors the head: it starts where the body ends, or is centred on that point in a
  // compact pack.
  const float z = rt / th;
  const float ht = w * z * th / tw;
  draw_quad_through(res, model, tex, layer, -w, pack.info.hold_compact ? tail - ht : tail, color,
                    {{2 * w, 2 * ht}, framework::Rect{0, 0, 1, z}});
}

// ---- videos --------------------------------------------------------------------------------

std::optional<std::array<framework::QuadVertex, 4>> video_quad(const VideoState& v, double t, float aspect,
                                                               framework::Color color,
                                                               const std::optional<VideoScale>& scale) {
  // The video shows from its start up to, but not including, start + duration. The height test
  // also guards the division for r.
  if (t - v.start < 0 || t - v.start >= v.duration || !v.has_frame || v.height == 0) return std::nullopt;
  // The box covers the whole chart area, 2 wide and 2 / aspect high, so q below is simply the
  // aspect ratio. tu, tv, tw and th are the part of the picture laid over it.
  float x0 = -1, w = 2, y0 = -1 / aspect, h = 2 / aspect;
  float tu = 0, tv = 0, tw = 1, th = 1;
  const float r = static_cast<float>(v.width) / static_cast<float>(v.height);
  const float q = 2 / h;
  switch (v.scale) {
    case engine::ScaleType::CropCenter:
      // When the box is wider than the picture, the full width is kept and the height cropped
      // evenly. A 4:3 picture in a 16:9 box gives th = 1.333 / 1.778 = 0.75 and tv = 0.125.
      if (q > r) {
        th = r / q;
        tv = 0.5f - th / 2;
      } else {
        tw = q / r;
        tu = 0.5f - tw / 2;
      }
      break;
    case engine::ScaleType::Inside:
      // The comparison is the same but the other axis changes: the window grows past the picture
      // instead of shrinking into it. The 4:3 picture in a 16:9 box gets tw = 1.333 and tu =
      // -0.167, leaving a margin on either side.
      if (q > r) {
        tw = q / r;
        tu = 0.5f - tw / 2;
      } else {
        th = r / q;
        tv = 0.5f - th / 2;
      }
      break;
    case engine::ScaleType::Fit:
      break;
  }
  if (scale) {
    // One axis at a time: the box side, its start and the texture window.
    auto apply = [](std::uint8_t mode, float s, float& start, float& side, float& t0, float& tside,
                    float base) {
      // Mode 1 resizes the box and leaves the texture window whole, so the picture is stretched or
      // squeezed. A negative scale swaps the ends of the window, which mirrors the picture.
      if (mode == 1) {
        side = 2 * std::abs(s);
        if (s < 0) {
          t0 += tside;
          tside = -tside;
        }
      } else if (mode == 2) {
        // Mode 2 crops around the middle: box and window shrink together, so the picture keeps its
        // size. On x, s = 0.5 turns the box -1..1 into -0.5..0.5 and the window 0..1 into
        // 0.25..0.75. Scales beyond 1 are capped. start and t0 are moved first because they need
        // the uncut sides.
        const float k = std::min(std::abs(s), 1.0f);
        start = (1 - k) * side / 2 + base;
        t0 += (1 - k) * tside / 2;
        side *= k;
        tside *= k;
        if (s < 0) {
          t0 += tside;
          tside = -tside;
        }
      }
    };
    apply(scale->x_mode, scale->sx, x0, w, tu, tw, -1.0f);
    apply(scale->y_mode, scale->sy, y0, h, tv, th, -1 / aspect);
  }
  const framework::ColorBytes c = framework::to_bytes(
      {color.r * (1 - v.dim), color.g * (1 - v.dim), color.b * (1 - v.dim), color.a * v.alpha});
  auto vertex = [&c](float x, float y, float u, float vv) {
    return framework::QuadVertex{{x, y, 0}, {u, vv}, {c.r, c.g, c.b, c.a}};
  };
  // Row by row, not around the edge. The index list in render_video relies on this order, with 0
  // and 3 as the shared diagonal.
  return std::array{vertex(x0, y0, tu, tv), vertex(x0 + w, y0, tu + tw, tv), vertex(x0, y0 + h, tu, tv + th),
                    vertex(x0 + w, y0 + h, tu + tw, tv + th)};
}

VideoState video_state(const Video& video) {
  return {video.start_time(),
          video.duration(),
          video.has_picture(),
          video.width(),
          video.height(),
          video.scale(),
          video.dim().now_opt().value_or(0.0f),
          video.alpha().now_opt().value_or(1.0f)};
}

// The picture comes from the video's material, so the batcher's texture is cleared. The default
// material is put back afterwards, or the lines that follow would be drawn with the video's.
void render_video(Video& video, double t, float aspect, framework::Color color,
                  const std::optional<VideoScale>& scale) {
  const auto quad = video_quad(video_state(video), t, aspect, color, scale);
  if (!quad) return;
  auto gl = framework::get_internal_gl();
  framework::gl_use_material(video.material());
  static constexpr std::uint16_t INDICES[6] = {0, 2, 3, 0, 1, 3};
  gl.quad_gl.texture(std::nullopt);
  gl.quad_gl.geometry(std::span<const framework::QuadVertex>(*quad), std::span<const std::uint16_t>(INDICES));
  framework::gl_use_default_material();
}

// ---- lines ---------------------------------------------------------------------------------

std::pair<float, float> normal_line_extent(const Resource& res, const ChartSettings& settings) {
  // This is half the line's length, since the caller draws from -length to length. With
  // aspect_scaled_line both values shrink as the chart widens; at a ratio of 1.5 the thickness
  // equals the fixed 0.01.
  float length = res.info.line_length * settings.line_length_factor;
  float thickness = 0.01f;
  if (settings.aspect_scaled_line) {
    length /= res.aspect_ratio;
    thickness = 0.015f / res.aspect_ratio;
  }
  return {length, thickness};
}

namespace {

// Adds one dot to the line's canvas, which is kept from frame to frame so that dots build up into
// a stroke. The dot sits at the origin of the model matrix the caller has pushed.
// JudgeLine::render lays the canvas over the chart afterwards.
void paint(PaintLine& line, ChartUi& ui, framework::Color color, float alpha) {
  auto gl = framework::get_internal_gl();
  auto& ctx = framework::get_quad_context();
  // Read before the pass is switched, because both have to be put back at the end.
  const auto viewport = gl.quad_gl.get_viewport();
  const auto pass = gl.quad_gl.get_render_pass();
  std::int32_t w = 0, h = 0;
  if (viewport) {
    w = viewport->w;
    h = viewport->h;
  } else if (pass) {
    const window::Texture t = pass->texture(ctx);
    w = support::saturating_cast<std::int32_t>(static_cast<double>(t.width));
    h = support::saturating_cast<std::int32_t>(static_cast<double>(t.height));
  } else {
    w = support::saturating_cast<std::int32_t>(framework::screen_width());
    h = support::saturating_cast<std::int32_t>(framework::screen_height());
  }
  // A minimised window has nothing to paint into this frame.
  if (w <= 0 || h <= 0) return;
  auto canvas = line.canvas.borrow();
  // The canvas keeps the size it was made with.
  if (!canvas->target)
    canvas->target = framework::render_target(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  // Geometry still queued belongs to the outer pass and has to leave before the switch. The second
  // flush below does the same for the dot, which would otherwise land on the chart.
  gl.flush();
  gl.quad_gl.render_pass(canvas->target->render_pass);
  gl.quad_gl.viewport(std::nullopt);
  const float brush = line.brush.now_opt().value_or(0.0f);
  if (brush > 0) {
    color.a = std::max(alpha, 0.0f) * 2.55f;
    // The brush is a diameter-like size in pixels against a canvas 2 units wide: 24 on a width of
    // 1200 gives a radius of 0.04.
    ui.fill_circle(0, 0, brush / static_cast<float>(w) * 2, color);
    canvas->painted = true;
  } else if (canvas->painted) {
    // A brush of 0 or less wipes the canvas, and `painted` makes that happen once instead of every
    // frame.
    framework::clear_background(framework::BLANK);
    canvas->painted = false;
  }
  gl.flush();
  gl.quad_gl.render_pass(pass);
  gl.quad_gl.viewport(viewport.value_or(framework::IRect{0, 0, w, h}));
}

}  // namespace

// Draws the line's own picture through the batcher at once and sends its notes to the note buffer.
// Two matrix stacks are in play: res.model_stack places the notes, and its top is pushed onto the
// batcher's stack for shapes and text.
void JudgeLine::render(ChartUi& ui, Resource& res, std::span<const JudgeLine> lines, BpmList& bpm,
                       const ChartSettings& settings, std::size_t index) {
  // May be negative: drawing clamps it to 0, while the value itself is kept for the codes read
  // further down.
  const float alpha = object.alpha.now_opt().value_or(1.0f) * res.alpha;
  // The line's own colour, or the fallback the kind of line takes.
  const bool has_own = !color.empty();
  const framework::Color own_color = has_own ? to_color(color.now()) : framework::WHITE;
  auto own_or = [&](framework::Color fallback) { return has_own ? own_color : fallback; };
  const float rotation = now_rotation(lines);
  const auto [px, py] = now_position(res, lines);
  auto gl = framework::get_internal_gl();
  const float aspect = res.aspect_ratio;

  res.with_model(Matrix::translation(px, py) * Matrix::rotation(rotation * DEG_TO_RAD), [&](Resource& r) {
    if (r.config.chart_debug) {
      gl.quad_gl.push_model_matrix(r.model_stack.back().to_mat4());
      const std::string text = std::to_string(index);
      ui.draw_text({text, {0, -0.01f}, {0.5f, 1.0f}, 0.8f, framework::WHITE, {true, false, false}});
      gl.quad_gl.pop_model_matrix();
    }
    const Matrix scale =
        Matrix::scaling(object.scale_x.now_opt().value_or(1.0f), object.scale_y.now_opt().value_or(1.0f));
    // The scale is pushed for the line's picture alone. The notes are drawn after this scope ends
    // and keep their size.
    r.with_model(scale, [&](Resource& rs) {
      gl.quad_gl.push_model_matrix(rs.model_stack.back().to_mat4());
      std::visit(
          [&](auto& k) {
            using K = std::decay_t<decltype(k)>;
            framework::Color c = own_or(framework::WHITE);
            c.a = std::max(alpha, 0.0f);
            if constexpr (std::is_same_v<K, NormalLine>) {
              framework::Color lc = own_or(rs.judge_line_color);
              // A plain line multiplies its alpha into the colour's own, whereas the other kinds
              // replace the colour's alpha with it.
              lc.a *= std::max(alpha, 0.0f);
              const auto [length, thickness] = normal_line_extent(rs, settings);
              framework::draw_line(-length, 0, length, 0, thickness, lc);
            } else if constexpr (std::is_same_v<K, TextureLine>) {
              // This leaves only the visitor, so the matrix is still popped and the notes of an
              // invisible line are still drawn.
              if (c.a == 0) return;
              const float w = k.texture.width(), h = k.texture.height();
              framework::DrawTextureParams p;
              p.dest_size = framework::Vec2{w, h};
              p.flip_y = true;
              framework::draw_texture_ex(k.texture.texture(), -w / 2, -h / 2, c, p);
            } else if constexpr (std::is_same_v<K, GifLine>) {
              const engine::SharedTexture* frame =
                  k.frames.frame_at_progress(k.frame.now_opt().value_or(0.0f));
              if (!frame) return;
              const float w = frame->width(), h = frame->height();
              framework::DrawTextureParams p;
              p.dest_size = framework::Vec2{w, h};
              p.flip_y = true;
              framework::draw_texture_ex(frame->texture(), -w / 2, -h / 2, c, p);
            } else if constexpr (std::is_same_v<K, TextLine>) {
              const std::string text = k.text.now_opt().value_or(std::string());
              gl.quad_gl.push_model_matrix(framework::Mat4::scale(1, -1, 1));
              ui.draw_text({text, {0, 0}, {0.5f, 0.5f}, 1.0f, c, {true, true, false}});
              gl.quad_gl.pop_model_matrix();
            } else if constexpr (std::is_same_v<K, PaintLine>) {
              paint(k, ui, own_or(framework::WHITE), alpha);
            }
          },
          kind);
      gl.quad_gl.pop_model_matrix();
    });

    // Drawn after the line's matrix is popped, so the canvas covers the whole chart area however
    // the line is placed or turned.
    if (auto* p = std::get_if<PaintLine>(&kind)) {
      const PaintCanvas& canvas = p->canvas.get();
      if (canvas.painted && canvas.target) {
        framework::DrawTextureParams params;
        params.dest_size = framework::Vec2{2, 2 / aspect};
        framework::draw_texture_ex(canvas.target->texture, -1, -1 / aspect, framework::WHITE, params);
      }
    }

    // The borrow has to last through all the notes, because cfg keeps a reference to the object
    // and each note changes it.
    auto ctrl_guard = ctrl.borrow();
    NoteRenderConfig cfg{settings, *ctrl_guard};
    cfg.line_height = height.now_opt().value_or(0.0f);
    cfg.incline = incline.empty() ? 0.0f : std::sin(incline.now() * DEG_TO_RAD);
    cfg.draw_below = show_below;
    // A negative alpha hides the line, and without alpha_extension its notes too. With it, the
    // whole part is a code: 1 hides the notes, 2 hides those behind the line, and 100 to 999 sets
    // a lead in tenths of a beat, so -125 gives 2.5 beats.
    if (alpha < 0) {
      if (!settings.alpha_extension) return;
      const auto code = support::saturating_cast<std::uint32_t>(std::floor(-alpha));
      if (code == 1) return;
      if (code == 2) cfg.draw_below = false;
      if (code >= 100 && code <= 999) cfg.appear_before = (code - 100) / 10.0;
    }

    // Finds how far the screen reaches above and below the line in the line's own frame, with a
    // margin of 0.1 at the left and right. NaN corners are skipped; if all four are, both bounds
    // end at -infinity.
    float top = -std::numeric_limits<float>::infinity(), low = std::numeric_limits<float>::infinity();
    for (Vec2 corner : {Vec2{-1.1f, -1}, Vec2{-1.1f, 1}, Vec2{1.1f, -1}, Vec2{1.1f, 1}}) {
      const Vec2 p = r.screen_to_world(corner);
      if (!std::isnan(p.y)) {
        top = std::max(top, p.y);
        low = std::min(low, p.y);
      }
    }
    // Multiplying by the aspect ratio turns the bounds into units of note height, undoing the
    // division in Note::render. `bottom` is negated because the lower side is drawn mirrored and
    // measures its distance upwards too.
    top *= aspect;
    const float bottom = -low * aspect;
    const bool aggressive = r.config.aggressive;
    // Each index starts a run of notes of equal speed. The aggressive cut leaves the run at the
    // first note past the limit, so heights must ascend within it. With bound 1.5 and speed 0.5
    // the limit is 3, and a note 3.5 above the line ends the run.
    auto walk = [&](const std::vector<std::uint32_t>& runs, float bound, bool above_side) {
      for (std::uint32_t k : runs) {
        const double s = notes[k].speed;
        const double limit = bound / s;
        for (std::size_t j = k; j < notes.size(); ++j) {
          Note& n = notes[j];
          if (n.speed != s || (above_side && !n.above)) break;
          if (aggressive && n.height - cfg.line_height + n.object.translation_y.now() > limit) break;
          n.render(r, cfg, bpm);
        }
      }
    };
    // The first complex_count notes are tested one by one for their side and never cut by height.
    for (std::uint32_t i = 0; i < cache.complex_count && i < notes.size(); ++i)
      if (notes[i].above) notes[i].render(r, cfg, bpm);
    walk(cache.above_runs, top, true);
    // With y mirrored, notes on the lower side go through the same formulas as those above.
    r.with_model(Matrix::scaling(1, -1), [&](Resource& rb) {
      for (std::uint32_t i = 0; i < cache.complex_count && i < notes.size(); ++i)
        if (!notes[i].above) notes[i].render(rb, cfg, bpm);
      walk(cache.below_runs, bottom, false);
    });
  });
}

// The order matters: videos lie under the lines, notes are buffered while the lines are drawn, and
// effects need the finished picture.
void ChartModel::render(ChartUi& ui, Resource& res) {
  auto gl = framework::get_internal_gl();
  const bool flip = res.config.mods.contains(engine::config::Mods::FLIP_X);
  // This flip stays in force through flush_note_buffer. The note quads were placed by
  // res.model_stack alone, which knows nothing of it.
  gl.quad_gl.push_model_matrix(framework::Mat4::scale(flip ? -1.0f : 1.0f, -1, 1));
  for (ExtraVideo& v : extra.videos) {
    Video* video = v.video.get();
    if (!video) continue;
    // An attachment to a line the chart does not have is drawn unattached (the link check
    // refuses such charts before they get here).
    if (v.attach && v.attach->line < lines.size()) {
      const VideoAttach& at = *v.attach;
      const JudgeLine& line = lines[static_cast<std::size_t>(at.line)];
      const framework::Color c = line.color.empty() ? res.judge_line_color : to_color(line.color.now());
      const VideoScale scale{line.object.scale_x.now_opt().value_or(1.0f),
                             line.object.scale_y.now_opt().value_or(1.0f), at.scale_x_mode, at.scale_y_mode};
      const auto [px, py] = line.now_position(res, lines);
      const float angle = line.now_rotation(lines) * DEG_TO_RAD * at.rotation_factor;
      // The inner flip of y cancels the chart's, so the picture stands upright, as the unattached
      // branch does with its own scale.
      const Matrix m = Matrix::translation(px * at.position_x_factor, py * at.position_y_factor) *
                       Matrix::scaling(1, -1) * Matrix::rotation(angle);
      gl.quad_gl.push_model_matrix(m.to_mat4());
      render_video(*video, res.time, res.aspect_ratio, c, scale);
    } else {
      gl.quad_gl.push_model_matrix(framework::Mat4::scale(1, -1, 1));
      render_video(*video, res.time, res.aspect_ratio, framework::WHITE, std::nullopt);
    }
    gl.quad_gl.pop_model_matrix();
  }
  {
    auto bpm = bpm_list.borrow();
    // `order` sets which line covers which. Its entries are used as indices unchecked, so they
    // must lie within `lines`.
    for (std::uint32_t i : order) lines[i].render(ui, res, lines, *bpm, settings, i);
  }
  flush_note_buffer(res.note_buffer);
  if (res.config.sample_count >= 2) {
    // The queued notes must reach the multisampled buffer before blit copies it, or they would be
    // missing from the picture the effects read.
    gl.flush();
    if (res.chart_target) res.chart_target->blit();
  }
  if (!res.no_effect) {
    // Effects work on the picture as it shows, so the mirror of the chart is undone.
    if (flip) gl.quad_gl.push_model_matrix(framework::Mat4::scale(-1, 1, 1));
    for (Effect& e : extra.effects) e.render(res);
    if (flip) gl.quad_gl.pop_model_matrix();
  }
  gl.quad_gl.pop_model_matrix();
}

}  // namespace chart::core
