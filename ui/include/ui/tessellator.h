#pragma once
// Vector paths and their tessellation into triangles: paths of lines, quadratic and cubic
// curves and circular arcs, flattened to a tolerance, filled by the even-odd (or non-zero)
// rule and stroked with caps and joins. Output goes through a sink that numbers vertices
// with 16 bits, so one shape holds at most 65,536 of them.

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/color.h"
#include "framework/math.h"

namespace ui {

using framework::Vec2;

enum class PathVerb : std::uint8_t { Begin, Line, Quadratic, Cubic, Close, End };

// A built path: verbs and their points (Begin 1, Line 1, Quadratic 2, Cubic 3, Close and
// End none). Every sub-path starts with Begin and ends with Close or End.
struct Path {
  std::vector<PathVerb> verbs;
  std::vector<Vec2> points;
  bool empty() const { return verbs.empty(); }
};

class PathBuilder {
 public:
  void begin(Vec2 at);
  void line_to(Vec2 to);
  void quadratic_to(Vec2 control, Vec2 to);
  void cubic_to(Vec2 c1, Vec2 c2, Vec2 to);
  // A circular or elliptic arc about `center` from the current point, sweeping `sweep`
  // radians (positive: towards increasing angle), cut into quadratic pieces of at most π/4.
  // The sweep is limited to one full turn.
  void arc(Vec2 center, Vec2 radii, float sweep);
  void close();
  void end();
  // A closed rectangle with all four corners rounded by |radius| (capped to half the
  // shorter side), wound from the top-left corner towards +x.
  void add_rounded_rect(framework::Rect rect, float radius);
  Path build();

 private:
  void finish_open();
  Path path_;
  bool open_ = false;
  Vec2 current_{};
  Vec2 start_{};
};

enum class FillRule : std::uint8_t { EvenOdd, NonZero };
enum class LineCap : std::uint8_t { Butt, Square, Round };
enum class LineJoin : std::uint8_t { Miter, Bevel };

struct FillOptions {
  float tolerance = 0.1f;
  FillRule rule = FillRule::EvenOdd;
};

struct StrokeOptions {
  float line_width = 1.0f;
  float miter_limit = 4.0f;
  float tolerance = 0.1f;
  LineCap start_cap = LineCap::Butt;
  LineCap end_cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
};

// Receives the triangles of one shape. A vertex the sink refuses (no index left) aborts it.
class GeometrySink {
 public:
  virtual ~GeometrySink() = default;
  virtual std::optional<std::uint16_t> add_vertex(Vec2 position) = 0;
  virtual void add_triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) = 0;
};

enum class TessError : std::uint8_t {
  TooManyVertices,  // the sink refused a vertex
  BadInput,         // a coordinate or the tolerance is not usable (NaN, infinite)
};

// Polylines of a path flattened to a tolerance; `closed` per sub-path.
struct Polylines {
  std::vector<Vec2> points;
  std::vector<std::uint32_t> starts;  // first point of each sub-path; one extra at the end
  std::vector<bool> closed;
};
// Replaces `out` with the flattened path. False when a point is not finite.
bool flatten(const Path& path, float tolerance, Polylines& out);
// Segments that approximate an arc of `radius` and `angle` radians within `tolerance`.
std::uint32_t arc_segments(float radius, float angle, float tolerance);

class FillTessellator {
 public:
  std::optional<TessError> tessellate_path(const Path& path, const FillOptions& options, GeometrySink& sink);
  std::optional<TessError> tessellate_circle(Vec2 center, float radius, const FillOptions& options,
                                             GeometrySink& sink);

 private:
  std::optional<TessError> fill_polylines(const FillOptions& options, GeometrySink& sink);
  struct Edge {
    Vec2 top, bottom;
    int winding;
    float cached_y;
    std::uint16_t cached_index;
    bool has_cache;
  };
  Polylines lines_;
  std::vector<Edge> edges_;
  std::vector<float> ys_;
  std::vector<std::uint32_t> active_;
  std::vector<std::pair<float, std::uint32_t>> order_;
};

class StrokeTessellator {
 public:
  std::optional<TessError> tessellate_path(const Path& path, const StrokeOptions& options,
                                           GeometrySink& sink);

 private:
  struct Side {
    std::uint16_t in_l, in_r, out_l, out_r;
  };
  Polylines lines_;
  std::vector<Vec2> run_;
  std::vector<Side> sides_;
};

}  // namespace ui
