// Notes: what rides on a judge line, its animations, its judge state and its per-frame
// update (animations and the ticks of a held hold).
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/color.h"

#include "chart/core/anim.h"
#include "chart/core/matrix.h"

namespace chart::core {

class Resource;
class BpmList;
struct NoteRenderConfig;

// Degrees to radians as the chart maths does it everywhere, in 32-bit floats.
inline constexpr float DEG_TO_RAD = 0.017453292f;

// The animations of a line or a note. Without keyframes an animation stands for its
// neutral value: alpha 1, scale 1, rotation 0, translation 0.
struct Object {
  AnimFloat alpha;
  AnimFloat scale_x;
  AnimFloat scale_y;
  AnimFloat rotation;  // degrees, counter-clockwise
  AnimFloat translation_x;
  AnimFloat translation_y;

  // Bits of `animated`, one per animation in field order.
  static constexpr std::uint8_t ALL = 0x3F;

  void set_time(double t);
  // True while one of the six animations still has a keyframe ahead of its cursor.
  bool moving() const;
  // The bits of the animations that have keyframes.
  std::uint8_t animated() const;
  // set_time and moving over the animations of `which` only: the others have no
  // keyframes, so neither changes them.
  bool set_time_moving(double t, std::uint8_t which);

  // The times over which set_time_moving(t, which) moves no cursor, [from, until), and
  // what it returns there. Empty (from > until) when one of the animations is chained.
  struct Steady {
    double from = std::numeric_limits<double>::infinity();
    double until = -std::numeric_limits<double>::infinity();
    bool moving = false;
  };
  Steady steady(std::uint8_t which) const;
  // set_time_moving(t, which) for a t in steady(which) when every animation of `which` is
  // still at time `at`, where the span was taken: only their times move. False, changing
  // nothing, when one of them was moved elsewhere since.
  bool set_steady_time(double at, double t, std::uint8_t which);
};

// Note modifiers of a line that depend on how far a note is from it. Their time axis is a
// note's distance from the line, not chart time (see `ctrl_height`).
struct CtrlObject {
  AnimFloat alpha;  // opacity factor
  AnimFloat size;   // scale factor
  AnimFloat pos;    // factor of the x translation
  AnimFloat y;      // distance factor

  void set_height(double h);
};

enum class NoteType : std::uint8_t { Click, Hold, Flick, Drag };

struct NoteKind {
  NoteType type = NoteType::Click;
  // Hold only: when and at which floor position the hold ends.
  double end_time = 0.0;
  double end_height = 0.0;

  static constexpr NoteKind click() { return {NoteType::Click}; }
  static constexpr NoteKind flick() { return {NoteType::Flick}; }
  static constexpr NoteKind drag() { return {NoteType::Drag}; }
  static constexpr NoteKind hold(double end_time, double end_height) {
    return {NoteType::Hold, end_time, end_height};
  }
  constexpr bool is_hold() const { return type == NoteType::Hold; }
  friend bool operator==(const NoteKind&, const NoteKind&) = default;
};

// The name of a custom hit sound. A note holds it by a shared pointer, not as a string of
// its own: most notes name none, and a chart holds hundreds of thousands of notes.
class HitSoundName {
 public:
  HitSoundName() = default;
  HitSoundName(std::string name)  // NOLINT: a name is written where a string is
      : name_(name.empty() ? nullptr : std::make_shared<const std::string>(std::move(name))) {}
  HitSoundName(const char* name) : HitSoundName(std::string(name)) {}  // NOLINT

  const std::string& str() const { return name_ ? *name_ : empty_name(); }
  operator const std::string&() const { return str(); }  // NOLINT: used as the map's key
  bool empty() const { return !name_; }

  friend bool operator==(const HitSoundName& a, const HitSoundName& b) { return a.str() == b.str(); }
  friend bool operator==(const HitSoundName& a, std::string_view b) { return a.str() == b; }

 private:
  static const std::string& empty_name() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const std::string> name_;
};

struct HitSound {
  enum class Kind : std::uint8_t { None, Click, Flick, Drag, Custom };
  Kind kind = Kind::None;
  HitSoundName name;  // Custom only: the key in the chart's hit-sound map

  static HitSound none() { return {}; }
  static HitSound click() { return {Kind::Click, {}}; }
  static HitSound flick() { return {Kind::Flick, {}}; }
  static HitSound drag() { return {Kind::Drag, {}}; }
  static HitSound custom(std::string name) { return {Kind::Custom, std::move(name)}; }
  // The pack sound a note of this type makes unless its chart names another: holds sound
  // like clicks.
  static HitSound default_for(NoteType type);
  friend bool operator==(const HitSound&, const HitSound&) = default;
};

// A note's judge state. Only the judge writes it; the note's update advances the tick
// time of a held hold.
struct JudgeStatus {
  enum class Tag : std::uint8_t { NotJudged, PreJudged, Judged, Holding };
  Tag tag = Tag::NotJudged;

  // Holding only.
  bool perfect = false;    // the head was hit in the perfect window
  bool near_end = false;   // still held close before the end; false when the hold starts
  double tick_time = 0.0;  // next hold tick; starts at the moment of the head hit
  double hit_time = 0.0;   // the moment the hold's timing offset is taken from
  double release_time = std::numeric_limits<double>::infinity();  // infinite while held
  double start_time = 0.0;                                        // chart time of the head hit

