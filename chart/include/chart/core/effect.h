#pragma once
// Screen effects: a fragment shader a chart applies to the picture of play during a span of
// the song. The shader's constant uniform values are declared in its text; a few uniforms
// (time, the input picture and its size) are set for every effect.

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/anim.h"
#include "framework/material.h"
#include "support/error.h"

namespace chart::core {

class Resource;

enum class UniformKind : std::uint8_t { Float, Vec2, Vec4 };

// One uniform an effect writes each frame it is drawn.
class EffectUniform {
 public:
  virtual ~EffectUniform() = default;
  virtual const std::string& name() const = 0;
  virtual UniformKind kind() const = 0;
  virtual void set_time(double time) = 0;
  virtual void apply(const framework::Material& material) const = 0;
};

// A constant declared in the shader text.
std::unique_ptr<EffectUniform> constant_uniform(std::string name, float value);
std::unique_ptr<EffectUniform> constant_uniform(std::string name, std::array<float, 2> value);
std::unique_ptr<EffectUniform> constant_uniform(std::string name, std::array<float, 4> value);
// An animated variable of the chart's extras.
std::unique_ptr<EffectUniform> animated_uniform(std::string name, AnimFloat anim);
std::unique_ptr<EffectUniform> animated_uniform(std::string name, AnimVector anim);
std::unique_ptr<EffectUniform> animated_uniform(std::string name, AnimColor anim);

// A constant default read from the text, as the tests and the fuzz target look at it.
struct UniformDefault {
  std::string name;
  UniformKind kind = UniformKind::Float;
  std::array<float, 4> value{};  // the first one, two or four are used
  bool operator==(const UniformDefault&) const = default;
};

// Every "uniform <type> <name>; // %<value>%" of the text, in text order.
support::Result<std::vector<UniformDefault>> parse_uniform_defaults(std::string_view text);

// Refuses fragment texts a chart could use to hang the GPU: above 64 KiB, not GLSL ES 1.00,
// loops other than `for` with a constant start, bound and step, or more than 16,384 loop
// iterations per fragment (nested loops multiply).
support::Result<void> check_effect_shader(std::string_view fragment);
inline constexpr std::size_t MAX_EFFECT_SHADER_BYTES = 64 * 1024;
inline constexpr double MAX_EFFECT_LOOP_ITERATIONS = 16384;

// The preset fragment text of that exact name, if there is one.
std::optional<std::string_view> preset_shader(std::string_view name);
// The names of the ten presets.
const std::vector<std::string_view>& preset_names();

// The vertex stage every effect shares.
extern const std::string_view EFFECT_VERTEX_SHADER;

class Effect {
 public:
  // Checks and compiles the fragment text (window thread). A variable whose kind differs
  // from the uniform of its name that the text declares is warned about here, once, and
  // never written.
  static support::Result<Effect> create(double start, double end, std::string_view fragment,
                                        std::vector<std::unique_ptr<EffectUniform>> variables, bool global);

  Effect(Effect&& o) noexcept;
  Effect& operator=(Effect&& o) noexcept;
  ~Effect();

  bool is_active() const { return start <= time && time < end; }
  // Takes the chart time of the resources (the time that positions the judge lines).
  void update(const Resource& res);
  void update(double chart_time);
  // Draws the effect from the chart target's picture into its other slot, then swaps them.
  // Nothing without a chart target.
  void render(Resource& res);

  std::vector<std::unique_ptr<EffectUniform>> defaults;
  std::vector<std::unique_ptr<EffectUniform>> variables;
  double start = 0;
  double end = 0;
  double time = -std::numeric_limits<double>::infinity();
  framework::Material material;
  bool global = false;

 private:
  Effect() = default;
  bool owns_material_ = false;
};

}  // namespace chart::core
