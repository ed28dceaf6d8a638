/*
 * Stores routines in reusable slots and polls the running ones once per step. Handles pair a slot
 * index with a generation, so a handle to a freed slot stops matching once the slot is reused. A
 * finished routine is freed at once unless its result was asked for, in which case it stays in the
 * slot until stopped.
 */
#include "framework/experimental/coroutines.h"

namespace framework::experimental {

CoroutineStorage::CoroutineStorage() {
  slots_.reserve(1000);
  free_.reserve(100);
}

Coroutine CoroutineStorage::start(std::unique_ptr<Routine> routine, bool keep_result) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back().index;
    free_.pop_back();
    // Reuse raises the generation: a slot freed at 4 is handed out again at 5, and handles holding
    // 4 are rejected by live().
    ++slots_[index].generation;
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.state = State::Running;
  s.routine = std::move(routine);
  s.paused = false;
  s.keep_result = keep_result;
  return {index, s.generation};
}

void CoroutineStorage::free_slot(std::uint32_t index) {
  Slot& s = slots_[index];
  s.state = State::Free;
  s.routine.reset();
  free_.push_back({index, s.generation});
}

void CoroutineStorage::step() {
  // Index loop: a routine may start further coroutines while it runs.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].state != State::Running || slots_[i].paused) continue;
    // The routine is reached through its own heap pointer and the slot is indexed again after
    // poll(), because starting a coroutine inside it may reallocate slots_ and leave a Slot
    // reference dangling.
    Routine* r = slots_[i].routine.get();
    if (!r->poll()) continue;
    if (slots_[i].keep_result)
      slots_[i].state = State::Finished;
    else
      free_slot(static_cast<std::uint32_t>(i));
  }
}

const CoroutineStorage::Slot* CoroutineStorage::live(Coroutine c) const {
  if (c.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[c.index];
  // The state is tested as well, since a freed slot keeps its generation until it is reused.
  if (s.state == State::Free || s.generation != c.generation) return nullptr;
  return &s;
}

void CoroutineStorage::stop(Coroutine c) {
  if (live(c)) free_slot(c.index);
}

void CoroutineStorage::stop_all() {
  slots_.clear();
  free_.clear();
}

bool CoroutineStorage::is_done(Coroutine c) const {
  const Slot* s = live(c);
  // A handle that no longer matches counts as done, so waiting on a stopped coroutine ends.
  return !s || s->state == State::Finished;
}

void CoroutineStorage::set_paused(Coroutine c, bool paused) {
  if (live(c)) slots_[c.index].paused = paused;
}

Routine* CoroutineStorage::finished(Coroutine c) {
  const Slot* s = live(c);
  return s && s->state == State::Finished ? slots_[c.index].routine.get() : nullptr;
}

std::size_t CoroutineStorage::active_count() const {
  std::size_t n = 0;
  // Finished routines kept for their result are counted too.
  for (const Slot& s : slots_) n += s.state != State::Free;
  return n;
}

}  // namespace framework::experimental
