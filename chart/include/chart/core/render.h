#pragma once
// Drawing the chart: judge lines through the batcher, notes as quads collected in the
// resource's note buffer and drawn together, layered by kind.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "chart/core/chart.h"
#include "chart/core/matrix.h"
#include "chart/core/note.h"
#include "engine/ext/shared_texture.h"
#include "engine/ext/texture_fill.h"
#include "framework/color.h"
#include "framework/math.h"
#include "framework/quad_gl.h"

namespace chart::core {

class Resource;
class NoteBuffer;
class Video;

// What the chart drawing needs of the UI toolkit: text and filled circles in the current
// transform. The toolkit's UI context implements it; tests record the calls.
class ChartUi {
 public:
  struct Text {
    std::string_view text;
    framework::Vec2 position;
    framework::Vec2 anchor;  // fractions of the text box
    float size = 1.0f;       // 1.0 is 0.04 of the target's width
    framework::Color color = framework::WHITE;
    // The three layout switches of the toolkit's text builder, in its order.
    std::array<bool, 3> switches{true, false, false};
  };
  virtual ~ChartUi() = default;
  virtual void draw_text(const Text& text) = 0;
  virtual void fill_circle(float x, float y, float radius, framework::Color color) = 0;
};

// What a line hands to the drawing of each of its notes.
struct NoteRenderConfig {
  const ChartSettings& settings;
  CtrlObject& ctrl;
  double line_height = 0;
  double appear_before = std::numeric_limits<double>::infinity();  // beats
  float incline = 0;                                               // sine of the line's incline
  bool draw_below = false;
};

// Half-length and thickness of a plain judge line in chart units.
std::pair<float, float> normal_line_extent(const Resource& res, const ChartSettings& settings);

// Layers of the note quads: holds lowest, then drags, clicks, flicks.
std::int8_t note_layer(NoteType type);

struct QuadParams {
  framework::Vec2 size;                   // destination width and height
  std::optional<framework::Rect> source;  // in texture coordinates; the whole texture when none
};

// One quad through the top of the model stack into the note buffer; nothing when its height
// is negative or it lies wholly outside the screen square.
void draw_note_quad(Resource& res, const engine::SharedTexture& texture, std::int8_t layer, float x, float y,
                    framework::Color color, const QuadParams& params);

// Draws the collected quads in key order and empties the buffer (its storage is kept).
void flush_note_buffer(NoteBuffer& buffer);

// What the drawing of a background video reads of it at the current time.
struct VideoState {
  double start = 0;     // chart seconds
  double duration = 0;  // seconds
  bool has_frame = false;
  std::uint32_t width = 0, height = 0;  // of a picture
  engine::ScaleType scale = engine::ScaleType::CropCenter;
  float dim = 0;    // its dim animation now
  float alpha = 1;  // its alpha animation now
};
VideoState video_state(const Video& video);

// The scale of the line a video is attached to, with the attachment's two modes.
struct VideoScale {
  float sx = 1, sy = 1;
  std::uint8_t x_mode = 0, y_mode = 0;
};

// The four vertices of a video's quad at chart time `t` over the chart area of aspect
// ratio `aspect`, in the order the indices 0, 2, 3, 0, 1, 3 draw; none when the video is
// not showing.
std::optional<std::array<framework::QuadVertex, 4>> video_quad(const VideoState& video, double t,
                                                               float aspect, framework::Color color,
                                                               const std::optional<VideoScale>& scale);

// Draws the video's current picture over the chart area (in the current model transform)
// with its material: the quad above, without a texture of the batcher's own.
void render_video(Video& video, double t, float aspect, framework::Color color,
                  const std::optional<VideoScale>& scale);

// The red fade of a note judged Bad, where it was judged.
struct BadNote {
  NoteType kind = NoteType::Click;  // never a hold
  double time = 0;                  // from when the fade runs
  Matrix transform;                 // in chart space

  // Adds its quad; false once the fade is over.
  bool render(Resource& res) const;
};

}  // namespace chart::core
