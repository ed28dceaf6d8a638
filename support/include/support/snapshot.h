#pragma once
// A slot whose value is replaced whole and read without waiting on its writers' work: a
// reader takes a shared snapshot of what the slot holds at that moment and may keep using
// it after the slot has been given another value; the old value goes with its last
// snapshot.
//
// The slot guards its pointer with a mutex held for the pointer copy alone, never while a
// value is built or destroyed. libstdc++ 12's std::atomic<std::shared_ptr> is a spin lock
// of the same kind, but it leaves that lock after a load with relaxed order, so a load and
// the next store are not ordered by the memory model (ThreadSanitizer reports it).

#include <memory>
#include <mutex>
#include <utility>

namespace support {

template <class T>
class SnapshotSlot {
 public:
  SnapshotSlot() = default;
  explicit SnapshotSlot(std::shared_ptr<const T> value) : value_(std::move(value)) {}
  SnapshotSlot(const SnapshotSlot&) = delete;
  SnapshotSlot& operator=(const SnapshotSlot&) = delete;

  // Null when the slot is empty.
  std::shared_ptr<const T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(std::shared_ptr<const T> value) { (void)exchange(std::move(value)); }
  // The old value is released by the caller, outside the lock.
  std::shared_ptr<const T> exchange(std::shared_ptr<const T> value) {
    std::lock_guard lock(mutex_);
    value_.swap(value);
    return value;
  }
  // Stores `desired` only while the slot still holds `expected` (the same object);
  // otherwise `expected` is given what the slot holds.
  bool compare_exchange(std::shared_ptr<const T>& expected, std::shared_ptr<const T> desired) {
    std::shared_ptr<const T> old;
    std::lock_guard lock(mutex_);
    if (value_ != expected) {
      expected = value_;
      return false;
    }
    old = std::exchange(value_, std::move(desired));
    return true;
  }
  void reset() { store(nullptr); }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;
};

}  // namespace support
