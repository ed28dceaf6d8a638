// Keyframe animations: a value that changes over chart time.
//
// An anim keeps a cursor on the keyframe at or before its current time, so evaluating
// while time moves forward smoothly costs a constant amount of work. Anims can be
// chained: the values of the chained anims are added to the head's value (for the value
// types that have a sum), which is how event layers stack. Chains read from files can be
// long, so every walk over a chain is a loop, never a recursion.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/panic.h"

#include "chart/core/tween.h"

namespace chart::core {

struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vector&, const Vector&) = default;
};

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

// The text between a and b at eased fraction e. Lengths count code points; prefixes are
// byte-wise; texts that both hold "%P%" interpolate as numbers.
std::string tween_text(std::string_view a, std::string_view b, float e);

// Interpolation, sum and default value of each value type. Colours and texts have no sum.
template <class T>
struct AnimTraits;

template <>
struct AnimTraits<float> {
  static float interpolate(float a, float b, float e) { return a + (b - a) * e; }
  static float sum(float a, float b) { return a + b; }
  static float default_value() { return 0.0f; }
};

template <>
struct AnimTraits<Vector> {
  static Vector interpolate(const Vector& a, const Vector& b, float e) {
    return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e};
  }
  static Vector sum(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y}; }
  static Vector default_value() { return {}; }
};

template <>
struct AnimTraits<Color> {
  static Color interpolate(const Color& a, const Color& b, float e) {
    return {a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e, a.a + (b.a - a.a) * e};
  }
  static Color default_value() { return {}; }
};

template <>
struct AnimTraits<std::string> {
  static std::string interpolate(const std::string& a, const std::string& b, float e) {
    return tween_text(a, b, e);
  }
  static std::string default_value() { return {}; }
};

template <class T>
concept Summable = requires(const T& a, const T& b) {
  { AnimTraits<T>::sum(a, b) };
};

template <class T>
struct Keyframe {
  // Curve of the segment from this keyframe to the next; unused on the last keyframe.
  Tween tween;
  double time;
  T value;

  Keyframe(double time, T value, std::uint8_t easing)
      : tween(static_tween(easing)), time(time), value(std::move(value)) {}
  Keyframe(double time, T value, Easing easing)
      : tween(static_tween(easing)), time(time), value(std::move(value)) {}
  Keyframe(double time, T value, Tween tween)
      : tween(std::move(tween)), time(time), value(std::move(value)) {}
};

template <class T>
class Anim;

// A read-only view of an anim's keyframes, in their order. Keyframes are given by value: a
// constant float anim keeps only its value, and its one keyframe is made when asked for.
template <class T>
class KeyframeList {
 public:
  class iterator {
   public:
    using value_type = Keyframe<T>;
    using reference = Keyframe<T>;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;

    iterator() = default;
    iterator(const Anim<T>* anim, std::size_t i) : anim_(anim), i_(i) {}
    Keyframe<T> operator*() const { return anim_->keyframe_at(i_); }
    Keyframe<T> operator[](difference_type n) const { return anim_->keyframe_at(advanced(n)); }
    iterator& operator++() { return ++i_, *this; }
    iterator operator++(int) { return {anim_, i_++}; }
    iterator& operator--() { return --i_, *this; }
    iterator operator--(int) { return {anim_, i_--}; }
    iterator& operator+=(difference_type n) { return i_ = advanced(n), *this; }
    iterator& operator-=(difference_type n) { return i_ = advanced(-n), *this; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.i_ <=> b.i_; }

   private:
    std::size_t advanced(difference_type n) const {
      return static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
    }
    const Anim<T>* anim_ = nullptr;
    std::size_t i_ = 0;
  };

  explicit KeyframeList(const Anim<T>& anim) : anim_(&anim) {}

