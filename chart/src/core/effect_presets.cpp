// The preset screen effects, GLSL ES 1.00 fragment texts. Each reads the picture as
// `screenTexture` at the varying `uv`; the commented numbers are the uniforms' defaults.
#include <array>
#include <utility>

#include "chart/core/effect.h"

namespace chart::core {

namespace {

// Adjacent literals join at compile time, so precision has to be a quoted string. The version
// directive leads because GLSL allows only comments and white space before it.
#define EFFECT_HEAD(precision) \
  "#version 100\n"             \
  "precision " precision       \
  " float;\n"                  \
  "varying lowp vec2 uv;\n"    \
  "uniform sampler2D screenTexture;\n"

// Snaps uv to the nearest grid point, so a block shows one sample's colour. At width 1000 and size
// 10, uv.x 0.123 becomes floor(12.8) / 100 = 0.12.
constexpr std::string_view PIXEL = EFFECT_HEAD("mediump") R"(
uniform vec2 screenSize;
uniform float size; // %10.0%

void main() {
    vec2 factor = screenSize / size;
    vec2 p = floor(uv * factor + 0.5) / factor;
    gl_FragColor = texture2D(screenTexture, p);
}
)";

// Averages steps towards the centre; by default the sixth sample lies 5% of the way there. The
// loop bound is constant because GLSL ES 1.00 need not support others. The weights sum to one for
// a whole sampleCount from 1 to 64.
constexpr std::string_view RADIAL_BLUR = EFFECT_HEAD("mediump") R"(
uniform float centerX; // %0.5%
uniform float centerY; // %0.5%
uniform float power; // %0.01%
uniform float sampleCount; // %6%

void main() {
    vec2 direction = uv - vec2(centerX, centerY);
    vec3 sum = vec3(0.0);
    float weight = 1.0 / sampleCount;
    for (int i = 0; i < 64; i++) {
        if (float(i) >= sampleCount) break;
        sum += texture2D(screenTexture, uv - power * direction * float(i)).rgb * weight;
    }
    gl_FragColor = vec4(sum, 1.0);
}
)";

// The hash needs highp: its factor 43758 is beyond the range mediump guarantees. Its components
// lie in [0, 1), so after centring the shift stays within half of power, 0.015 by default.
constexpr std::string_view NOISE = EFFECT_HEAD("highp") R"(
uniform float seed; // %81.0%
uniform float power; // %0.03%

vec2 jitter(vec2 p) {
    return vec2(fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453),
                fract(sin(dot(p, vec2(-148.998, -65.233))) * 43758.5453));
}

void main() {
    vec2 offset = (jitter(uv + vec2(seed, 0.0)) - vec2(0.5, 0.5)) * power;
    gl_FragColor = texture2D(screenTexture, uv + offset);
}
)";

// The product is zero at the edges, where color takes over, and peaks at 1/16 in the middle, which
// the defaults turn into a v of about 0.98. A radius up to 16 keeps v from passing 1.
constexpr std::string_view VIGNETTE = EFFECT_HEAD("mediump") R"(
uniform vec4 color; // %0.0, 0.0, 0.0, 1.0%
uniform float extend; // %0.25%
uniform float radius; // %15.0%

void main() {
    float v = pow(uv.x * (1.0 - uv.y) * uv.y * (1.0 - uv.x) * radius, extend);
    gl_FragColor = color * (1.0 - v) + texture2D(screenTexture, uv) * v;
}
)";

// As t runs from 0 to 2 the weight moves from red through green to blue, so three samples give one
// per channel, with green at uv itself. sampleCount has to be 3 to 64: with two, green's total
// would be zero.
constexpr std::string_view CHROMATIC = EFFECT_HEAD("mediump") R"(
uniform float sampleCount; // %3%
uniform float power; // %0.01%

void main() {
    int n = int(sampleCount);
    vec2 offset = (uv - vec2(0.5, 0.5)) * vec2(1.0, -1.0);
    vec3 sum = vec3(0.0);
    vec3 total = vec3(0.0);
    for (int i = 0; i < 64; i++) {
        if (i >= n) break;
        float t = 2.0 * float(i) / float(n - 1);
        vec3 w = max(vec3(1.0 - t, 1.0 - abs(t - 1.0), t - 1.0), 0.0);
        total += w;
        sum += w * texture2D(screenTexture, uv + (t - 1.0) * power * offset).rgb;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
)";

// y is squeezed by the aspect ratio to make the ring round, and stretched back before sampling. On
// the ring diff is zero, so pixels brighten without moving. By default width * expand is 1, so the
// effect fades out exactly at the band's edges, leaving no seam.
constexpr std::string_view SHOCKWAVE = EFFECT_HEAD("mediump") R"(
uniform vec2 screenSize;
uniform float progress; // %0.2%
uniform float centerX; // %0.5%
uniform float centerY; // %0.5%
uniform float width; // %0.1%
uniform float distortion; // %0.8%
uniform float expand; // %10.0%

void main() {
    float a = screenSize.y / screenSize.x;
    vec2 centre = vec2(centerX, (centerY - 0.5) * a + 0.5);
    vec2 p = vec2(uv.x, (uv.y - 0.5) * a + 0.5);
    float d = distance(p, centre);
    if (progress - width <= d && d <= progress + width) {
        float diff = d - progress;
        float s = 1.0 - pow(abs(diff * expand), distortion);
        float k = s / (progress * d * 40.0);
        p += normalize(p - centre) * diff * k;
        vec4 c = texture2D(screenTexture, vec2(p.x, (p.y - 0.5) / a + 0.5));
        gl_FragColor = c + c * k;
    } else {
        gl_FragColor = texture2D(screenTexture, uv);
    }
}
)";

