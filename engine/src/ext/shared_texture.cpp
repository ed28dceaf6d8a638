/*
 * Shares GPU textures by reference count and puts off their deletion. When the last reference to
 * an owned texture goes, its handle joins a mutex-guarded list, and delete_pending_textures later
 * destroys what has gathered there. That call needs the graphics context to be current, while a
 * release does not.
 */
#include <mutex>
#include <vector>

#include "engine/ext/shared_texture.h"
#include "window/native/gl/gl_functions.h"

namespace engine {

namespace {

using namespace window::gl;

struct PendingList {
  std::mutex mutex;
  std::vector<framework::Texture2D> textures;
};

PendingList& pending() {
  static PendingList* list = new PendingList;  // releases may come until the process ends
  return *list;
}

}  // namespace

SharedTexture::Holder::~Holder() {
  // The empty placeholder owns no GPU texture.
  if (texture.raw.texture == 0 || !owned) return;
  PendingList& p = pending();
  std::lock_guard lock(p.mutex);
  p.textures.push_back(texture);
}

SharedTexture SharedTexture::create(framework::Texture2D texture) {
  return SharedTexture(std::make_shared<const Holder>(texture));
}

// The false flag keeps the holder from queueing the texture, so whoever made it must delete it,
// and not before the last use here.
SharedTexture SharedTexture::unowned(framework::Texture2D texture) {
  return SharedTexture(std::make_shared<const Holder>(texture, false));
}

SharedTexture SharedTexture::from_image(const framework::Image& image) {
  return create(framework::Texture2D::from_image(image));
}

const SharedTexture& SharedTexture::with_mipmap() const {
  if (id() == 0) return *this;
  // Through GL directly, leaving the active unit and its binding as they were, so the
  // graphics context's binding cache stays right.
  GLint unit = 0, bound = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glActiveTexture(GL_TEXTURE0);
  // The binding belongs to the active unit, so unit 0 is selected before its binding is read, and
  // the old binding is put back before the old unit.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, id());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glActiveTexture(static_cast<GLenum>(unit));
  return *this;
}

const SharedTexture& SharedTexture::with_filter(framework::FilterMode filter) const {
  texture().set_filter(filter);
  return *this;
}

void delete_pending_textures() {
  std::vector<framework::Texture2D> taken;
  {
    PendingList& p = pending();
    std::lock_guard lock(p.mutex);
    // Swapping under the lock and destroying after it keeps releases on other threads from waiting
    // for the graphics calls.
    taken.swap(p.textures);
  }
  for (const auto& t : taken) t.destroy();
}

std::size_t pending_texture_count() {
  PendingList& p = pending();
  std::lock_guard lock(p.mutex);
  return p.textures.size();
}

}  // namespace engine