  std::size_t size() const { return anim_->keyframe_count(); }
  bool empty() const { return size() == 0; }
  Keyframe<T> operator[](std::size_t i) const { return anim_->keyframe_at(i); }
  Keyframe<T> at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("keyframe index out of range");
    return anim_->keyframe_at(i);
  }
  Keyframe<T> front() const { return anim_->keyframe_at(0); }
  Keyframe<T> back() const { return anim_->keyframe_at(size() - 1); }
  iterator begin() const { return {anim_, 0}; }
  iterator end() const { return {anim_, size()}; }
  // A copy of the keyframes.
  std::vector<Keyframe<T>> to_vector() const { return std::vector<Keyframe<T>>(begin(), end()); }

 private:
  const Anim<T>* anim_;
};

// A keyframe as an anim keeps it: plain data. Its tween is a slot in the table of the
// store that holds it, which owns it, and the curve itself for evaluating without a
// lookup.
template <class T>
struct StoredKeyframe {
  double time;
  T value;
  std::uint32_t tween;
  const TweenFunction* curve;
};

// Where anims keep their keyframes: chunks that never move, each holding the keyframes of
// whole anims one after another, and the table of the tweens they use. A chart reader
// fills one store for a whole chart, so that its many anims share a few large blocks that
// are freed together when the last anim using them goes; an anim made from a list of
// keyframes has a store of its own. Filling is single-threaded; once anims use a store,
// it is only read.
template <class T>
class KeyframeStore {
 public:
  using Stored = StoredKeyframe<T>;

  KeyframeStore() = default;
  KeyframeStore(const KeyframeStore&) = delete;
  KeyframeStore& operator=(const KeyframeStore&) = delete;
  ~KeyframeStore() {
    for (const Chunk& c : chunks_) {
      if constexpr (!std::is_trivially_destructible_v<Stored>) std::destroy_n(c.data, c.used);
      std::allocator<Stored>().deallocate(c.data, c.capacity);
    }
  }

  // The slot of a tween, shared with the keyframe just before when it is the same one.
  std::uint32_t tween_slot(const Tween& tween) {
    if (!tweens_.empty() && tweens_.back().get() == tween.get() && same_owner(tweens_.back(), tween))
      return static_cast<std::uint32_t>(tweens_.size() - 1);
    return add_tween(tween);
  }
  // A slot of its own for a tween.
  std::uint32_t add_tween(Tween tween) {
    support::check(tweens_.size() < std::numeric_limits<std::uint32_t>::max(),
                   "too many tweens in one store");
    tweens_.push_back(std::move(tween));
    return static_cast<std::uint32_t>(tweens_.size() - 1);
  }
  const Tween& tween(std::uint32_t slot) const { return tweens_[slot]; }

