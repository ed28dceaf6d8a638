/*
 * Turns paths of lines and curves into triangles for a GeometrySink. PathBuilder records verbs and
 * their points, and flatten reduces these to polylines within a tolerance. FillTessellator then
 * covers the inside, with a fan for a single convex outline and a sweep over slabs for the rest,
 * while StrokeTessellator lays a quad along each segment and adds joins and caps. Non-finite
 * flattened points give BadInput before anything reaches the sink; a refused vertex gives
 * TooManyVertices, with the earlier geometry already written. The tessellators keep their working
 * buffers as members, so one instance can serve only one call at a time.
 */
#include "ui/tessellator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace ui {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// More segments than this per curve add nothing visible and would only let a zero
// tolerance run away.
constexpr double kMaxCurveSegments = 1024;
constexpr std::uint32_t kMaxArcSegments = 1u << 14;

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float length(Vec2 a) { return std::hypot(a.x, a.y); }
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::uint32_t segments_for(double wanted) {
  if (!(wanted >= 1)) return 1;  // also NaN (an infinite tolerance gives 0)
  if (wanted > kMaxCurveSegments) return static_cast<std::uint32_t>(kMaxCurveSegments);
  return static_cast<std::uint32_t>(std::ceil(wanted));
}

// Writes vertices and triangles to a sink; after the first refused vertex it only counts.
struct Emitter {
  GeometrySink& sink;
  bool failed = false;
  // After a refusal this returns 0 as a filler index; tri drops the triangles that would use it,
  // so callers can finish a shape without checking each vertex.
  std::uint16_t add(Vec2 p) {
    if (failed) return 0;
    auto i = sink.add_vertex(p);
    if (!i) {
      failed = true;
      return 0;
    }
    return *i;
  }
  void tri(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    if (!failed) sink.add_triangle(a, b, c);
  }
  std::optional<TessError> result() const {
    return failed ? std::optional<TessError>(TessError::TooManyVertices) : std::nullopt;
  }
};

}  // namespace

// ---- Paths -----------------------------------------------------------------------------

void PathBuilder::finish_open() {
  if (open_) end();
}

void PathBuilder::begin(Vec2 at) {
  finish_open();
  path_.verbs.push_back(PathVerb::Begin);
  path_.points.push_back(at);
  current_ = at;
  start_ = at;
  open_ = true;
}

void PathBuilder::line_to(Vec2 to) {
  if (!open_) return begin(to);
  path_.verbs.push_back(PathVerb::Line);
  path_.points.push_back(to);
  current_ = to;
}

void PathBuilder::quadratic_to(Vec2 control, Vec2 to) {
  // Unlike line_to, a curve starts an outline at the current point, which after close is the
  // closed outline's start; flatten relies on a point standing before each curve.
  if (!open_) begin(current_);
  path_.verbs.push_back(PathVerb::Quadratic);
  path_.points.push_back(control);
  path_.points.push_back(to);
  current_ = to;
}

void PathBuilder::cubic_to(Vec2 c1, Vec2 c2, Vec2 to) {
  if (!open_) begin(current_);
  path_.verbs.push_back(PathVerb::Cubic);
  path_.points.push_back(c1);
  path_.points.push_back(c2);
  path_.points.push_back(to);
  current_ = to;
}

// Follows an ellipse from the current point in quadratics of at most 45 degrees each. The current
// point sets the start angle but is not moved, so if it lies off the ellipse the first piece still
// starts there.
void PathBuilder::arc(Vec2 center, Vec2 radii, float sweep) {
  const Vec2 from = current_;
  // At the centre there is no start angle to measure. A rounded rect of radius 0 returns here and
  // keeps the sharp corners its lines reach.
  if (std::abs(from.x - center.x) < 1e-6f && std::abs(from.y - center.y) < 1e-6f) return;
  if (!(radii.x != 0 && radii.y != 0)) return;
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
  if (!std::isfinite(sweep)) return;
  const auto pieces = static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 4)));
  if (pieces <= 0) return;
  const float step = sweep / static_cast<float>(pieces);
  float a = std::atan2((from.y - center.y) / radii.y, (from.x - center.x) / radii.x);
  // The control point is where the tangents at both ends of a piece meet, farther out than the
  // ellipse by this factor: 1 / cos(22.5 degrees) = 1.082 for a 45 degree piece.
  const float stretch = 1.0f / std::cos(step / 2);
  for (int i = 0; i < pieces; ++i) {
    const float b = a + step;
    const float mid = a + step / 2;
    const Vec2 control{center.x + radii.x * std::cos(mid) * stretch,
                       center.y + radii.y * std::sin(mid) * stretch};
    const Vec2 to{center.x + radii.x * std::cos(b), center.y + radii.y * std::sin(b)};
    quadratic_to(control, to);
    a = b;
  }
}

