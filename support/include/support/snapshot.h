#pragma once
// A slot whose value is replaced whole and read without a lock: a reader takes a shared
// snapshot of what the slot holds at that moment and may keep using it after the slot has
// been given another value; the old value goes with its last snapshot.

#include <atomic>
#include <memory>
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
  std::shared_ptr<const T> load() const { return value_.load(std::memory_order_acquire); }
  void store(std::shared_ptr<const T> value) { value_.store(std::move(value), std::memory_order_release); }
  std::shared_ptr<const T> exchange(std::shared_ptr<const T> value) {
    return value_.exchange(std::move(value), std::memory_order_acq_rel);
  }
  // Stores `desired` only while the slot still holds `expected` (the same object);
  // otherwise `expected` is given what the slot holds.
  bool compare_exchange(std::shared_ptr<const T>& expected, std::shared_ptr<const T> desired) {
    return value_.compare_exchange_strong(expected, std::move(desired), std::memory_order_acq_rel);
  }
  void reset() { store(nullptr); }

 private:
  std::atomic<std::shared_ptr<const T>> value_;
};

}  // namespace support
