#pragma once
// Materials: shader programs of the batcher (pipeline slots), their uniforms and textures.

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "framework/quad_gl.h"
#include "framework/texture.h"

namespace framework {

struct MaterialParams {
  window::PipelineParams pipeline_params;
  std::vector<std::pair<std::string, window::UniformType>> uniforms;
  std::vector<std::string> textures;
};

// A shader program of the batcher: a pipeline slot. Copies name the same pipeline.
struct Material {
  GlPipeline pipeline;

  template <class T>
  void set_uniform(std::string_view name, const T& value) const;
  void set_uniform_bytes(std::string_view name, std::span<const std::uint8_t> value) const;
  void set_texture(std::string_view name, Texture2D texture) const;
  // Frees the slot for the next material; the handle must not be used again.
  void destroy() const;
  bool operator==(const Material&) const = default;
};

support::Result<Material> load_material(std::string_view vertex_shader, std::string_view fragment_shader,
                                        MaterialParams params);
void gl_use_material(const Material& material);
void gl_use_default_material();

template <class T>
void Material::set_uniform(std::string_view name, const T& value) const {
  set_uniform_bytes(name, {reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)});
}

}  // namespace framework