void PathBuilder::close() {
  if (!open_) return;
  path_.verbs.push_back(PathVerb::Close);
  open_ = false;
  current_ = start_;  // a closed outline ends where it began
}

// Leaves the current point at the outline's last point. A stroke gets caps at the two ends, while
// a fill joins them as if closed.
void PathBuilder::end() {
  if (!open_) return;
  path_.verbs.push_back(PathVerb::End);
  open_ = false;
}

void PathBuilder::add_rounded_rect(framework::Rect rect, float radius) {
  const float x0 = std::min(rect.x, rect.x + rect.w), x1 = std::max(rect.x, rect.x + rect.w);
  const float y0 = std::min(rect.y, rect.y + rect.h), y1 = std::max(rect.y, rect.y + rect.h);
  // Capped at half the shorter side so that corners cannot overlap: a radius of 0.3 on a 0.4 by 1
  // rect becomes 0.2.
  const float r = std::min({std::abs(radius), (x1 - x0) / 2, (y1 - y0) / 2});
  const float q = kPi / 2;
  begin({x0 + r, y0});
  line_to({x1 - r, y0});
  arc({x1 - r, y0 + r}, {r, r}, q);
  line_to({x1, y1 - r});
  arc({x1 - r, y1 - r}, {r, r}, q);
  line_to({x0 + r, y1});
  arc({x0 + r, y1 - r}, {r, r}, q);
  line_to({x0, y0 + r});
  arc({x0 + r, y0 + r}, {r, r}, q);
  close();
}

Path PathBuilder::build() {
  finish_open();
  Path out = std::move(path_);
  path_ = {};
  return out;
}

// ---- Flattening ------------------------------------------------------------------------

bool flatten(const Path& path, float tolerance, Polylines& out) {
  out.points.clear();
  out.starts.clear();
  out.closed.clear();
  std::size_t p = 0;
  bool open = false;
  const double tol = tolerance;
  auto push = [&](Vec2 v) { out.points.push_back(v); };
  for (PathVerb verb : path.verbs) {
    switch (verb) {
      case PathVerb::Begin:
        if (open) out.closed.push_back(false);
        out.starts.push_back(static_cast<std::uint32_t>(out.points.size()));
        push(path.points[p++]);
        open = true;
        break;
      case PathVerb::Line:
        push(path.points[p++]);
        break;
      case PathVerb::Quadratic: {
        const Vec2 a = out.points.back(), c = path.points[p], b = path.points[p + 1];
        p += 2;
        // A quadratic's second derivative is the constant 2 * dd, so n equal pieces stray from the
        // curve by at most |dd| / (4 * n * n); solving for n gives the root below. |dd| = 1 with a
        // tolerance of 0.0625 gives n = 2.
        const Vec2 dd = a - c * 2 + b;
        const std::uint32_t n = segments_for(std::sqrt(length(dd) / (4 * tol)));
        for (std::uint32_t i = 1; i <= n; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
          push(i == n ? b : a * (u * u) + c * (2 * u * t) + b * (t * t));
        }
        break;
      }
      case PathVerb::Cubic: {
        const Vec2 a = out.points.back(), c1 = path.points[p], c2 = path.points[p + 1],
                   b = path.points[p + 2];
        p += 3;
        // A cubic's second derivative is at most 6 * m long, which bounds the error by 0.75 * m /
        // (n * n): m = 3 with a tolerance of 0.25 gives n = 3.
        const float m = std::max(length(a - c1 * 2 + c2), length(c1 - c2 * 2 + b));
        const std::uint32_t n = segments_for(std::sqrt(0.75 * m / tol));
        for (std::uint32_t i = 1; i <= n; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
          push(i == n ? b : a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + b * (t * t * t));
        }
        break;
      }
      case PathVerb::Close:
      case PathVerb::End:
        if (open) out.closed.push_back(verb == PathVerb::Close);
        open = false;
        break;
    }
  }
  if (open) out.closed.push_back(false);
  // The extra entry marks the end, so outline s runs from starts[s] up to starts[s + 1]: a closed
  // triangle followed by a single line gives 0, 3, 5.
  out.starts.push_back(static_cast<std::uint32_t>(out.points.size()));
  return std::all_of(out.points.begin(), out.points.end(), finite);
}

