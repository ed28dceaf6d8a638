// The shader-backed effects: drop shadows, the rounded clip and the angular sector. Their
// fragment shaders see each vertex's position in global UI units (the batch vertices are
// already mapped through the Ui transform), so their uniforms are global too.

#include <cmath>
#include <string_view>

#include "log/log.h"
#include "ui/ui.h"
#include "ui/display.h"
#include "framework/context.h"

namespace ui {

namespace {

constexpr std::string_view kTarget = "quil::ui::shadow";

// pos0 is taken before Model and Projection are applied, so the fragment shaders can compare it
// directly with uniforms produced by rect_to_global and to_global.
constexpr std::string_view kVertex = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
varying lowp vec4 color;
varying mediump vec2 uv;
varying highp vec2 pos0;
uniform mat4 Model;
uniform mat4 Projection;
void main() {
    gl_Position = Projection * Model * vec4(position, 1);
    color = color0 / 255.0;
    uv = texcoord;
    pos0 = position.xy;
})";

// The mask of a rectangle with circular corners: 1 inside (edges included), 0 outside.
#define TARVO_CORNERS                                                                 \
  "    vec2 lowerp = lower + vec2(c), upperp = upper - vec2(c);\n"                    \
  "    float lf = step(p.x, lowerp.x), tp = step(p.y, lowerp.y);\n"                   \
  "    float rt = step(upperp.x, p.x), bt = step(upperp.y, p.y);\n"                   \
  "    float eps = 0.0003;\n"                                                         \
  "    float corners = (1.0 - step(c - eps, length(lowerp - p)) * lf * tp)\n"         \
  "        * (1.0 - step(c - eps, length(upperp - p)) * rt * bt)\n"                   \
  "        * (1.0 - step(c - eps, length(vec2(lowerp.x, upperp.y) - p)) * lf * bt)\n" \
  "        * (1.0 - step(c - eps, length(vec2(upperp.x, lowerp.y) - p)) * rt * tp);\n"

// Computes the shadow as a rounded rectangle blurred by a Gaussian whose deviation is the
// elevation. Across x the blur is solved with an approximate error function in row; down y it is
// summed from four samples within three deviations. In a corner band row narrows the half-width:
// with h.x 0.5 and a radius of 0.1 it falls from 0.5 to 0.4 at the outer edge. The shadow is
// shifted by half the elevation, and the mask removes it beneath the rectangle itself, so a
// translucent panel is not darkened by its own shadow.
constexpr std::string_view kShadowFragment =
    "#version 100\n"
    "precision highp float;\n"
    "varying lowp vec4 color;\n"
    "varying mediump vec2 uv;\n"
    "varying highp vec2 pos0;\n"
    "uniform vec4 rect;\n"
    "uniform float elevation;\n"
    "uniform float radius;\n"
    "uniform float base;\n"
    "float gaussian(float x, float s) { return exp(-(x * x) / (2.0 * s * s)) / (2.5066282746 * s); }\n"
    "vec2 erf2(vec2 x) {\n"
    "    vec2 s = sign(x), a = abs(x);\n"
    "    vec2 t = 1.0 + (0.278393 + (0.230389 + 0.078108 * (a * a)) * a) * a;\n"
    "    t = t * t;\n"
    "    return s - s / (t * t);\n"
    "}\n"
    "float row(float x, float y, float s, float c, vec2 h) {\n"
    "    float d = min(h.y - c - abs(y), 0.0);\n"
    "    float curved = h.x - c + sqrt(max(0.0, c * c - d * d));\n"
    "    vec2 i = 0.5 + 0.5 * erf2((x + vec2(-curved, curved)) * (sqrt(0.5) / s));\n"
    "    return i.y - i.x;\n"
    "}\n"
    "void main() {\n"
    "    vec2 lower = rect.xy, upper = rect.zw;\n"
    "    float c = radius;\n"
    "    vec2 p = pos0;\n" TARVO_CORNERS
    "    float ein = 0.0007;\n"
    "    float inside = corners * smoothstep(lower.x, lower.x + ein, p.x) * smoothstep(lower.y, lower.y + "
    "ein, p.y)\n"
    "        * smoothstep(p.x, p.x + ein, upper.x) * smoothstep(p.y, p.y + ein, upper.y);\n"
    "    float mask = 1.0 - inside;\n"
    "    float s = elevation;\n"
    "    p.y -= s * 0.5;\n"
    "    vec2 centre = (lower + upper) * 0.5, h = (upper - lower) * 0.5, q = p - centre;\n"
    "    float low = q.y - h.y, high = q.y + h.y;\n"
    "    float start = clamp(-3.0 * s, low, high), end = clamp(3.0 * s, low, high);\n"
    "    float st = (end - start) / 4.0;\n"
    "    float v = 0.0;\n"
    "    for (int k = 0; k < 4; k++) {\n"
    "        float yk = start + st * (float(k) + 0.5);\n"
    "        v += row(q.x, q.y - yk, s, c, h) * gaussian(yk, s) * st;\n"
    "    }\n"
    "    gl_FragColor = vec4(0.0, 0.0, 0.0, v * mask * base);\n"
    "}\n";

// Multiplies the texture colour by the vertex colour and sets alpha to zero outside the rounded
// rectangle. The shared corner text reads lower, upper, c and p and defines corners, so those
// declarations must come before it and the use of corners after it.
constexpr std::string_view kClipFragment =
    "#version 100\n"
    "precision highp float;\n"
    "varying lowp vec4 color;\n"
    "varying mediump vec2 uv;\n"
    "varying highp vec2 pos0;\n"
    "uniform sampler2D Texture;\n"
    "uniform vec4 rect;\n"
    "uniform float radius;\n"
    "void main() {\n"
    "    vec2 lower = rect.xy, upper = rect.zw;\n"
    "    float c = radius;\n"
    "    vec2 p = pos0;\n" TARVO_CORNERS
    "    float factor = corners * step(lower.x, p.x) * step(lower.y, p.y) * step(p.x, upper.x)\n"
    "        * step(p.y, upper.y);\n"
    "    vec4 col = texture2D(Texture, uv) * color;\n"
    "    gl_FragColor = vec4(col.rgb, col.a * factor);\n"
    "}\n";

// The fade near the end angle is a smoothstep whose first edge lies above its second;
// GLSL leaves that case undefined, so it is written out.
constexpr std::string_view kSectorFragment =
    "#version 100\n"
    "precision highp float;\n"
    "varying lowp vec4 color;\n"
    "varying mediump vec2 uv;\n"
    "varying highp vec2 pos0;\n"
    "uniform sampler2D Texture;\n"
    "uniform vec2 center;\n"
    "uniform vec2 angle;\n"
    "uniform vec2 blur;\n"
    "float smooth_edge(float e0, float e1, float x) {\n"
    "    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);\n"
    "    return t * t * (3.0 - 2.0 * t);\n"
    "}\n"
    "void main() {\n"
    "    vec2 delta = pos0 - center;\n"
    "    float cur = atan(delta.y, delta.x);\n"
    "    float range = 0.005;\n"
    "    float factor = step(angle.x, cur) * smooth_edge(angle.y, cur - range / 2.0, cur + range / 2.0)\n"
    "        * step(cur, angle.y) + 0.0 * blur.x;\n"
    "    vec4 col = texture2D(Texture, uv);\n"
    "    gl_FragColor = vec4(col.rgb, col.a * factor);\n"
    "}\n";

#undef TARVO_CORNERS

using framework::Material;
using window::UniformType;

// A material built on its first use (on the window thread) and kept; a failure is final.
struct LazyMaterial {
  // Serves only to name the material in the log message.
  std::string_view name;
  std::string_view fragment;
  // Names and types must agree with the uniforms declared in the fragment text and with the values
  // that the drawing functions set.
  std::vector<std::pair<std::string, UniformType>> uniforms;
  // Records that a build was attempted, not that it succeeded; an empty material with this set
  // means the build failed.
  bool built = false;
  std::optional<Material> material;
  bool warned = false;

