/*
 * Keeps the scene's nodes in generation-checked slots and drives them once per frame through
 * ready, update, fixed update and draw. A node is marked borrowed while one of its callbacks runs
 * or a caller holds it from get_node, which prevents a second access to it. Additions and
 * deletions are queued in changes and reach the iteration list at the end of a step, so a new node
 * gets its first callbacks in the following step. All state sits in one static Scene without a
 * lock.
 */
#include "framework/experimental/scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "window/clock.h"
#include "framework/context.h"
#include "support/panic.h"

namespace framework::experimental {

namespace {

// A slot without a node is free. Its generation survives so that the next occupant can be told
// apart from the last one.
struct Slot {
  std::uint32_t generation = 0;
  std::unique_ptr<Node> node;
  bool borrowed = false;
  bool ready = false;
  bool permanent = false;
};

struct Change {
  bool added;
  NodeHandle handle;
};

struct Scene {
  std::vector<Slot> slots;
  std::vector<NodeHandle> nodes;
  std::vector<Change> changes;
  std::vector<std::unique_ptr<Node>> deleted;
  std::map<std::string, std::vector<NodeHandle>, std::less<>> tags;
  std::optional<Camera2D> cameras[4];
  std::optional<int> drawing_slot;
  bool in_fixed_update = false;
  double accumulated = 0;
  double last_update = 0;
};

Scene& scene() {
  static Scene s;
  return s;
}

Slot* live(NodeHandle h) {
  Scene& s = scene();
  if (h.index >= s.slots.size()) return nullptr;
  Slot& slot = s.slots[h.index];
  // Both tests matter: a freed slot still has the old generation, and a reused one has a node
  // again but a higher generation.
  if (!slot.node || slot.generation != h.generation) return nullptr;
  return &slot;
}

// Calls fn(node, handle) for every live node that is not borrowed, borrowing it meanwhile.
template <class F>
void for_each_node(F&& fn) {
  Scene& s = scene();
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    NodeHandle h = s.nodes[i];
    // The list may still name nodes deleted earlier in this step, whose removal is queued; the
    // lookup skips them.
    Slot* slot = live(h);
    if (!slot || slot->borrowed) continue;
    slot->borrowed = true;
    Node* n = slot->node.get();
    fn(*n, h);
    // Looked up afresh because the callback may have deleted the node or grown the slot vector,
    // either of which makes the earlier pointer unusable.
    if (Slot* again = live(h)) again->borrowed = false;
  }
}

// Absorbs timer jitter around common frame rates. A delta of 0.0168 is within 0.0002 of 1/60 and
// becomes exactly 1/60, while 0.0171 is returned unchanged.
double snap_delta(double d) {
  for (double target : {1.0 / 120.0, 1.0 / 60.0, 1.0 / 30.0})
    if (std::abs(d - target) < 0.0002) return target;
  return d;
}

}  // namespace

NodeHandle add_node(std::unique_ptr<Node> node, bool permanent) {
  Scene& s = scene();
  std::uint32_t index = 0;
  auto free_slot = std::find_if(s.slots.begin(), s.slots.end(), [](const Slot& sl) { return !sl.node; });
  if (free_slot == s.slots.end()) {
    index = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  } else {
    index = static_cast<std::uint32_t>(free_slot - s.slots.begin());
    // Handles to the previous occupant now fail the generation test in live().
    ++free_slot->generation;
  }
  Slot& slot = s.slots[index];
  slot.node = std::move(node);
  slot.borrowed = slot.ready = false;
  slot.permanent = permanent;
  NodeHandle h{index, slot.generation};
  s.changes.push_back({true, h});
  return h;
}

Node* get_node(NodeHandle h) {
  Slot* slot = live(h);
  // Null covers both a stale handle and a node already in use, including one asking for itself
  // from its own callback. On success the caller holds the borrow and must end it with
  // release_node, or the node is skipped by later steps.
  if (!slot || slot->borrowed) return nullptr;
  slot->borrowed = true;
  return slot->node.get();
}

void release_node(NodeHandle h) {
  Slot* slot = live(h);
  support::check(slot && slot->borrowed, "release of a scene node that is not borrowed");
  slot->borrowed = false;
}

void delete_node(NodeHandle h) {
  Scene& s = scene();
  support::check(
      h.index < s.slots.size() && s.slots[h.index].node && s.slots[h.index].generation == h.generation,
      "delete_node: the node's generation does not match");
  // The node leaves its slot before on_delete runs, so the handle is already dead for lookups made
  // inside that callback.
  std::unique_ptr<Node> node = std::move(s.slots[h.index].node);
  s.changes.push_back({false, h});
  node->on_delete(h);
  // Kept alive instead of destroyed here, because a node may delete itself while one of its own
  // methods is still running.
  s.deleted.push_back(std::move(node));
}