std::uint32_t arc_segments(float radius, float angle, float tolerance) {
  const float r = std::abs(radius);
  if (!(r > 0) || !std::isfinite(angle)) return 1;
  float step = kPi;
  // The middle of a chord lies r * (1 - cos(step / 2)) inside the arc; this is the step at which
  // that equals the tolerance. For r = 1 and 0.3 it is about 91 degrees, so a full circle takes 4
  // segments.
  if (tolerance < r) step = 2 * std::acos(1 - tolerance / r);
  // Reached when the tolerance is 0 or so small beside r that the step rounds to 0, and when it is
  // negative, where acos gives NaN.
  if (!(step > 0)) return kMaxArcSegments;
  const double n = std::ceil(std::abs(angle) / step);
  if (!(n >= 1)) return 1;
  return n > kMaxArcSegments ? kMaxArcSegments : static_cast<std::uint32_t>(n);
}

// ---- Fill ------------------------------------------------------------------------------

std::optional<TessError> FillTessellator::tessellate_path(const Path& path, const FillOptions& options,
                                                          GeometrySink& sink) {
  if (!flatten(path, options.tolerance, lines_)) return TessError::BadInput;
  return fill_polylines(options, sink);
}

std::optional<TessError> FillTessellator::tessellate_circle(Vec2 center, float radius,
                                                            const FillOptions& options, GeometrySink& sink) {
  if (!finite(center) || !std::isfinite(radius)) return TessError::BadInput;
  lines_.points.clear();
  lines_.starts.clear();
  lines_.closed.clear();
  const float r = std::abs(radius);
  const std::uint32_t n = std::max<std::uint32_t>(3, arc_segments(r, 2 * kPi, options.tolerance));
  lines_.starts.push_back(0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    lines_.points.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
  }
  lines_.starts.push_back(n);
  lines_.closed.push_back(true);
  return fill_polylines(options, sink);
}

namespace {

// Whether the closed polygon turns one way only and goes down and up once: then it is
// convex and simple, and a fan covers it exactly (rounded rects, circles).
bool convex(std::span<const Vec2> p) {
  const std::size_t n = p.size();
  int turn = 0, flips = 0, last_dy = 0;
  int first_dy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    const float cr = cross(b - a, c - b);
    if (cr != 0) {
      const int s = cr > 0 ? 1 : -1;
      if (turn == 0)
        turn = s;
      else if (s != turn)
        return false;
    }
    const int dy = b.y > a.y ? 1 : (b.y < a.y ? -1 : 0);
    if (dy != 0) {
      if (first_dy == 0) first_dy = dy;
      if (last_dy != 0 && dy != last_dy) ++flips;
      last_dy = dy;
    }
  }
  // The step from the last direction back to the first counts too: a square goes 0, 1, 0, -1,
  // which makes one flip in the loop and one here. A pentagram also turns one way only but flips
  // four times.
  if (last_dy != 0 && first_dy != 0 && last_dy != first_dy) ++flips;
  return turn != 0 && flips == 2;
}

}  // namespace