  // Returns a copy of the optional. Callers set the uniforms on their copy and then pass that same
  // copy to gl_use_material.
  std::optional<Material> get() {
    if (built) return material;
    // Set before loading, so a failed build is remembered too and is not repeated on each frame
    // that wants the effect.
    built = true;
    framework::MaterialParams params;
    // The fragment shaders express their masks through alpha, so without blending the masked-out
    // pixels would overwrite what lies beneath.
    params.pipeline_params.color_blend = framework::ALPHA_BLEND;
    params.uniforms = uniforms;
    auto made = framework::load_material(kVertex, fragment, params);
    if (made) {
      material = *made;
    } else {
      material.reset();
      if (!warned) {
        warned = true;
        QUIL_ERROR(kTarget, "the {} material could not be built, drawing without it: {}", name,
                   made.error().message());
      }
    }
    return material;
  }
};

// These globals hold only descriptions at start-up; no shader is built until get is first called,
// when a GL context can exist.
LazyMaterial g_shadow{"shadow",
                      kShadowFragment,
                      {{"rect", UniformType::Float4},
                       {"elevation", UniformType::Float1},
                       {"radius", UniformType::Float1},
                       {"base", UniformType::Float1}},
                      false,
                      std::nullopt,
                      false};
LazyMaterial g_clip{
    "rounded clip", kClipFragment, {{"rect", UniformType::Float4}, {"radius", UniformType::Float1}},
    false,          std::nullopt,  false};
LazyMaterial g_sector{
    "sector",
    kSectorFragment,
    {{"center", UniformType::Float2}, {"angle", UniformType::Float2}, {"blur", UniformType::Float2}},
    false,
    std::nullopt,
    false};

}  // namespace

// Clears the remembered result of each material, including a failure, so the next use builds again
// and may log again. The placeholder texture is dropped with them.
void forget_materials_for_tests() {
  for (LazyMaterial* m : {&g_shadow, &g_clip, &g_sector}) {
    m->built = false;
    m->material.reset();
    m->warned = false;
  }
  forget_placeholder_texture_for_tests();
}