  // Room for `n` keyframes in one block, on a store not filled yet: for a filler that knows
  // how many keyframes all its runs will hold, so that they share that block.
  void reserve(std::size_t n) {
    if (chunks_.empty()) add_chunk(std::max<std::size_t>(n, 1));
  }
  // Starts the keyframes of one anim, with room for `expected` of them in one place.
  void begin_run(std::size_t expected) {
    const std::size_t need = std::max<std::size_t>(expected, 1);
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < need) add_chunk(need);
    run_start_ = chunks_.back().used;
  }
  // Appends a keyframe to the run; a run that outgrows its room moves to a larger chunk.
  void push(double time, T value, std::uint32_t tween) {
    Chunk* c = &chunks_.back();
    if (c->used == c->capacity) c = &move_run();
    std::construct_at(c->data + c->used, Stored{time, std::move(value), tween, tweens_[tween].get()});
    ++c->used;
  }
  // Room at the end of the run for up to `n` more keyframes, at least one, to be written in
  // place (the curve being the one of the slot) and then counted with `added`: for
  // keyframes that are plain bytes.
  std::span<Stored> room(std::size_t n)
    requires std::is_trivially_copyable_v<Stored>
  {
    Chunk* c = &chunks_.back();
    if (c->used == c->capacity) c = &move_run();
    return {c->data + c->used, std::min(n, c->capacity - c->used)};
  }
  void added(std::size_t k) { chunks_.back().used += k; }
  // A run of these keyframes, their values moved out. A tween met again among the last
  // few distinct ones keeps its slot, so that a list of a few easings takes a few slots.
  void fill(std::vector<Keyframe<T>>& keyframes) {
    begin_run(keyframes.size());
    Chunk& c = chunks_.back();
    struct Seen {
      const TweenFunction* curve = nullptr;
      std::uint32_t slot = 0;
    };
    std::array<Seen, 16> seen{};
    for (Keyframe<T>& k : keyframes) {
      const TweenFunction* curve = k.tween.get();
      Seen& s = seen[(reinterpret_cast<std::uintptr_t>(curve) >> 4) % seen.size()];
      if (!s.curve || s.curve != curve || !same_owner(tweens_[s.slot], k.tween))
        s = {curve, add_tween(k.tween)};
      std::construct_at(c.data + c.used, Stored{k.time, std::move(k.value), s.slot, curve});
      ++c.used;
    }
  }
  // The keyframes pushed since begin_run.
  std::span<const Stored> run() const {
    const Chunk& c = chunks_.back();
    return {c.data + run_start_, c.used - run_start_};
  }

 private:
  struct Chunk {
    Stored* data;
    std::size_t capacity;
    std::size_t used;
  };
  // Chunks grow from small, for stores of one short anim, to a size that keeps the chunks
  // of a large chart few.
  static constexpr std::size_t FIRST_CHUNK = 256;
  static constexpr std::size_t LARGEST_CHUNK = std::size_t{1} << 18;

  static bool same_owner(const Tween& a, const Tween& b) { return !a.owner_before(b) && !b.owner_before(a); }

  void add_chunk(std::size_t need) {
    const std::size_t capacity = chunks_.empty() ? need : std::max(need, next_chunk_);
    if (!chunks_.empty()) next_chunk_ = std::min(next_chunk_ * 2, LARGEST_CHUNK);
    chunks_.push_back({std::allocator<Stored>().allocate(capacity), capacity, 0});
  }
  Chunk& move_run() {
    const std::size_t have = chunks_.back().used - run_start_;
    add_chunk(std::max<std::size_t>(2 * have, 16));
    Chunk& from = chunks_[chunks_.size() - 2];
    Chunk& to = chunks_.back();
    // What is left behind stays constructed in the old chunk until the store goes.
    std::uninitialized_move_n(from.data + run_start_, have, to.data);
    to.used = have;
    run_start_ = 0;
    return to;
  }

  std::vector<Chunk> chunks_;
  std::size_t run_start_ = 0;
  std::size_t next_chunk_ = FIRST_CHUNK;
  std::vector<Tween> tweens_;
};

// Keyframes, cursor and chained anim of an anim that has any of them. The keyframes are
// `count` entries of `store`; an anim that only links a chain has none.
template <class T>
struct AnimRep {
  std::shared_ptr<const KeyframeStore<T>> store;
  const StoredKeyframe<T>* keys = nullptr;
  std::size_t count = 0;
  std::size_t cursor = 0;
  std::unique_ptr<Anim<T>> next;
};

// An anim is two words: its time and one word that is either nothing (no keyframes, no
// chain), a constant float held in place (`Anim<float>::fixed`: a note's position, say,
// so the hundreds of thousands of notes of a chart allocate nothing for them), or the
// keyframes, cursor and chain out of line.
template <class T>
class Anim {
 public:
  using Traits = AnimTraits<T>;

  // No keyframes: the anim has no value.
  Anim() = default;

