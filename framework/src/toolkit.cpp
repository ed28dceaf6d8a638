#include "framework/context.h"
#include "framework/toolkit.h"

namespace framework {

const std::string_view TOOLKIT_VERTEX_SHADER =
    "#version 100\nattribute vec3 position;\nattribute vec4 color0;\nattribute vec2 texcoord;\n\n"
    "varying lowp vec2 uv;\nvarying lowp vec2 pos;\nvarying lowp vec4 color;\n\n"
    "uniform mat4 Model;\nuniform mat4 Projection;\n\nvoid main() {\n"
    "    gl_Position = Projection * Model * vec4(position, 1);\n    uv = texcoord;\n"
    "    color = color0 / 255.0;\n}\n";

const std::string_view TOOLKIT_FRAGMENT_SHADER =
    "#version 100\nvarying lowp vec2 uv;\nvarying lowp vec4 color;\n\n"
    "uniform sampler2D Texture;\n\nvoid main() {\n"
    "    gl_FragColor = texture2D(Texture, uv) * color;\n}\n";

void NullToolkit::feed_input() {
  while (get_char_pressed_ui()) {
  }
}

std::optional<std::string> WindowClipboard::get() { return get_quad_context().clipboard_get(); }

void WindowClipboard::set(const std::string& text) { get_quad_context().clipboard_set(text); }

}  // namespace framework