std::optional<Material> shadow_material() { return g_shadow.get(); }
std::optional<Material> clip_material() { return g_clip.get(); }
std::optional<Material> sector_material() { return g_sector.get(); }

void Ui::shadow(Rect rect, ShadowConfig config) {
  const auto material = shadow_material();
  // Without its material the shadow is skipped altogether, because the plain quad below would show
  // as a solid white block. The sector and the rounded picture are still drawn, only unmasked.
  if (!material) return;
  const Rect g = rect_to_global(rect);
  // The shader takes two opposite corners, not a corner and a size: a rectangle at 0.1 with width
  // 0.5 is passed as 0.1 and 0.6.
  material->set_uniform("rect", std::array<float, 4>{g.x, g.y, g.x + g.w, g.y + g.h});
  material->set_uniform("elevation", config.elevation);
  material->set_uniform("radius", config.radius);
  // The shader ignores the vertex colour, so the Ui's alpha has to reach the shadow through base.
  material->set_uniform("base", config.base * alpha);
  // Whatever is drawn until the default material is restored goes through this shader, so the
  // switch back must follow the last draw of the effect.
  framework::gl_use_material(*material);
  const float e = config.elevation;
  // The quad is already in global units: drawn without the Ui transform.
  VertexBuilder b(WHITE, Mat3::identity(), 1.0f);
  // The quad reaches three elevations beyond each side, since the blur has almost faded out by
  // then. With an elevation of 0.01, a rectangle from 0 to 1 is covered from -0.03 to 1.03.
  b.add(g.x - 3 * e, g.y - 3 * e);
  b.add(g.x + g.w + 3 * e, g.y - 3 * e);
  b.add(g.x - 3 * e, g.y + g.h + 3 * e);
  b.add(g.x + g.w + 3 * e, g.y + g.h + 3 * e);
  // The corners were added as top left, top right, bottom left and bottom right, so the two
  // triangles share the diagonal between 1 and 2 and cover the quad once.
  b.triangle(0, 1, 2);
  b.triangle(1, 2, 3);
  b.commit();
  framework::gl_use_default_material();
}

namespace {

// Fills rect with the texture, keeping only the part between the angles a0 and a1 as seen from the
// point (x, y). mapped affects only how the texture is laid out, not which area is filled. If the
// material is missing, the whole rectangle is drawn.
void sector(Ui& ui, float x, float y, float a0, float a1, Rect rect, Rect mapped, Texture2D texture) {
  if (const auto material = sector_material()) {
    const Vec2 c = ui.to_global(x, y);
    material->set_uniform("center", std::array<float, 2>{c.x, c.y});
    // The shader compares these with atan, whose results lie between -pi and pi, so a0 must be
    // below a1 within that range. The start edge is hard, while the end edge fades: 0.01 before a1
    // the edge value is 0.0075 / 0.0125 = 0.6, which smooths to about 0.65.
    material->set_uniform("angle", std::array<float, 2>{a0, a1});
    const float s = -std::sin(a1);
    material->set_uniform("blur", std::array<float, 2>{(y - ui.aspect) / s, (y + ui.aspect) / s});
    framework::gl_use_material(*material);
  }
  ui.fill_rect(rect, Shading(texture, mapped));
  framework::gl_use_default_material();
}

}  // namespace

void Ui::texture_sector(float x, float y, float a0, float a1, Rect rect, Texture2D texture) {
  sector(*this, x, y, a0, a1, rect, rect, texture);
}

void Ui::texture_sector_grown(float x, float y, float a0, float a1, Rect rect, Texture2D texture) {
  // The texture is laid over a rectangle 0.15 larger on each side, while the filled area stays the
  // same. A rect from 0 to 1 gets a mapping from -0.15 to 1.15.
  sector(*this, x, y, a0, a1, rect, {rect.x - 0.15f, rect.y - 0.15f, rect.w + 0.3f, rect.h + 0.3f}, texture);
}

void Ui::rounded_illustration(Rect clip, float radius, Rect backdrop, Color rgb, Rect picture,
                              Texture2D texture) {
  // All three fills below share this one clip, so the backdrop, the picture and its shading are
  // cut to the same rounded outline. Without the material they are drawn with no rounding or
  // clipping.
  if (const auto material = clip_material()) {
    const Rect g = rect_to_global(clip);
    material->set_uniform("rect", std::array<float, 4>{g.x, g.y, g.x + g.w, g.y + g.h});
    material->set_uniform("radius", radius);
    framework::gl_use_material(*material);
  }
  // The backdrop's opacity is fixed at 0.6; the alpha of the colour passed in is not used.
  fill_rect(backdrop, Color{rgb.r, rgb.g, rgb.b, 0.6f});
  fill_rect(picture, Shading(texture, picture));
  // The darkening must come after the picture to lie on top of it. It pairs half-opaque black with
  // the bottom edge and full transparency with the top edge.
  fill_rect(picture, GradientShading::create(Color{0, 0, 0, 0.5f}, Color{0, 0, 0, 0},
                                             {picture.x, picture.y + picture.h}, {picture.x, picture.y}));
  framework::gl_use_default_material();
}

}  // namespace ui