  // Keyframes are expected in non-decreasing time order; nothing sorts or checks them.
  // An empty list is a programming error (builders return Anim() instead).
  explicit Anim(std::vector<Keyframe<T>> keyframes) {
    support::check(!keyframes.empty(), "assertion failed: !keyframes.is_empty()");
    if constexpr (INLINE_FIXED) {
      // What fixed() makes is kept in place whichever way it was built.
      if (keyframes.size() == 1 && std::bit_cast<std::uint64_t>(keyframes[0].time) == 0 &&
          keyframes[0].tween.get() == static_tween(Easing::Stay).get()) {
        bits_ = fixed_bits(keyframes[0].value);
        return;
      }
    }
    auto store = std::make_shared<KeyframeStore<T>>();
    store->fill(keyframes);
    set_keys(std::move(store));
  }

  // The keyframes `keys` of `store`, in non-decreasing time order; they must not be empty.
  // This is how a reader that fills one store for a whole chart makes its anims.
  static Anim stored(std::shared_ptr<const KeyframeStore<T>> store, std::span<const StoredKeyframe<T>> keys) {
    support::check(!keys.empty(), "assertion failed: !keyframes.is_empty()");
    Anim a;
    if constexpr (INLINE_FIXED) {
      if (keys.size() == 1 && std::bit_cast<std::uint64_t>(keys[0].time) == 0 &&
          store->tween(keys[0].tween).get() == static_tween(Easing::Stay).get()) {
        a.bits_ = fixed_bits(keys[0].value);
        return a;
      }
    }
    a.set_keys(std::move(store), keys);
    return a;
  }

  // A constant: one keyframe at time 0 with the Stay tween.
  static Anim fixed(T value) {
    Anim a;
    if constexpr (INLINE_FIXED) {
      a.bits_ = fixed_bits(value);
    } else {
      a.set_keys(single_keyframe(std::move(value)));
    }
    return a;
  }

  // The first element, with each element chained to the one before it; whatever the
  // elements had chained before is discarded. An empty list gives Anim().
  static Anim chain(std::vector<Anim> anims) {
    if (anims.empty()) return Anim();
    if (AnimRep<T>* r = anims.back().rep()) r->next.reset();
    for (std::size_t i = anims.size() - 1; i > 0; --i) {
      anims[i - 1].own_rep().next = std::make_unique<Anim>(std::move(anims[i]));
    }
    return std::move(anims.front());
  }

  Anim(const Anim& other) : bits_(shallow_copy_bits(other)), time_(other.time_) {
    Anim* dst = this;
    for (const Anim* src = other.next(); src; src = src->next()) {
      auto copy = std::make_unique<Anim>();
      copy->bits_ = shallow_copy_bits(*src);
      copy->time_ = src->time_;
      Anim* raw = copy.get();
      dst->rep()->next = std::move(copy);
      dst = raw;
    }
  }
  Anim& operator=(const Anim& other) {
    if (this != &other) *this = Anim(other);
    return *this;
  }
  Anim(Anim&& o) noexcept : bits_(std::exchange(o.bits_, 0)), time_(o.time_) {}
  Anim& operator=(Anim&& o) noexcept {
    if (this != &o) {
      // Taken before the old chain is freed: `o` may be part of it.
      const std::uintptr_t bits = std::exchange(o.bits_, 0);
      const double time = o.time_;
      release();
      bits_ = bits;
      time_ = time;
    }
    return *this;
  }

  ~Anim() { release(); }

  // Moves the cursor of this anim and of each chained anim to time t. The walk stops at
  // an anim without keyframes or whose time already is t.
  void set_time(double t) {
    for (Anim* a = this; a;) {
      AnimRep<T>* r = a->rep();
      if (!r || r->count == 0 || t == a->time_) {
        a->time_ = t;
        return;
      }
      const StoredKeyframe<T>* k = r->keys;
      const std::size_t n = r->count;
      std::size_t c = r->cursor;
      while (c + 1 < n && k[c + 1].time <= t) ++c;
      while (c > 0 && k[c].time > t) --c;
      r->cursor = c;
      a->time_ = t;
      a = r->next.get();
    }
  }

