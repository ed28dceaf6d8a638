/*
 * Runs a chart's fragment shader as a pass over the rendered picture and supplies its uniforms.
 * Effect::create reads default values from comments in the shader text, merges them with the
 * chart's own variables into one list of declared uniforms, and loads the material from that list.
 * Each frame update moves the variables to the chart time, and render then applies defaults,
 * variables and built-in uniforms in that order, so a later write to the same name wins. The
 * Effect that owns the material destroys it, and a move hands that ownership on.
 */
#include "chart/core/effect.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "chart/core/resource.h"
#include "log/log.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/shapes.h"

namespace chart::core {

namespace {

using support::fail;
using support::Result;

constexpr std::string_view TARGET = "quil::core::effect";

// A fixed value, which is why set_time does nothing. The kind is passed separately from T and must
// describe the same shape, since create checks types by kind alone.
template <class T>
class ConstantUniform final : public EffectUniform {
 public:
  ConstantUniform(std::string name, T value, UniformKind kind)
      : name_(std::move(name)), value_(value), kind_(kind) {}
  const std::string& name() const override { return name_; }
  UniformKind kind() const override { return kind_; }
  void set_time(double) override {}
  void apply(const framework::Material& material) const override { material.set_uniform(name_, value_); }

 private:
  std::string name_;
  T value_;
  UniformKind kind_;
};

// The value applied is the one at the last set_time, so the time has to be set before apply.
template <class T>
class AnimatedUniform final : public EffectUniform {
 public:
  AnimatedUniform(std::string name, Anim<T> anim, UniformKind kind)
      : name_(std::move(name)), anim_(std::move(anim)), kind_(kind) {}
  const std::string& name() const override { return name_; }
  UniformKind kind() const override { return kind_; }
  void set_time(double time) override { anim_.set_time(time); }
  void apply(const framework::Material& material) const override { material.set_uniform(name_, anim_.now()); }