// A sweep over horizontal slabs between the y values of all vertices (and of the points
// where edges cross): inside each slab the edges are straight and ordered, so the parts
// inside the shape are trapezoids between neighbouring edges.
std::optional<TessError> FillTessellator::fill_polylines(const FillOptions& options, GeometrySink& sink) {
  // The fan is for a single outline only; with several, what counts as inside depends on how they
  // overlap and on the fill rule.
  if (lines_.starts.size() == 2 && lines_.points.size() >= 3) {
    std::span<const Vec2> poly(lines_.points);
    if (poly.front() == poly.back()) poly = poly.first(poly.size() - 1);
    if (poly.size() >= 3 && convex(poly)) {
      Emitter out{sink};
      const std::uint16_t first = out.add(poly[0]);
      std::uint16_t prev = out.add(poly[1]);
      for (std::size_t i = 2; i < poly.size() && !out.failed; ++i) {
        const std::uint16_t cur = out.add(poly[i]);
        out.tri(first, prev, cur);
        prev = cur;
      }
      return out.result();
    }
  }
  edges_.clear();
  ys_.clear();
  for (std::size_t s = 0; s + 1 < lines_.starts.size(); ++s) {
    const std::uint32_t a = lines_.starts[s], b = lines_.starts[s + 1];
    const std::uint32_t n = b - a;
    if (n < 3) continue;
    for (std::uint32_t i = 0; i < n; ++i) {
      const Vec2 p = lines_.points[a + i], q = lines_.points[a + (i + 1) % n];
      ys_.push_back(p.y);
      if (p.y == q.y) continue;
      if (p.y < q.y)
        edges_.push_back({p, q, 1, 0, 0, false});
      else
        edges_.push_back({q, p, -1, 0, 0, false});
    }
  }
  if (edges_.empty()) return std::nullopt;
  std::sort(ys_.begin(), ys_.end());
  ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());
  std::sort(edges_.begin(), edges_.end(), [](const Edge& l, const Edge& r) { return l.top.y < r.top.y; });

  Emitter out{sink};
  auto x_at = [](const Edge& e, float y) {
    if (y <= e.top.y) return e.top.x;
    if (y >= e.bottom.y) return e.bottom.x;
    return e.top.x + (e.bottom.x - e.top.x) * ((y - e.top.y) / (e.bottom.y - e.top.y));
  };
  auto vertex = [&](Edge& e, float x, float y) {
    // An edge's vertex at the bottom of one slab serves again at the top of the next, so stacked
    // trapezoids share it. Exact comparison works because both heights come from the same entry of
    // ys_.
    if (e.has_cache && e.cached_y == y) return e.cached_index;
    e.cached_index = out.add({x, y});
    e.cached_y = y;
    e.has_cache = true;
    return e.cached_index;
  };
  // Where two outlines of the same direction overlap, the winding is 2: a hole for EvenOdd, filled
  // otherwise.
  auto inside = [&](int w) { return options.rule == FillRule::EvenOdd ? (w & 1) != 0 : w != 0; };

  struct Crossing {
    float top, bottom;
    std::uint32_t edge;
  };
  std::vector<Crossing> order;
  active_.clear();
  std::size_t next = 0;
  for (std::size_t k = 0; k + 1 < ys_.size() && !out.failed;) {
    const float y0 = ys_[k], y1 = ys_[k + 1];
    while (next < edges_.size() && edges_[next].top.y <= y0)
      active_.push_back(static_cast<std::uint32_t>(next++));
    // What stays active spans the whole slab: the top and bottom of each edge are themselves in
    // ys_, so none lies between y0 and y1.
    std::erase_if(active_, [&](std::uint32_t e) { return edges_[e].bottom.y <= y0; });
    if (active_.empty()) {
      ++k;
      continue;
    }
    order.clear();
    for (std::uint32_t e : active_) order.push_back({x_at(edges_[e], y0), x_at(edges_[e], y1), e});
    // Edges leaving a shared point are ordered by where they go, so they are not taken for a
    // crossing.
    std::sort(order.begin(), order.end(), [](const Crossing& l, const Crossing& r) {
      return l.top < r.top || (l.top == r.top && l.bottom < r.bottom);
    });
    // The first crossing below y0 is between two edges that are neighbours at y0.
    float split = y1;
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      const Crossing& l = order[i];
      const Crossing& r = order[i + 1];
      if (!(l.bottom > r.bottom)) continue;
      // The gap at the top divided by the change in the gap gives the share of the slab above the
      // crossing: l from 0 to 3 and r from 1 to 2 give 1 / 2, where both are at 1.5.
      const float denom = (l.bottom - l.top) - (r.bottom - r.top);
      const float s = (r.top - l.top) / denom;
      const float yc = y0 + s * (y1 - y0);
      // The crossing must lie strictly below y0: one rounded onto it would insert y0 again on each
      // retry, and the loop would not end.
      if (yc > y0 && yc < split) split = yc;
    }
    if (split < y1) {
      // k stays, so the next pass handles the shorter slab that ends at the crossing; nothing has
      // been written for this one yet.
      ys_.insert(ys_.begin() + static_cast<std::ptrdiff_t>(k + 1), split);
      continue;
    }
    int w = 0;
    std::size_t left = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const bool was_inside = inside(w);
      // Going left to right, w is the winding just after this edge. Edges that do not change
      // inside to outside or back are passed over: windings 1, 2, 1, 0 under NonZero give one
      // trapezoid, from the first edge to the fourth.
      w += edges_[order[i].edge].winding;
      const bool is_inside = inside(w);
      if (!was_inside && is_inside) {
        left = i;
      } else if (was_inside && !is_inside) {
        const Crossing& l = order[left];
        const Crossing& r = order[i];
        Edge& el = edges_[l.edge];
        Edge& er = edges_[r.edge];
        const std::uint16_t tl = vertex(el, l.top, y0), tr = vertex(er, r.top, y0);
        const std::uint16_t bl = vertex(el, l.bottom, y1), br = vertex(er, r.bottom, y1);
        // Where the two sides meet in a point the trapezoid is a triangle, and the half without
        // area is left out.
        if (l.top != r.top) out.tri(tl, tr, bl);
        if (l.bottom != r.bottom) out.tri(tr, br, bl);
      }
    }
    ++k;
  }
  return out.result();
}