void clear_scene() {
  Scene& s = scene();
  if (has_global_context()) get_context().coroutines.stop_all();
  s.tags.clear();
  for (std::size_t i = 0; i < s.nodes.size();) {
    NodeHandle h = s.nodes[i];
    Slot* slot = live(h);
    if (!slot || slot->permanent) {
      // The index advances just for entries that stay; after an erase the next handle has moved
      // into position i.
      ++i;
      continue;
    }
    // Clearing the scene from a callback of a non-permanent node fails here, since that node is
    // borrowed at the time.
    support::check(!slot->borrowed, "assertion failed: unsafe { *cell.used == false }");
    std::unique_ptr<Node> node = std::move(slot->node);
    node->on_delete(h);
    s.deleted.push_back(std::move(node));
    s.nodes.erase(s.nodes.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::size_t node_count() { return scene().nodes.size(); }

void tag_node(std::string_view tag, NodeHandle handle) {
  Scene& s = scene();
  // The transparent comparator lets the map be searched by string_view, so a string is built only
  // for a new tag.
  auto it = s.tags.find(tag);
  if (it == s.tags.end()) it = s.tags.emplace(std::string(tag), std::vector<NodeHandle>{}).first;
  if (std::find(it->second.begin(), it->second.end(), handle) == it->second.end())
    it->second.push_back(handle);
}

std::vector<NodeHandle> nodes_with_tag(std::string_view tag) {
  Scene& s = scene();
  auto it = s.tags.find(tag);
  if (it == s.tags.end()) return {};
  // Entries of deleted nodes stay in the map until the scene is cleared; they are skipped.
  std::vector<NodeHandle> out;
  for (NodeHandle h : it->second)
    if (live(h)) out.push_back(h);
  return out;
}

void set_camera_slot(int n, std::optional<Camera2D> camera) {
  if (n < 0 || n > 3) PANIC("camera slot {} does not exist (0 to 3)", n);
  scene().cameras[n] = std::move(camera);
}

std::optional<int> current_camera_slot() { return scene().drawing_slot; }

bool in_fixed_update() { return scene().in_fixed_update; }

double scene_accumulated_time() { return scene().accumulated; }

void scene_step() { scene_step_at(window::performance_counter_seconds() - get_context().start_time); }

void scene_step_at(double now) {
  Scene& s = scene();
  for_each_node([](Node& n, NodeHandle h) {
    Slot* slot = live(h);
    if (slot->ready) return;
    // Set before the call because ready() may add nodes and reallocate the slots, after which this
    // pointer must not be used.
    slot->ready = true;
    n.ready(h);
  });

  double d = snap_delta(now - s.last_update);
  s.last_update = now;
  s.accumulated += d;

  for_each_node([](Node& n, NodeHandle h) { n.update(h); });

  constexpr double kStep = 1.0 / 60.0;
  // The comparison is strict. Starting from zero, a delta of 1/30 runs one fixed step and leaves
  // exactly 1/60, which is carried over to the next frame.
  while (s.accumulated > kStep) {
    s.accumulated -= kStep;
    for_each_node([&](Node& n, NodeHandle h) {
      // While this is set, get_frame_time returns the fixed step instead of the measured frame
      // time.
      s.in_fixed_update = true;
      n.fixed_update(h);
      s.in_fixed_update = false;
    });
  }

  for (int i = 0; i < 4; ++i) {
    // Nodes are drawn once for each camera slot in use, so with no camera set their draw method is
    // not called.
    if (!s.cameras[i]) continue;
    push_camera_state();
    set_camera(*s.cameras[i]);
    s.drawing_slot = i;
    for_each_node([](Node& n, NodeHandle h) { n.draw(h); });
    s.drawing_slot.reset();
    // Restoring the state also flushes the geometry that the nodes batched, while this slot's
    // camera is still active.
    pop_camera_state();
  }

  std::vector<Change> changes;
  // Swapping takes the pending list and leaves an empty one for the next step; applying it in
  // order keeps an addition ahead of a later deletion of the same node.
  changes.swap(s.changes);
  for (const Change& c : changes) {
    if (c.added)
      s.nodes.push_back(c.handle);
    else
      std::erase(s.nodes, c.handle);
  }
}

void clear_scene_for_tests() { scene() = Scene{}; }

void AnimatedSprite::update() {
  if (current_animation >= animations.size()) return;
  const Animation& a = animations[current_animation];
  if (playing) {
    elapsed += get_frame_time();
    // At 10 fps the frame advances once elapsed exceeds 0.1. The surplus is dropped and one call
    // moves at most one frame, however long the delay was.
    if (a.fps > 0 && elapsed > 1.0f / static_cast<float>(a.fps)) {
      ++frame;
      elapsed = 0;
    }
  }
  support::check(a.frames != 0, "attempt to calculate the remainder with a divisor of zero");
  // Wraps at the end of the animation and also brings the index into range after a switch to a
  // shorter one: frame 5 of a 3-frame animation becomes 2.
  frame %= a.frames;
}

}  // namespace framework::experimental