 private:
  std::string name_;
  Anim<T> anim_;
  UniformKind kind_;
};

window::UniformType uniform_type(UniformKind kind) {
  switch (kind) {
    case UniformKind::Float:
      return window::UniformType::Float1;
    case UniformKind::Vec2:
      return window::UniformType::Float2;
    case UniformKind::Vec4:
      return window::UniformType::Float4;
  }
  // Reached only by a value outside the enumerators.
  return window::UniformType::Float1;
}

const char* kind_name(UniformKind kind) {
  switch (kind) {
    case UniformKind::Float:
      return "float";
    case UniformKind::Vec2:
      return "vec2";
    case UniformKind::Vec4:
      return "vec4";
  }
  return "?";
}

// ---- the default comments ------------------------------------------------------------------

// White space and word characters as the default pattern's \s and \w take them, in the
// ASCII range that shader texts use.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The views point into the scanned text and are valid only as long as it is. The end offset lies
// just past the closing percent sign, where the search resumes.
struct DefaultMatch {
  std::string_view type, name, value;
  std::size_t end;
};

// "uniform\s+(\w+)\s+(\w+);\s+//\s+%([^%]+)%" matched at `i` exactly. Each part's characters
// differ from the next part's first one, so a greedy scan decides as backtracking would.
std::optional<DefaultMatch> match_at(std::string_view t, std::size_t i) {
  // For "uniform float power; // %0.5%" the parts are type "float", name "power" and value "0.5".
  constexpr std::string_view KEYWORD = "uniform";
  if (t.compare(i, KEYWORD.size(), KEYWORD) != 0) return std::nullopt;
  std::size_t p = i + KEYWORD.size();
  auto spaces = [&] {
    const std::size_t from = p;
    while (p < t.size() && is_space(t[p])) ++p;
    return p > from;
  };
  auto word = [&]() -> std::optional<std::string_view> {
    const std::size_t from = p;
    while (p < t.size() && is_word(t[p])) ++p;
    if (p == from) return std::nullopt;
    return t.substr(from, p - from);
  };
  if (!spaces()) return std::nullopt;
  const auto type = word();
  if (!type || !spaces()) return std::nullopt;
  const auto name = word();
  if (!name || p >= t.size() || t[p] != ';') return std::nullopt;
  ++p;
  // The scan never moves p beyond the size of t, which matters because compare throws for a start
  // past the end; at the end itself it merely fails to match.
  if (!spaces() || t.compare(p, 2, "//") != 0) return std::nullopt;
  p += 2;
  if (!spaces() || p >= t.size() || t[p] != '%') return std::nullopt;
  const std::size_t from = ++p;
  // The value runs to the next percent sign, even across line breaks, and an empty one is no
  // match.
  const std::size_t close = t.find('%', from);
  if (close == std::string_view::npos || close == from) return std::nullopt;
  return DefaultMatch{*type, *name, t.substr(from, close - from), close + 1};
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number as it stands, with an optional sign ("inf" and "nan" in any case too).
Result<float> parse_number(std::string_view s) {
  // from_chars takes a minus sign but no plus sign, so one leading plus is removed by hand.
  std::string_view digits = s;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  float v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Text left over after the number is an error, as is a value out of range for a float, such as
  // "1e99". The sign test refuses "+-1", which would otherwise pass once the plus is gone.
  if (digits.empty() || (!digits.empty() && digits.front() == '-' && s.front() == '+') ||
      r.ec != std::errc() || r.ptr != digits.data() + digits.size())
    return support::failf(support::ErrorKind::InvalidData, "invalid float literal `{}`", s);
  return v;
}

}  // namespace

// The overloads choose the kind from the value's type, so the two cannot disagree.
std::unique_ptr<EffectUniform> constant_uniform(std::string name, float value) {
  return std::make_unique<ConstantUniform<float>>(std::move(name), value, UniformKind::Float);
}
std::unique_ptr<EffectUniform> constant_uniform(std::string name, std::array<float, 2> value) {
  return std::make_unique<ConstantUniform<std::array<float, 2>>>(std::move(name), value, UniformKind::Vec2);
}
std::unique_ptr<EffectUniform> constant_uniform(std::string name, std::array<float, 4> value) {
  return std::make_unique<ConstantUniform<std::array<float, 4>>>(std::move(name), value, UniformKind::Vec4);
}
std::unique_ptr<EffectUniform> animated_uniform(std::string name, AnimFloat anim) {
  return std::make_unique<AnimatedUniform<float>>(std::move(name), std::move(anim), UniformKind::Float);
}
std::unique_ptr<EffectUniform> animated_uniform(std::string name, AnimVector anim) {
  return std::make_unique<AnimatedUniform<Vector>>(std::move(name), std::move(anim), UniformKind::Vec2);
}
std::unique_ptr<EffectUniform> animated_uniform(std::string name, AnimColor anim) {
  return std::make_unique<AnimatedUniform<Color>>(std::move(name), std::move(anim), UniformKind::Vec4);
}

// A uniform without a default comment is passed over, while a default that is malformed or of an
// unknown type fails the whole parse. Defaults come out in text order.
Result<std::vector<UniformDefault>> parse_uniform_defaults(std::string_view text) {
  std::vector<UniformDefault> out;
  std::size_t i = 0;
  while ((i = text.find("uniform", i)) != std::string_view::npos) {
    const auto m = match_at(text, i);
    if (!m) {
      // Stepping one character on is enough for the next find to move past this occurrence.
      ++i;
      continue;
    }
    i = m->end;
    UniformDefault d;
    d.name = std::string(m->name);
    if (m->type == "float") {
      d.kind = UniformKind::Float;
      // The value is not trimmed here, unlike the vector components, so a blank inside the percent
      // signs is an error.
      d.value[0] = TRY(parse_number(m->value));
    } else if (m->type == "vec2") {
      d.kind = UniformKind::Vec2;
      const std::size_t comma = m->value.find(',');
      if (comma == std::string_view::npos) return fail("Expected x,y");
      d.value[0] = TRY(parse_number(trim(m->value.substr(0, comma))));
      // Everything after the first comma goes to the second component, so "1,2,3" fails when "2,3"
      // is parsed as a number.
      d.value[1] = TRY(parse_number(trim(m->value.substr(comma + 1))));
    } else if (m->type == "vec4") {
      d.kind = UniformKind::Vec4;
      std::vector<std::string_view> parts;
      std::string_view rest = m->value;
      for (;;) {
        const std::size_t comma = rest.find(',');
        parts.push_back(trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        // Five parts already prove the count wrong, so a long list is not split any further.
        if (parts.size() > 4) break;
      }
      if (parts.size() != 4) return fail("Expected r,g,b,a");
      for (std::size_t k = 0; k < 4; ++k) d.value[k] = TRY(parse_number(parts[k]));
    } else {
      return fail(fmt::format("Unknown type: {}", m->type));
    }
    out.push_back(std::move(d));
  }
  return out;
}

// ---- Effect ----------------------------------------------------------------------------------

Effect::Effect(Effect&& o) noexcept
    : defaults(std::move(o.defaults)),
      variables(std::move(o.variables)),
      start(o.start),
      end(o.end),
      time(o.time),
      material(o.material),
      global(o.global),
      owns_material_(std::exchange(o.owns_material_, false)) {}

// The material held so far is destroyed before its handle is overwritten, or it would leak. The
// self test keeps an effect assigned to itself from destroying its own material.
Effect& Effect::operator=(Effect&& o) noexcept {
  if (this != &o) {
    if (owns_material_ && framework::has_global_context()) material.destroy();
    defaults = std::move(o.defaults);
    variables = std::move(o.variables);
    start = o.start;
    end = o.end;
    time = o.time;
    material = o.material;
    global = o.global;
    owns_material_ = std::exchange(o.owns_material_, false);
  }
  return *this;
}

// A moved-from effect no longer owns the material and leaves it alone. The context test skips the
// destroy call when the effect outlives the graphics context.
Effect::~Effect() {
  if (owns_material_ && framework::has_global_context()) material.destroy();
}

Result<Effect> Effect::create(double start, double end, std::string_view fragment,
                              std::vector<std::unique_ptr<EffectUniform>> variables, bool global) {
  TRY(check_effect_shader(fragment));
  const auto parsed = TRY(parse_uniform_defaults(fragment));
  Effect e;
  for (const auto& d : parsed) {
    switch (d.kind) {
      case UniformKind::Float:
        e.defaults.push_back(constant_uniform(d.name, d.value[0]));
        break;
      case UniformKind::Vec2:
        e.defaults.push_back(constant_uniform(d.name, std::array{d.value[0], d.value[1]}));
        break;
      case UniformKind::Vec4:
        e.defaults.push_back(constant_uniform(d.name, d.value));
        break;
    }
  }

  std::vector<std::pair<std::string, window::UniformType>> uniforms;
  // The returned pointer goes into uniforms, and a later declare may reallocate that vector, so it
  // must not be kept across one.
  auto declared = [&](const std::string& name) -> const window::UniformType* {
    for (const auto& [n, t] : uniforms)
      if (n == name) return &t;
    return nullptr;
  };
  auto declare = [&](const std::string& name, UniformKind kind) {
    // The first declaration of a name fixes its type, and repeats are ignored. Defaults are
    // declared first, then the built-in names, then the chart's variables.
    if (!declared(name)) uniforms.emplace_back(name, uniform_type(kind));
  };
  for (const auto& d : e.defaults) declare(d->name(), d->kind());
  declare("time", UniformKind::Float);
  declare("screenSize", UniformKind::Vec2);
  declare("UVScale", UniformKind::Vec2);
  for (auto& v : variables) {
    // A name the shader gave no default for is not declared yet and gets the variable's own type
    // below. A variable called "time" must be a float to be kept, and render still overwrites it
    // with the chart time.
    const window::UniformType* type = declared(v->name());
    if (type && *type != uniform_type(v->kind())) {
      // Written every frame it would only be refused every frame; say so once and drop it.
      QUIL_WARN(TARGET, "variable `{}` is a {} but the shader's uniform of that name is not; it is ignored",
                v->name(), kind_name(v->kind()));
      continue;
    }
    declare(v->name(), v->kind());
    e.variables.push_back(std::move(v));
  }

  framework::MaterialParams params;
  params.uniforms = std::move(uniforms);
  params.textures = {"screenTexture"};
  e.material = TRY(framework::load_material(EFFECT_VERTEX_SHADER, fragment, std::move(params)));
  // Ownership is taken only after loading succeeds; on a failure e is destroyed without touching a
  // material it never had.
  e.owns_material_ = true;
  e.start = start;
  e.end = end;
  e.global = global;
  return e;
}

void Effect::update(const Resource& res) { update(res.time); }

void Effect::update(double chart_time) {
  time = chart_time;
  // An inactive effect records the time but leaves its variables where they were. They take the
  // time directly rather than a step, so nothing has to be caught up later.
  if (!is_active()) return;
  for (auto& v : variables) v->set_time(time);
}

void Effect::render(Resource& res) {
  if (!is_active()) return;
  // Without a chart target there is no picture to read (the effects are off).
  if (!res.chart_target) return;
  auto gl = framework::get_internal_gl();
  // Geometry still in the batch has to be drawn before the swap, or it would be missing from the
  // picture the shader reads.
  gl.flush();
  for (const auto& d : defaults) d->apply(material);
  for (const auto& v : variables) v->apply(material);
  material.set_uniform("time", static_cast<float>(time));

  MSRenderTarget& target = *res.chart_target;
  // After the swap the copy is the input and the target is the output, so the shader does not read
  // the texture it is drawing into.
  target.swap();
  const framework::RenderTarget& input = target.copy;
  const framework::RenderTarget& output = target.target;
  const float iw = input.texture.width(), ih = input.texture.height();
  material.set_texture("screenTexture", input.texture);
  material.set_uniform("screenSize", std::array{iw, ih});

  gl.quad_gl.render_pass(output.render_pass);
  // The size defaults to the whole output texture and is replaced by the viewport's when one is
  // set.
  float w = output.texture.width(), h = output.texture.height();
  if (const auto vp = gl.quad_gl.get_viewport()) {
    w = static_cast<float>(vp->w);
    h = static_cast<float>(vp->h);
  }
  // The share of the input texture that the viewport covers: 960 pixels of a 1920 pixel wide
  // texture give 0.5.
  material.set_uniform("UVScale", std::array{w / iw, h / ih});
  // A global effect takes the shape of the area being drawn, any other the chart's aspect ratio.
  // At 16:9 the rectangle below spans x from -1 to 1 and y from -0.5625 to 0.5625.
  const float a = global ? w / h : res.aspect_ratio;
  framework::gl_use_material(material);
  framework::draw_rectangle(-1, -1 / a, 2, 2 / a, framework::WHITE);
  // Without this, whatever is drawn next would still go through the effect's shader.
  framework::gl_use_default_material();
}

}  // namespace chart::core