  // The times t for which set_time(t) leaves every cursor where it is now, as [first,
  // second): from the cursor's keyframe (-inf on the first) to the next one (+inf on the
  // last). Empty for an anim with chained anims, whose cursors are their own.
  std::pair<double, double> steady_span() const {
    constexpr double INF = std::numeric_limits<double>::infinity();
    const AnimRep<T>* r = rep();
    if (!r || r->count == 0) return {-INF, INF};
    if (r->next) return {INF, -INF};
    const std::size_t c = r->cursor;
    const StoredKeyframe<T>* k = r->keys;
    return {c > 0 ? k[c].time : -INF, c + 1 < r->count ? k[c + 1].time : INF};
  }
  // What set_time(t) does for a t in steady_span(): only the time moves.
  void set_steady_time(double t) { time_ = t; }

  // The value at the current time, or nothing without keyframes.
  std::optional<T> now_opt() const {
    if constexpr (INLINE_FIXED) {
      if (is_fixed()) return fixed_value();
    }
    const AnimRep<T>* r = rep();
    if (!r || r->count == 0) return std::nullopt;
    if constexpr (Summable<T>) {
      if (r->next && !r->next->empty()) return chain_sum();
    }
    // Colours and texts have no sum: a chain leaves the head's own value.
    return own_value();
  }

  // now_opt, or the value type's default.
  T now() const {
    if (auto v = now_opt()) return std::move(*v);
    return Traits::default_value();
  }

  bool empty() const { return keyframe_count() == 0; }
  KeyframeList<T> keyframes() const { return KeyframeList<T>(*this); }
  double time() const { return time_; }
  std::size_t cursor() const {
    const AnimRep<T>* r = rep();
    return r ? r->cursor : 0;
  }
  const Anim* next() const {
    const AnimRep<T>* r = rep();
    return r ? r->next.get() : nullptr;
  }
  Anim* next() {
    AnimRep<T>* r = rep();
    return r ? r->next.get() : nullptr;
  }

 private:
  friend class KeyframeList<T>;
  friend class KeyframeList<T>::iterator;

  // Only floats fit beside the tag in one word.
  static constexpr bool INLINE_FIXED = std::is_same_v<T, float>;
  static constexpr std::uintptr_t FIXED_TAG = 1;
  static_assert(!INLINE_FIXED || sizeof(std::uintptr_t) == 8);

  static std::uintptr_t fixed_bits(float v) {
    return (static_cast<std::uintptr_t>(std::bit_cast<std::uint32_t>(v)) << 32) | FIXED_TAG;
  }
  bool is_fixed() const { return INLINE_FIXED && (bits_ & FIXED_TAG) != 0; }
  float fixed_value() const { return std::bit_cast<float>(static_cast<std::uint32_t>(bits_ >> 32)); }
  AnimRep<T>* rep() const { return is_fixed() ? nullptr : reinterpret_cast<AnimRep<T>*>(bits_); }

  // The out-of-line part, made when there is none (a chain is being linked behind this).
  AnimRep<T>& own_rep() {
    if (AnimRep<T>* r = rep()) return *r;
    if constexpr (INLINE_FIXED) {
      if (is_fixed()) {
        set_keys(single_keyframe(fixed_value()));
        return *rep();
      }
    }
    auto* r = new AnimRep<T>;
    bits_ = reinterpret_cast<std::uintptr_t>(r);
    return *r;
  }