  static constexpr JudgeStatus not_judged() { return {}; }
  static constexpr JudgeStatus pre_judged() { return {Tag::PreJudged}; }
  static constexpr JudgeStatus judged() { return {Tag::Judged}; }
  // A hold whose head was just hit at `time`.
  static constexpr JudgeStatus holding(bool perfect, double time) {
    return {Tag::Holding, perfect, false, time, time, std::numeric_limits<double>::infinity(), time};
  }
  // The same with the offset taken from another moment (autoplay keeps the head's offset).
  static constexpr JudgeStatus holding(bool perfect, double time, double hit_time) {
    return {Tag::Holding, perfect, false, time, hit_time, std::numeric_limits<double>::infinity(), time};
  }
  constexpr bool is(Tag t) const { return tag == t; }
  friend bool operator==(const JudgeStatus&, const JudgeStatus&) = default;
};

struct Note {
  Object object;  // translation is relative to the note's place on its line
  NoteKind kind;
  HitSound hitsound;
  JudgeStatus judge;
  double time = 0.0;    // when the note is to be hit, seconds
  double height = 0.0;  // the line's floor position at `time`
  double speed = 1.0;   // distance factor
  framework::Color tint = framework::WHITE;
  std::optional<framework::Color> hit_fx_color;  // instead of the pack's hit-effect colour
  float judge_area = 1.0f;                       // divides the horizontal touch distance
  bool above = true;
  bool multiple_hint = false;  // another note shares its time
  bool fake = false;           // drawn only, never judged or counted

  // Not fake, not a hold and at most one keyframe of y translation: such notes keep their
  // order of distances on a line of one speed, which drawing uses to stop early.
  bool is_simple() const;

  // Moves the animations to the resource's time and, while the note is a held hold, emits
  // at most one hold tick per frame. `line_transform` and `line_rotation` (degrees) are the
  // line's of this frame, `ctrl` its control curves and `line_height` its floor position.
  void update(Resource& res, float line_rotation, const Matrix& line_transform, CtrlObject& ctrl,
              float line_height);
  // The same, moving only the animations of `animated` (see Object::animated); true while
  // one of them still moves.
  bool update(Resource& res, float line_rotation, const Matrix& line_transform, CtrlObject& ctrl,
              float line_height, std::uint8_t animated);
  // The hold tick update emits when a held hold's tick time has passed: advances the tick
  // time and emits the hit effect at the note.
  void emit_hold_tick(Resource& res, float line_rotation, const Matrix& line_transform, CtrlObject& ctrl,
                      float line_height);

  // The note's transform in its line's frame at distance `distance` from the line with the
  // line's `incline` (the sine of its incline angle). The control curves must already be
  // at this note's distance.
  Matrix object_matrix(const Resource& res, const CtrlObject& ctrl, float distance, float incline) const;
  // The same with the two values it reads of the resource: the chart area's aspect ratio
  // and whether note scales are uniform (the chart description's switch).
  Matrix object_matrix(const CtrlObject& ctrl, float distance, float incline, float aspect_ratio,
                       bool uniform_scale) const;

  // Adds the note's quads to the resource's note buffer, or nothing when it is not to be
  // seen now. The line's transform is on top of the model stack.
  void render(Resource& res, NoteRenderConfig& cfg, BpmList& bpm);
};

// An animation still changes while its cursor is before its last keyframe. Chained layers
// count too: their sum is the value.
inline bool anim_moving(const AnimFloat& a) {
  for (const AnimFloat* p = &a; p; p = p->next()) {
    if (p->cursor() + 1 < p->keyframes().size()) return true;
  }
  return false;
}

// The six animations of an Object in the order of its `animated` bits.
inline constexpr AnimFloat Object::* OBJECT_ANIMS[] = {&Object::alpha,         &Object::scale_x,
                                                       &Object::scale_y,       &Object::rotation,
                                                       &Object::translation_x, &Object::translation_y};

// Inline: every live note outside its steady span takes this step.
inline bool Object::set_time_moving(double t, std::uint8_t which) {
  bool any = false;
  for (unsigned bits = which & ALL; bits != 0; bits &= bits - 1) {
    AnimFloat& a = this->*OBJECT_ANIMS[std::countr_zero(bits)];
    a.set_time(t);
    any = any || anim_moving(a);
  }
  return any;
}

inline Object::Steady Object::steady(std::uint8_t which) const {
  Steady s{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), false};
  for (unsigned bits = which & ALL; bits != 0; bits &= bits - 1) {
    const AnimFloat& a = this->*OBJECT_ANIMS[std::countr_zero(bits)];
    const auto [from, until] = a.steady_span();
    // Written so that a NaN bound leaves the span empty.
    if (!(from <= until)) return Steady{};
    if (!(from <= s.from)) s.from = from;
    if (!(until >= s.until)) s.until = until;
    s.moving = s.moving || anim_moving(a);
  }
  return s;
}

// Inline: most live notes take this step every frame.
inline bool Object::set_steady_time(double at, double t, std::uint8_t which) {
  const unsigned all = which & ALL;
  for (unsigned bits = all; bits != 0; bits &= bits - 1) {
    if ((this->*OBJECT_ANIMS[std::countr_zero(bits)]).time() != at) return false;
  }
  for (unsigned bits = all; bits != 0; bits &= bits - 1) {
    (this->*OBJECT_ANIMS[std::countr_zero(bits)]).set_steady_time(t);
  }
  return true;
}

// Where the control curves of a line are read for a note: its distance from the line in
// their own units.
double ctrl_height(const Note& note, float line_height);

}  // namespace chart::core
