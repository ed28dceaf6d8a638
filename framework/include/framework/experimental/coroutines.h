#pragma once
// Generational storage of the routines stepped once per frame beside the main routine.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace framework::experimental {

// A routine stepped once per frame: poll() returns true when it has completed.
class Routine {
 public:
  virtual ~Routine() = default;
  virtual bool poll() = 0;
};

// Handle of a coroutine: a slot index and the generation it was started with.
struct Coroutine {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const Coroutine&) const = default;
};

// Generational storage of the coroutines stepped next to the main routine.
class CoroutineStorage {
 public:
  CoroutineStorage();

  Coroutine start(std::unique_ptr<Routine> routine, bool keep_result = false);

  // Polls every running, unpaused coroutine once, in slot order.
  void step();

  // Frees the slot only when it is live with that generation: a stale handle does nothing.
  void stop(Coroutine c);
  void stop_all();

  bool is_done(Coroutine c) const;
  void set_paused(Coroutine c, bool paused);
  // The routine of a finished coroutine that keeps its result (nullptr otherwise).
  Routine* finished(Coroutine c);

  std::size_t active_count() const;

  std::optional<double> time_override;

 private:
  enum class State { Running, Finished, Free };
  struct Slot {
    State state = State::Free;
    std::unique_ptr<Routine> routine;
    bool paused = false;
    bool keep_result = false;
    std::uint32_t generation = 0;
  };
  const Slot* live(Coroutine c) const;
  void free_slot(std::uint32_t index);

  std::vector<Slot> slots_;
  std::vector<Coroutine> free_;
};

}  // namespace framework::experimental