// ---- Stroke ----------------------------------------------------------------------------

std::optional<TessError> StrokeTessellator::tessellate_path(const Path& path, const StrokeOptions& options,
                                                            GeometrySink& sink) {
  if (!flatten(path, options.tolerance, lines_)) return TessError::BadInput;
  const float hw = options.line_width / 2;
  if (!std::isfinite(hw)) return TessError::BadInput;
  if (!(hw > 0)) return std::nullopt;
  Emitter out{sink};

  auto fan = [&](Vec2 c, Vec2 from, float sweep) {
    const std::uint32_t n = std::max<std::uint32_t>(2, arc_segments(hw, sweep, options.tolerance));
    const std::uint16_t ci = out.add(c);
    const float a0 = std::atan2(from.y, from.x);
    std::uint16_t prev = out.add(c + from);
    for (std::uint32_t i = 1; i <= n; ++i) {
      const float a = a0 + sweep * static_cast<float>(i) / static_cast<float>(n);
      const std::uint16_t cur = out.add({c.x + hw * std::cos(a), c.y + hw * std::sin(a)});
      out.tri(ci, prev, cur);
      prev = cur;
    }
  };
  auto quad = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d) {  // a-b one edge, c-d the opposite one
    const std::uint16_t i0 = out.add(a), i1 = out.add(b), i2 = out.add(c), i3 = out.add(d);
    out.tri(i0, i1, i2);
    out.tri(i1, i3, i2);
  };
  auto cap = [&](Vec2 p, Vec2 d, LineCap kind, bool start) {
    const Vec2 n{-d.y * hw, d.x * hw};
    const Vec2 out_dir = start ? d * -hw : d * hw;
    switch (kind) {
      case LineCap::Butt:
        break;
      case LineCap::Square:
        quad(p + n, p - n, p + out_dir + n, p + out_dir - n);
        break;
      case LineCap::Round:
        // From the left normal, +pi swings round behind the first point and -pi round ahead of the
        // last: with d = (1, 0) both start at (0, hw) and pass (-hw, 0) or (hw, 0).
        fan(p, n, start ? kPi : -kPi);
        break;
    }
  };
  for (std::size_t s = 0; s + 1 < lines_.starts.size() && !out.failed; ++s) {
    run_.clear();
    for (std::uint32_t i = lines_.starts[s]; i < lines_.starts[s + 1]; ++i) {
      const Vec2 p = lines_.points[i];
      // Repeated points are dropped because dir divides by the segment's length, which must not be
      // 0.
      if (run_.empty() || !(run_.back() == p)) run_.push_back(p);
    }
    bool closed = lines_.closed[s];
    if (closed && run_.size() > 2 && run_.front() == run_.back()) run_.pop_back();
    if (run_.empty()) continue;
    if (run_.size() == 1) {
      // A path of one point shows only through its caps: a square or a dot.
      const Vec2 p = run_[0];
      if (options.start_cap == LineCap::Square)
        quad({p.x - hw, p.y - hw}, {p.x + hw, p.y - hw}, {p.x - hw, p.y + hw}, {p.x + hw, p.y + hw});
      else if (options.start_cap == LineCap::Round)
        fan(p, {hw, 0}, 2 * kPi);
      continue;
    }
    // A closed outline of two points is one line there and back, so it is drawn once and gets
    // caps.
    if (run_.size() == 2) closed = false;
    const std::size_t n = run_.size();
    const std::size_t segments = closed ? n : n - 1;
    auto dir = [&](std::size_t i) {
      const Vec2 d = run_[(i + 1) % n] - run_[i];
      return d * (1 / length(d));
    };
    // Each point gets a left and a right vertex for the segment arriving and for the one
    // leaving. On straight runs and where the miter holds, both segments share them (the
    // miter join itself); beyond the miter limit the outer corner is bevelled.
    sides_.resize(n);
    for (std::size_t i = 0; i < n && !out.failed; ++i) {
      const Vec2 p = run_[i];
      const bool has_in = closed || i > 0, has_out = closed || i + 1 < n;
      const Vec2 d_out = has_out ? dir(i) : dir(i - 1);
      const Vec2 d_in = has_in ? dir((i + n - 1) % n) : d_out;
      const Vec2 n0{-d_in.y, d_in.x}, n1{-d_out.y, d_out.x};
      const float cr = cross(d_in, d_out);
      // Directions have length 1, so cr is the sine of the turn. It is near 0 for a full reversal
      // as well, which the dot product rules out: that needs a real corner.
      if (!has_in || !has_out || (std::abs(cr) < 1e-6f && dot(d_in, d_out) > 0)) {
        const Vec2 nn = has_out ? n1 : n0;
        const std::uint16_t l = out.add(p + nn * hw), r = out.add(p - nn * hw);
        sides_[i] = {l, r, l, r};
        continue;
      }
      // The sum of the two normals points along the corner's bisector and shrinks to nothing at a
      // reversal, hence the length test before dividing.
      Vec2 m = n0 + n1;
      const float len = length(m);
      if (options.join == LineJoin::Miter && len > 1e-6f) {
        m = m * (1 / len);
        // The cosine of half the turn; the miter's tip lies hw / cos_half from p. A right angle
        // gives a ratio of 1.414, while a 170 degree turn gives about 11.5 and, under a limit of
        // 4, falls through to the bevel.
        const float cos_half = dot(m, n0);
        if (cos_half > 0 && 1 / cos_half <= options.miter_limit) {
          const Vec2 off = m * (hw / cos_half);
          const std::uint16_t l = out.add(p + off), r = out.add(p - off);
          sides_[i] = {l, r, l, r};
          continue;
        }
      }
      // Joins other than Miter end here too. Each segment keeps its own pair of corners; on the
      // inner side the segments overlap, and on the outer side a triangle from p fills the gap.
      const std::uint16_t il = out.add(p + n0 * hw), ir = out.add(p - n0 * hw);
      const std::uint16_t ol = out.add(p + n1 * hw), orr = out.add(p - n1 * hw);
      const std::uint16_t pc = out.add(p);
      if (cr > 0)
        out.tri(pc, ir, orr);  // turning towards the left side: the right side is outer
      else
        out.tri(pc, il, ol);
      sides_[i] = {il, ir, ol, orr};
    }
    // Each quad runs from the leaving pair of one point to the arriving pair of the next, wrapping
    // to the first point when closed. If the loop above stopped early, sides_ may hold stale
    // entries, but by then tri writes nothing.
    for (std::size_t i = 0; i < segments; ++i) {
      const Side& a = sides_[i];
      const Side& b = sides_[(i + 1) % n];
      out.tri(a.out_l, a.out_r, b.in_l);
      out.tri(a.out_r, b.in_r, b.in_l);
    }
    if (!closed) {
      cap(run_[0], dir(0), options.start_cap, true);
      cap(run_[n - 1], dir(n - 2), options.end_cap, false);
    }
  }
  return out.result();
}

}  // namespace ui