// The offsets run from -size below size on both axes; the loops count from 0 so their
// bounds stay constant, which fits radii up to 64.
constexpr std::string_view CIRCLE_BLUR = EFFECT_HEAD("mediump") R"(
uniform vec2 screenSize;
uniform float size; // %10.0%

void main() {
    vec4 best = texture2D(screenTexture, uv);
    float most = dot(best, best);
    for (float i = 0.0; i < 128.0; i += 1.0) {
        float x = -size + i;
        if (x >= size) break;
        for (float j = 0.0; j < 128.0; j += 1.0) {
            float y = -size + j;
            if (y >= size) break;
            if (x * x + y * y <= size * size) {
                vec4 c = texture2D(screenTexture, uv + vec2(x, y) / screenSize);
                float m = dot(c, c);
                if (m > most) {
                    best = c;
                    most = m;
                }
            }
        }
    }
    gl_FragColor = best;
}
)";

constexpr std::string_view GRAYSCALE = EFFECT_HEAD("mediump") R"(
uniform float factor; // %1.0%

void main() {
    vec4 c = texture2D(screenTexture, uv);
    float grey = dot(vec3(0.299, 0.587, 0.114), c.rgb);
    gl_FragColor = vec4(mix(c.rgb, vec3(grey), factor), 1.0);
}
)";

// Both branches keep points at distance b in place. Positive power enlarges the middle and fixes
// the corners; b * k is then about pi * power, so power has to stay below 0.5 for the tangent.
// Negative power shrinks the middle.
constexpr std::string_view FISHEYE = EFFECT_HEAD("mediump") R"(
uniform vec2 screenSize;
uniform float power; // %-0.1%

void main() {
    float a = screenSize.x / screenSize.y;
    vec2 p = vec2(uv.x, uv.y / a);
    vec2 m = vec2(0.5, 0.5 / a);
    vec2 d = p - m;
    float r = length(d);
    float k = (2.0 * 3.141592 / (2.0 * length(m))) * power;
    vec2 q;
    if (k > 0.0) {
        float b = length(m);
        q = m + normalize(d) * tan(r * k) * b / tan(b * k);
    } else {
        float b = a < 1.0 ? m.x : m.y;
        q = m + normalize(d) * atan(-10.0 * r * k) * b / atan(-10.0 * k * b);
    }
    gl_FragColor = texture2D(screenTexture, vec2(q.x, q.y * a));
}
)";

// The value of on is redrawn per time slot, 0.2 long at speed 5, and is 1 in about a rate's share
// of them. Rows of one band share a sideways shift, which changes with time. While on is 0 the
// picture passes unchanged.
constexpr std::string_view GLITCH = EFFECT_HEAD("highp") R"(
uniform float time;
uniform float power; // %0.03%
uniform float rate; // %0.6%
uniform float speed; // %5.0%
uniform float blockCount; // %30.5%
uniform float colorRate; // %0.01%

float rnd(float s) {
    return fract(543.2543 * sin(dot(vec2(s, s), vec2(3525.46, -54.3415))));
}

float cut(float x) {
    return x < 0.0 ? -floor(-x) : floor(x);
}

void main() {
    float on = rnd(cut(time * speed)) < rate ? 1.0 : 0.0;
    vec2 u = uv;
    u.x += (rnd(cut(uv.y * blockCount) / blockCount + time) - 0.5) * power * on;
    vec4 c = texture2D(screenTexture, u);
    if (on > 0.5) {
        c.r = texture2D(screenTexture, u + vec2(colorRate, 0.0)).r;
        c.b = texture2D(screenTexture, u - vec2(colorRate, 0.0)).b;
    }
    gl_FragColor = c;
}
)";

#undef EFFECT_HEAD

// The order here is the order preset_names reports. A new effect needs the count raised too; a
// count above the number of entries would leave pairs with empty names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> PRESETS{{
    {"pixel", PIXEL},
    {"radialBlur", RADIAL_BLUR},
    {"noise", NOISE},
    {"vignette", VIGNETTE},
    {"chromatic", CHROMATIC},
    {"shockwave", SHOCKWAVE},
    {"circleBlur", CIRCLE_BLUR},
    {"grayscale", GRAYSCALE},
    {"fisheye", FISHEYE},
    {"glitch", GLITCH},
}};

}  // namespace

// UVScale works about the picture's middle: at 0.5, texcoord 0 to 1 maps to uv 0.25 to 0.75, the
// central half.
const std::string_view EFFECT_VERTEX_SHADER = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;

varying lowp vec2 uv;

uniform mat4 Model;
uniform mat4 Projection;
uniform vec2 UVScale;

void main() {
    gl_Position = Projection * Model * vec4(position, 1.0);
    uv = (texcoord - vec2(0.5, 0.5)) * UVScale + vec2(0.5, 0.5);
}
)";

// Matches the exact name, case included. The view points into a static literal, so it stays valid
// for the whole run.
std::optional<std::string_view> preset_shader(std::string_view name) {
  for (const auto& [n, text] : PRESETS)
    if (n == name) return text;
  return std::nullopt;
}

const std::vector<std::string_view>& preset_names() {
  // Built once, on the first call, which C++ makes thread-safe; later calls return the same
  // vector.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const auto& [n, text] : PRESETS) v.push_back(n);
    return v;
  }();
  return names;
}

}  // namespace chart::core
