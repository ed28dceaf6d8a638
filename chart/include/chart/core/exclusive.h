// A value that one caller at a time may hold for changing, checked at run time.
//
// The chart model and its drawing run on the window thread only, yet a few values (the
// tempo list during drawing, a line's control curves during the note pass, a paint
// line's canvas) are handed down through several calls. Taking one twice means two of
// those calls would change it under each other: a programming error, so it panics. This
// is a re-entrancy check, not a lock: nothing waits and nothing is thread-safe.
#pragma once

#include <utility>

#include "support/panic.h"

namespace chart::core {

template <class T>
class Exclusive {
 public:
  // Holds the value until it goes out of scope.
  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard(Guard&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_) owner_->taken_ = false;
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class Exclusive;
    explicit Guard(Exclusive* owner) : owner_(owner) {}
    Exclusive* owner_;
  };

  Exclusive() = default;
  explicit Exclusive(T value) : value_(std::move(value)) {}
  // A copy starts out free; copying a held value is a programming error. Moves stay
  // noexcept so that vectors of owners move their elements instead of copying them; a
  // value is only ever held for the length of one call, never across a move of its owner.
  Exclusive(const Exclusive& o) : value_((o.check_free(), o.value_)) {}
  Exclusive(Exclusive&& o) noexcept : value_(std::move(o.value_)) {}
  Exclusive& operator=(const Exclusive& o) {
    check_free();
    o.check_free();
    value_ = o.value_;
    return *this;
  }
  Exclusive& operator=(Exclusive&& o) noexcept {
    value_ = std::move(o.value_);
    return *this;
  }

  // Panics with "already borrowed" while another guard holds the value.
  Guard borrow() {
    check_free();
    taken_ = true;
    return Guard(this);
  }

  // Direct access where no guard can be out: building the value, reading it between
  // frames, tests. Also panics while a guard holds it.
  T& get() {
    check_free();
    return value_;
  }
  const T& get() const {
    check_free();
    return value_;
  }

  bool borrowed() const { return taken_; }

 private:
  void check_free() const { support::check(!taken_, "already borrowed"); }

  T value_{};
  bool taken_ = false;
};

}  // namespace chart::core
