/*
 * Holds the GLSL ES 1.00 sources for two shader pairs. The default pair moves vertices through
 * Model and Projection and tints a texture with the vertex colour, while the snapshot pair copies
 * a texture without either step. Within a pair, the varyings must keep the same names and types in
 * both stages or the program fails to link.
 */
#include "framework/quad_gl.h"

namespace framework {

// Colours arrive as 0 to 255 and are scaled here, so 255 becomes 1.0.
const std::string_view DEFAULT_VERTEX_SHADER =
    "#version 100\n"
    "    attribute vec3 position;\n"
    "    attribute vec2 texcoord;\n"
    "    attribute vec4 color0;\n"
    "\n"
    "    varying lowp vec2 uv;\n"
    "    varying lowp vec4 color;\n"
    "\n"
    "    uniform mat4 Model;\n"
    "    uniform mat4 Projection;\n"
    "\n"
    "    void main() {\n"
    "        gl_Position = Projection * Model * vec4(position, 1);\n"
    "        color = color0 / 255.0;\n"
    "        uv = texcoord;\n"
    "    }";

const std::string_view DEFAULT_FRAGMENT_SHADER =
    "#version 100\n"
    "    varying lowp vec4 color;\n"
    "    varying lowp vec2 uv;\n"
    "\n"
    "    uniform sampler2D Texture;\n"
    "\n"
    "    void main() {\n"
    "        gl_FragColor = color * texture2D(Texture, uv) ;\n"
    "    }";

// Positions are already clip coordinates: corners at -1 and 1 cover the whole viewport.
const std::string_view SNAPSHOT_VERTEX_SHADER =
    "#version 100\n"
    "    attribute vec2 position;\n"
    "    attribute vec2 texcoord;\n"
    "\n"
    "    varying lowp vec2 uv;\n"
    "\n"
    "    void main() {\n"
    "        gl_Position = vec4(position, 0, 1);\n"
    "        uv = texcoord;\n"
    "    }";

const std::string_view SNAPSHOT_FRAGMENT_SHADER =
    "#version 100\n"
    "    varying lowp vec2 uv;\n"
    "\n"
    "    uniform sampler2D Texture;\n"
    "\n"
    "    void main() {\n"
    "        gl_FragColor = texture2D(Texture, uv);\n"
    "    }";

}  // namespace framework
