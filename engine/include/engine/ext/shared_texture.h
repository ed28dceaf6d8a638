#pragma once
// Texture handles whose GPU texture is always freed on the window thread, whichever thread
// lets go of the last handle.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/image.h"
#include "framework/texture.h"

namespace engine {

// A reference-counted handle of one texture. Copies share it; when the last copy goes, on
// whatever thread, the texture is queued and deleted by the next delete_pending_textures on
// the window thread.
class SharedTexture {
 public:
  // An empty texture: the placeholder of something not loaded yet.
  SharedTexture() : SharedTexture(create(framework::Texture2D::empty())) {}
  static SharedTexture create(framework::Texture2D texture);
  // Uploads the RGBA8 picture. Window thread only, like every texture creation.
  static SharedTexture from_image(const framework::Image& image);
  // A handle naming a texture it does not own: dropping the last copy deletes nothing.
  // Tests use it for bare ids and sizes without a GL object behind them.
  static SharedTexture unowned(framework::Texture2D texture);

  // Generates the mipmaps and sets the minifying filter to linear-mipmap-linear.
  const SharedTexture& with_mipmap() const;
  // Sets both the minifying and the magnifying filter.
  const SharedTexture& with_filter(framework::FilterMode filter) const;

  const framework::Texture2D& texture() const { return holder_->texture; }
  std::uint32_t id() const { return holder_->texture.raw.texture; }
  float width() const { return holder_->texture.width(); }
  float height() const { return holder_->texture.height(); }

 private:
  struct Holder {
    explicit Holder(framework::Texture2D t, bool own = true) : texture(t), owned(own) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder();
    framework::Texture2D texture;
    bool owned;
  };
  explicit SharedTexture(std::shared_ptr<const Holder> h) : holder_(std::move(h)) {}
  std::shared_ptr<const Holder> holder_;
};

// Deletes, in the order they were released, the textures whose last handle went since the
// last call. Once per frame on the window thread, after update and render.
void delete_pending_textures();
// How many textures wait for deletion.
std::size_t pending_texture_count();

}  // namespace engine
