#pragma once
// The scene graph: nodes updated each frame and at a fixed 60 Hz, borrowed by handle, and
// drawn once per camera slot.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/camera.h"

namespace framework::experimental {

struct NodeHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const NodeHandle&) const = default;
};

// A scene node: ready once, update every frame, fixed_update at 60 Hz, draw per camera slot.
class Node {
 public:
  virtual ~Node() = default;
  virtual void ready(NodeHandle) {}
  virtual void update(NodeHandle) {}
  virtual void fixed_update(NodeHandle) {}
  virtual void draw(NodeHandle) {}
  virtual void on_delete(NodeHandle) {}
};

// Adds a node; it joins the update order at the end of the current scene step.
NodeHandle add_node(std::unique_ptr<Node> node, bool permanent = false);
// Borrows a live node of that generation that is not borrowed; nullptr otherwise.
Node* get_node(NodeHandle handle);
void release_node(NodeHandle handle);
void delete_node(NodeHandle handle);
// Takes out every node that is not permanent and empties the tag map.
void clear_scene();
std::size_t node_count();

// The tag map: nodes found by a key of the program's choosing. A node can carry several tags;
// tagging it twice with one tag lists it once.
void tag_node(std::string_view tag, NodeHandle handle);
// The live nodes under the tag, in the order they were tagged.
std::vector<NodeHandle> nodes_with_tag(std::string_view tag);

void set_camera_slot(int slot, std::optional<Camera2D> camera);
// The camera slot being drawn, during the draw step.
std::optional<int> current_camera_slot();

bool in_fixed_update();

// Once per frame, after the main routine's step.
void scene_step();
// The same with an explicit clock (seconds since the context's start), for tests.
void scene_step_at(double now_since_start);
double scene_accumulated_time();

void clear_scene_for_tests();

// A frame counter for sprite animations.
struct Animation {
  std::uint32_t frames = 0;
  std::uint32_t fps = 0;
};

struct AnimatedSprite {
  std::vector<Animation> animations;
  std::size_t current_animation = 0;
  std::uint32_t frame = 0;
  float elapsed = 0;
  bool playing = true;

  void update();
};

}  // namespace framework::experimental