  // A store holding one keyframe at time 0 with the Stay tween.
  static std::shared_ptr<const KeyframeStore<T>> single_keyframe(T value) {
    auto store = std::make_shared<KeyframeStore<T>>();
    store->begin_run(1);
    store->push(0.0, std::move(value), store->add_tween(static_tween(Easing::Stay)));
    return store;
  }
  void set_keys(std::shared_ptr<const KeyframeStore<T>> store) {
    const std::span<const StoredKeyframe<T>> keys = store->run();
    set_keys(std::move(store), keys);
  }
  // Only for an anim without an out-of-line part.
  void set_keys(std::shared_ptr<const KeyframeStore<T>> store, std::span<const StoredKeyframe<T>> keys) {
    bits_ = reinterpret_cast<std::uintptr_t>(
        new AnimRep<T>{std::move(store), keys.data(), keys.size(), 0, nullptr});
  }

  // The word of a copy of `o` without its chain: the keyframes are shared, never changed.
  static std::uintptr_t shallow_copy_bits(const Anim& o) {
    const AnimRep<T>* r = o.rep();
    if (!r) return o.bits_;
    return reinterpret_cast<std::uintptr_t>(new AnimRep<T>{r->store, r->keys, r->count, r->cursor, nullptr});
  }

  // Frees the out-of-line part and the chain, one anim at a time so that a long chain
  // does not recurse.
  void release() {
    AnimRep<T>* r = rep();
    bits_ = 0;
    if (!r) return;
    std::unique_ptr<Anim> p = std::move(r->next);
    delete r;
    while (p) {
      AnimRep<T>* pr = p->rep();
      std::unique_ptr<Anim> n = pr ? std::move(pr->next) : nullptr;
      p = std::move(n);
    }
  }

  std::size_t keyframe_count() const {
    if (is_fixed()) return 1;
    const AnimRep<T>* r = rep();
    return r ? r->count : 0;
  }
  Keyframe<T> keyframe_at(std::size_t i) const {
    if constexpr (INLINE_FIXED) {
      if (is_fixed()) return Keyframe<T>(0.0, fixed_value(), Easing::Stay);
    }
    const AnimRep<T>& r = *rep();
    const StoredKeyframe<T>& k = r.keys[i];
    return Keyframe<T>(k.time, k.value, r.store->tween(k.tween));
  }

  T own_value() const {
    if constexpr (INLINE_FIXED) {
      if (is_fixed()) return fixed_value();
    }
    const AnimRep<T>& r = *rep();
    const std::size_t c = r.cursor;
    if (c + 1 >= r.count) return r.keys[c].value;
    const StoredKeyframe<T>& k = r.keys[c];
    const StoredKeyframe<T>& k1 = r.keys[c + 1];
    const double span = k1.time - k.time;
    // Two keyframes at one time: hold the first value rather than divide by zero.
    const float x = span == 0.0 ? 0.0f : static_cast<float>((time_ - k.time) / span);
    return Traits::interpolate(k.value, k1.value, k.curve->y(x));
  }

  // own + (next + (next's next + ...)), stopping at the first chained anim without
  // keyframes, summed from the far end as the definition nests.
  T chain_sum() const
    requires Summable<T>
  {
    constexpr std::size_t LOCAL = 8;
    std::array<T, LOCAL> local{};
    std::vector<T> spill;
    std::size_t n = 0;
    for (const Anim* a = this; a && !a->empty(); a = a->next()) {
      T v = a->own_value();
      if (n < LOCAL) {
        local[n] = std::move(v);
      } else {
        if (spill.empty()) spill.assign(local.begin(), local.end());
        spill.push_back(std::move(v));
      }
      ++n;
    }
    const T* values = n <= LOCAL ? local.data() : spill.data();
    T acc = values[n - 1];
    for (std::size_t i = n - 1; i > 0; --i) acc = Traits::sum(values[i - 1], acc);
    return acc;
  }

  std::uintptr_t bits_ = 0;
  double time_ = 0.0;
};

using AnimFloat = Anim<float>;
using AnimVector = Anim<Vector>;
using AnimColor = Anim<Color>;
using AnimText = Anim<std::string>;

extern template class Anim<float>;
extern template class Anim<Vector>;
extern template class Anim<Color>;
extern template class Anim<std::string>;

}  // namespace chart::core
