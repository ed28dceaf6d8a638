#pragma once
// What the frame driver asks of the immediate-mode widget toolkit, its draw list, and its
// bridge to the window clipboard.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/quad_gl.h"
#include "framework/texture.h"

namespace framework {

// A toolkit vertex: position, texture coordinates and f32 colour.
using UiVertex = ColorVertex;

// One call of the toolkit's collected draw list. No texture means the toolkit atlas; the
// clip rectangle is in physical pixels.
struct UiDrawCall {
  std::vector<UiVertex> vertices;
  std::vector<std::uint16_t> indices;
  std::optional<Texture2D> texture;
  std::optional<Rect> clip;
};

// The toolkit's door to the window clipboard.
class ClipboardBridge {
 public:
  virtual ~ClipboardBridge() = default;
  virtual std::optional<std::string> get() = 0;
  virtual void set(const std::string& text) = 0;
};

// The clipboard of the window behind the current graphics context.
class WindowClipboard final : public ClipboardBridge {
 public:
  std::optional<std::string> get() override;
  void set(const std::string& text) override;
};

// What the frame driver asks of the immediate-mode widget toolkit, once per frame in this
// order: feed_input (before the main routine), render (after the application's batch was
// drawn), new_frame (with the frame's delta). render replaces the list's calls with this
// frame's, and may reuse the storage of the old ones.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual void feed_input() = 0;
  virtual void render(std::vector<UiDrawCall>& draw_list) = 0;
  virtual void new_frame(float delta) = 0;
  // The texture of calls without their own; none falls back to the white texture.
  virtual std::optional<Texture2D> atlas_texture() = 0;
};

// Stands in for the widget toolkit in tests of the frame driver: draws nothing, and drains
// the toolkit's character stack as the toolkit would, so it cannot grow without bound.
class NullToolkit final : public Toolkit {
 public:
  void feed_input() override;
  void render(std::vector<UiDrawCall>& draw_list) override { draw_list.clear(); }
  void new_frame(float) override {}
  std::optional<Texture2D> atlas_texture() override { return std::nullopt; }
};

// The toolkit's shader pair: colour/255 through "Projection" × "Model", times "Texture".
extern const std::string_view TOOLKIT_VERTEX_SHADER;
extern const std::string_view TOOLKIT_FRAGMENT_SHADER;

}  // namespace framework
