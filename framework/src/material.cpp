/*
 * Materials are thin handles: pipelines, uniform values and textures live in the context's
 * quad_gl, so copies of a Material share them.
 */
#include "framework/material.h"

#include "framework/context.h"

namespace framework {

// Shader errors come back as a result, while a texture name reserved by quad_gl panics.
support::Result<Material> load_material(std::string_view vertex_shader, std::string_view fragment_shader,
                                        MaterialParams params) {
  GlobalContext& g = get_context();
  auto pipeline = TRY(g.quad_gl.make_pipeline(get_quad_context(), vertex_shader, fragment_shader,
                                              params.pipeline_params, params.uniforms, params.textures));
  return Material{pipeline};
}

void gl_use_material(const Material& material) { get_context().quad_gl.pipeline(material.pipeline); }

void gl_use_default_material() { get_context().quad_gl.pipeline(std::nullopt); }

void Material::set_uniform_bytes(std::string_view name, std::span<const std::uint8_t> value) const {
  get_context().quad_gl.set_uniform(pipeline, name, value);
}

void Material::set_texture(std::string_view name, Texture2D texture) const {
  get_context().quad_gl.set_texture(pipeline, name, texture.raw);
}

// Makes all copies of the material stale; the slot may later go to another pipeline, which an old
// handle would then reach.
void Material::destroy() const { get_context().quad_gl.delete_pipeline(pipeline); }

}  // namespace framework
