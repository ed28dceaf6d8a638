// The scene stack over fake scenes, a clock driven by hand and fake overlay slots, in a
// framework context over the recording GL table (touches enter through the window's
// handler as they do in the game).

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/testing/ui_fixture.h"
#include "log/log.h"
#include "ui/message.h"
#include "play/scene/scene_stack.h"
#include "ui/dialog.h"
#include "ui/frame_input.h"

using namespace engine;
using namespace play::scene;
using namespace ui;

namespace {

using Trace = std::vector<std::string>;

// Logs every call with the clock it saw.
class FakeScene final : public Scene {
 public:
  // The trace is held by reference and shared with the other fakes, which puts all calls in one
  // order. It must outlive the scene.
  FakeScene(std::string name, Trace& trace) : name_(std::move(name)), trace_(trace) {}

  support::Result<void> enter(TimeManager& c, std::optional<framework::RenderTarget>) override {
    // Noted before the failure, so a refused enter still shows in the trace.
    note("enter", c);
    if (fail_enter) return std::unexpected(support::Error(name_ + " cannot enter"));
    return {};
  }
  support::Result<void> pause(TimeManager& c) override {
    // The note comes before the base class call, so it shows the clock as the stack passed it in.
    note("pause", c);
    return Scene::pause(c);
  }
  support::Result<void> resume(TimeManager& c) override {
    note("resume", c);
    return Scene::resume(c);
  }
  support::Result<void> on_result(TimeManager& c, std::any value) override {
    // The pointer form of any_cast does not throw, so a value of another type is logged as "?"
    // instead of ending the test.
    if (const int* v = std::any_cast<int>(&value))
      trace_.push_back(fmt::format("{}.result {}", name_, *v));
    else
      trace_.push_back(name_ + ".result ?");
    (void)c;
    return {};
  }
  support::Result<bool> touch(TimeManager& c, const framework::Touch&) override {
    note("touch", c);
    // Counts down, so the first fail_touches touches fail and later ones succeed. A failing touch
    // is noted as well.
    if (fail_touches > 0) {
      --fail_touches;
      return std::unexpected(support::Error("touch broke"));
    }
    return consume;
  }
  support::Result<void> update(TimeManager& c) override {
    note("update", c);
    return {};
  }
  support::Result<void> render(TimeManager&, ui::Ui& ui) override {
    // Logs how many touches were left over for the Ui. A null list counts as none.
    trace_.push_back(fmt::format("{}.render touches={}", name_, ui.touches ? ui.touches->size() : 0));
    return {};
  }
  // Plays back the scripted steps, one per call and in order, then answers None. A step owns the
  // scene it carries, so it is moved out before the entry is dropped.
  NextScene next_scene(TimeManager&) override {
    if (nexts.empty()) return play::scene::next::None{};
    NextScene n = std::move(nexts.front());
    nexts.pop_front();
    return n;
  }

  std::deque<NextScene> nexts;
  bool fail_enter = false;
  int fail_touches = 0;
  bool consume = true;

 private:
  void note(const char* what, TimeManager& c) {
    // Three decimals give milliseconds, which keeps tiny floating-point differences out of the
    // string comparison.
    trace_.push_back(fmt::format("{}.{} {:.3f}", name_, what, c.now()));
  }
  std::string name_;
  Trace& trace_;
};

// The overlay slots as switches, logging what the stack asks of them.
class FakeOverlays final : public Overlays {
 public:
  explicit FakeOverlays(Trace& trace) : trace_(trace) {}
  void input_dialog_keys() override {}
  // Logged only when consumed, so the traces of other cases need not list each touch that was
  // merely offered here.
  bool input_dialog_touch(const framework::Touch&, float) override {
    if (input_consumes) trace_.push_back("input.touch");
    return input_consumes;
  }
  void render_input_dialog(ui::Ui&, const TimeManager&) override { trace_.push_back("input.render"); }
  bool dialog_shown() override { return dialog; }
  // The answer tells the stack whether this touch closes the dialog. The fake does not hide
  // itself: that happens when the stack calls close_dialog.
  bool dialog_touch(const framework::Touch&, double t) override {
    trace_.push_back(fmt::format("dialog.touch {:.3f}", t));
    return dialog_closes;
  }
  void close_dialog() override {
    // Calling this without a dialog leaves no entry, so a trace shows real closings only.
    if (dialog) trace_.push_back("dialog.close");
    dialog = false;
  }
  void update_dialog(double) override {}
  void render_dialog(ui::Ui&, double) override { trace_.push_back("dialog.render"); }
  void draw_toasts(ui::Ui&) override { trace_.push_back("toasts.render"); }
  bool loading_shown() override { return loading; }
  // True means the loading handle was given up. The overlay is still drawn that time, and the slot
  // empties when the stack then calls clear_loading.
  bool draw_loading(ui::Ui&, const TimeManager&) override {
    if (!loading) return false;
    trace_.push_back("loading.render");
    return loading_given_up;
  }
  void clear_loading() override { loading = false; }

  bool input_consumes = false;
  bool dialog = false;
  bool dialog_closes = false;
  bool loading = false;
  bool loading_given_up = false;

 private:
  Trace& trace_;
};

struct Rig {
  // Declared before the stack, as real is, and so destroyed after it: the scenes write to the
  // trace and the clock reads real.
  Trace trace;
  double real = 0;
  FakeOverlays* overlays = nullptr;
  // Borrowed from the stack, which owns the scene. The pointer dangles once that scene is popped
  // or replaced.
  FakeScene* a = nullptr;
  std::unique_ptr<SceneStack> stack;
  window::EventHandler& stage;
  window::GraphicsContext& ctx;
  ui::TextPainter& painter;

  Rig(window::EventHandler& stage_, window::GraphicsContext& ctx_, ui::TextPainter& painter_)
      : stage(stage_), ctx(ctx_), painter(painter_) {
    auto first = std::make_unique<FakeScene>("A", trace);
    a = first.get();
    auto ov = std::make_unique<FakeOverlays>(trace);
    overlays = ov.get();
    // The clock's function captures this, so a Rig must stay where it was built and not be copied
    // or moved.
    stack = std::make_unique<SceneStack>(std::move(first), TimeManager::manual([this] { return real; }),
                                         std::move(ov));
  }
  FakeScene* make(const char* name, std::unique_ptr<Scene>& out) {
    auto s = std::make_unique<FakeScene>(name, trace);
    // The plain pointer is taken before ownership moves on. It stays valid while the scene exists,
    // so a script can still steer a scene that is already on the stack.
    FakeScene* p = s.get();
    out = std::move(s);
    return p;
  }
  // Pushes a new scene on top through the current top's next_scene, at real time `at`.
  FakeScene* push(FakeScene* from, const char* name, double at) {
    std::unique_ptr<Scene> s;
    FakeScene* p = make(name, s);
    from->nexts.push_back(play::scene::next::Push{std::move(s)});
    // Time is set before the update that performs the push, so `at` is the time at which the push
    // happens.
    real = at;
    EXPECT_TRUE(stack->update().has_value());
    return p;
  }
  void touch_at(std::uint64_t id) {
    stage.touch_event(ctx, window::WindowTouchPhase::Started, id, 100, 100, real);
  }
  support::Result<void> frame() {
    auto r = stack->update();
    // As a failed update ends the frame, nothing is rendered after it.
    if (!r) return r;
    return stack->render(painter);
  }
  // Empties the trace while returning it. Scripts call it to drop the entries of their
  // preparation.
  Trace take() { return std::exchange(trace, {}); }
};

class SceneStackTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::collect_frame_input();  // subscribes before the first touch
  }
};

struct Case {
  const char* name;
  // An ASSERT inside a script returns from the script alone, so the final trace is still compared
  // after it.
  std::function<void(Rig&)> script;
  Trace want;
};

// Only the trace from the script's last frame is compared, after its own checks.
const Case kCases[] = {
    {"a push then a pop restores the clock, and the clock's drift correction holds off",
     [](Rig& r) {
       FakeScene* b = r.push(r.a, "B", 1.0);
       // The clock's time at the push is saved and becomes the time to return to.
       EXPECT_EQ(r.stack->saved_times, std::vector<double>{1.0});
       r.real = 3.0;
       b->nexts.push_back(play::scene::next::Pop{});
       r.take();
       ASSERT_TRUE(r.stack->update().has_value());
       // Two seconds passed under B, from 1.0 to 3.0, and the pop takes them off again.
       EXPECT_DOUBLE_EQ(r.stack->clock.now(), 1.0);
       r.stack->clock.adjust = true;
       r.stack->clock.update(5.0);
       EXPECT_DOUBLE_EQ(r.stack->clock.now(), 1.0) << "within 0.1 s of the seek";
       r.real = 3.2;
       r.stack->clock.update(5.0);
       // 0.2 s after the seek the clock would read 1.2 on its own. Anything above that shows the
       // pull towards the music's 5.0 has begun.
       EXPECT_GT(r.stack->clock.now(), 1.2);
       EXPECT_EQ(r.stack->size(), 1u);
     },
     {"A.enter 1.000", "A.update 1.000"}},
    {"PopN(2) over three scenes restores the middle push's time and enters the bottom once",
     [](Rig& r) {
       FakeScene* b = r.push(r.a, "B", 1.0);
       FakeScene* c = r.push(b, "C", 2.0);
       r.real = 3.0;
       c->nexts.push_back(play::scene::next::PopN{2});
       r.take();
       ASSERT_TRUE(r.stack->update().has_value());
       // Each popped scene takes its saved time with it. The one from B's push, 1.0, sets the
       // clock, and A is entered once, not once per popped scene.
       EXPECT_TRUE(r.stack->saved_times.empty());
     },
     {"A.enter 1.000", "A.update 1.000"}},
    {"a result reaches the uncovered scene before its enter",
     [](Rig& r) {
       FakeScene* b = r.push(r.a, "B", 1.0);
       // The clock has not moved since the push. The result comes first, so enter can already make
       // use of it.
       b->nexts.push_back(play::scene::next::PopWithResult{42});
       r.take();
       ASSERT_TRUE(r.stack->update().has_value());
     },
     {"A.result 42", "A.enter 1.000", "A.update 1.000"}},
    {"PopNWithResult likewise, and PopN(0) enters the top again",
     [](Rig& r) {
       FakeScene* b = r.push(r.a, "B", 1.0);
       FakeScene* c = r.push(b, "C", 2.0);
       c->nexts.push_back(play::scene::next::PopNWithResult{2, 7});
       ASSERT_TRUE(r.stack->update().has_value());
       // Nothing is popped, yet A is entered again. The clock stays at the 1.0 restored by the pop
       // before, as real time has stood still.
       r.a->nexts.push_back(play::scene::next::PopN{0});
       r.take();
       ASSERT_TRUE(r.stack->update().has_value());
     },
     {"A.enter 1.000", "A.update 1.000"}},
    {"a pushed scene gets this frame's touches and its first update",
     [](Rig& r) {
       std::unique_ptr<Scene> s;
       r.make("B", s);
       r.a->nexts.push_back(play::scene::next::Push{std::move(s)});
       // The touch is waiting before the update starts. The stack changes scenes first and
       // delivers touches second, so B gets it and A does not.
       r.touch_at(1);
       r.take();
       ASSERT_TRUE(r.stack->update().has_value());
     },
     {"B.enter 0.000", "B.touch 0.000", "B.update 0.000"}},
    {"a failing enter on Push or Replace leaves the stack as it was",
     [](Rig& r) {
       std::unique_ptr<Scene> s;
       // The flag has to be set before the scene is handed over, as enter runs inside the next
       // update.
       r.make("B", s)->fail_enter = true;
       r.a->nexts.push_back(play::scene::next::Push{std::move(s)});
       EXPECT_FALSE(r.stack->update().has_value());
       EXPECT_TRUE(r.stack->saved_times.empty());
       // s was moved from above, and make gives it a new scene, so reusing it is fine.
       r.make("C", s)->fail_enter = true;
       r.a->nexts.push_back(play::scene::next::Replace{std::move(s)});
       EXPECT_FALSE(r.stack->update().has_value());
       EXPECT_EQ(r.stack->size(), 1u);
       EXPECT_EQ(&r.stack->top(), r.a);
       r.take();
       // A was never left, so it is not entered again: this frame is a plain update.
       ASSERT_TRUE(r.stack->update().has_value());
     },
     {"A.update 0.000"}},
    {"Replace inherits the saved time of the scene it replaces",
     [](Rig& r) {
       FakeScene* b = r.push(r.a, "B", 1.0);
       std::unique_ptr<Scene> s;
       FakeScene* c = r.make("C", s);
       b->nexts.push_back(play::scene::next::Replace{std::move(s)});
       r.real = 2.0;
       ASSERT_TRUE(r.stack->update().has_value());
       // Still two scenes. The time saved when B was pushed belongs to the place in the stack, so
       // popping C returns A to 1.0 although C came in at 2.0.
       EXPECT_EQ(r.stack->size(), 2u);
       c->nexts.push_back(play::scene::next::Pop{});
       r.take();
       ASSERT_TRUE(r.stack->update().has_value());
     },
     {"A.enter 1.000", "A.update 1.000"}},
    {"three touches 30 ms after the previous update see +10, +20 and +30 ms",
     [](Rig& r) {
       // With correction on, a hold-off left behind by the touches would show in the last check.
       r.stack->clock.adjust = true;
       const TimeManager::Marks before = r.stack->clock.marks();
       // The 30 ms since the last update are shared out evenly: with three touches, touch i sees i
       // * 0.03 / 3. The clock is moved for each touch and put back afterwards.
       r.real = 0.03;
       for (int i = 0; i < 3; ++i) r.touch_at(static_cast<std::uint64_t>(i + 1));
       r.take();
       ASSERT_TRUE(r.stack->update().has_value());
       // The clock reads as before the touches, hold-off mark included: touching does not
       // keep it from following the music.
       EXPECT_EQ(r.stack->clock.marks().start, before.start);
       EXPECT_EQ(r.stack->clock.marks().wait, before.wait);
       r.stack->clock.update(1.0);
       // The clock alone would read 0.03, so a larger value shows that it is following the music
       // at once.
       EXPECT_GT(r.stack->clock.now(), 0.03);
     },
     {"A.touch 0.010", "A.touch 0.020", "A.touch 0.030", "A.update 0.030"}},
    {"a touch the text-input dialog consumes reaches nobody else",
     [](Rig& r) {
       // Both dialogs are up, which shows the order: text input is asked first, and once it
       // consumes the touch the ordinary dialog is not offered it.
       r.overlays->input_consumes = true;
       r.overlays->dialog = true;
       r.touch_at(1);
       r.take();
       ASSERT_TRUE(r.frame().has_value());
     },
     {"input.touch", "A.update 0.000", "A.render touches=0", "toasts.render", "dialog.render",
      "input.render"}},
    {"while a dialog is shown it takes every touch; the scene is still updated and drawn",
     [](Rig& r) {
       r.overlays->dialog = true;
       r.real = 0.02;
       r.touch_at(1);
       r.touch_at(2);
       r.take();
       ASSERT_TRUE(r.frame().has_value());
       EXPECT_TRUE(r.overlays->dialog);
       // Touch 3 goes to the dialog and closes it. Touch 4 is then the first to reach the scene,
       // at 0.020, as no time has passed since the last update.
       r.overlays->dialog_closes = true;
       r.touch_at(3);
       ASSERT_TRUE(r.stack->update().has_value());
       EXPECT_FALSE(r.overlays->dialog);
       r.take();
       r.touch_at(4);
       ASSERT_TRUE(r.stack->update().has_value());
     },
     {"A.touch 0.020", "A.update 0.020"}},
    {"while the loading overlay is up no touch is delivered, but the touches reach the Ui",
     [](Rig& r) {
       r.overlays->loading = true;
       r.touch_at(1);
       r.touch_at(2);
       r.take();
       ASSERT_TRUE(r.frame().has_value());
       // The scene has no touch entry, but the Ui sees both. The loading overlay is drawn last and
       // so lies above the others.
       EXPECT_EQ(r.take(), (Trace{"A.update 0.000", "A.render touches=2", "toasts.render", "input.render",
                                  "loading.render"}));
       EXPECT_TRUE(r.overlays->loading);
       // The next draw reports the handle as given up, and the stack empties the slot in that same
       // render. The frame shows touches=0, as the earlier two lasted for one frame.
       r.overlays->loading_given_up = true;
       r.take();
       ASSERT_TRUE(r.frame().has_value());
       EXPECT_FALSE(r.overlays->loading) << "a given-up handle empties the slot";
     },
     {"A.update 0.000", "A.render touches=0", "toasts.render", "input.render", "loading.render"}},
    {"touches the scene does not consume reach the Ui",
     [](Rig& r) {
       // A touch the scene consumes is kept from the Ui, so refusing both leaves two for render.
       r.a->consume = false;
       r.touch_at(1);
       r.touch_at(2);
       r.take();
       ASSERT_TRUE(r.frame().has_value());
     },
     {"A.touch 0.000", "A.touch 0.000", "A.update 0.000", "A.render touches=2", "toasts.render",
      "input.render"}},
    {"a failing touch is logged, the next touch still delivered, and the update fails",
     [](Rig& r) {
       tarvo_log::LogCapture capture;
       // Only the first of the two touches fails. The error is held until the second is delivered
       // and then returned before the scene's update, so the trace has no update entry.
       r.a->fail_touches = 1;
       r.touch_at(1);
       r.touch_at(2);
       r.take();
       auto result = r.stack->update();
       ASSERT_FALSE(result.has_value());
       EXPECT_NE(fmt::format("{}", result.error()).find("touch broke"), std::string::npos);
       EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "failed to handle touch"));
     },
     {"A.touch 0.000", "A.touch 0.000"}},
    {"Exit: touches, update and render still run in that frame",
     [](Rig& r) {
       r.a->nexts.push_back(play::scene::next::Exit{});
       r.touch_at(1);
       r.take();
       ASSERT_TRUE(r.frame().has_value());
       // Exit merely raises this flag. The stack finishes the frame, and ending the program is
       // left to its owner.
       EXPECT_TRUE(r.stack->exit_requested);
     },
     {"A.touch 0.000", "A.update 0.000", "A.render touches=0", "toasts.render", "input.render"}},
    {"replace_all drops every scene and the dialog, keeps the rest, and logs a failing enter",
     [](Rig& r) {
       tarvo_log::LogCapture capture;
       FakeScene* b = r.push(r.a, "B", 1.0);
       b->nexts.push_back(play::scene::next::Exit{});
       ASSERT_TRUE(r.stack->update().has_value());
       (void)r.stack->pause();
       r.overlays->dialog = true;
       r.overlays->loading = true;
       // Up to here the stack has two scenes, a saved time, a pending exit, a pause, a dialog and
       // a loading overlay, so each reset below has something to clear or keep.
       r.take();
       std::unique_ptr<Scene> s;
       r.make("Crash", s)->fail_enter = true;
       r.stack->replace_all(std::move(s));
       // Unlike Push and Replace, a failing enter does not undo this: the new scene stays as the
       // only one. A and B are destroyed, so r.a and b may not be used from here on.
       EXPECT_EQ(r.stack->size(), 1u);
       EXPECT_TRUE(r.stack->saved_times.empty());
       EXPECT_FALSE(r.stack->paused);
       EXPECT_FALSE(r.stack->exit_requested);
       EXPECT_FALSE(r.overlays->dialog);
       EXPECT_TRUE(r.overlays->loading);
       EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "failed to enter"));
     },
     {"dialog.close", "Crash.enter 1.000"}},
    {"with draw_overlays off no overlay is drawn, yet they still take touches",
     [](Rig& r) {
       // The switch affects drawing alone. A dialog that is not drawn still takes the touch, which
       // therefore never reaches the scene.
       r.stack->draw_overlays = false;
       r.overlays->dialog = true;
       r.touch_at(1);
       r.take();
       ASSERT_TRUE(r.frame().has_value());
     },
     {"dialog.touch 0.000", "A.update 0.000", "A.render touches=0"}},
    {"a pop beyond the scenes below is refused with a warning, and every scene stays",
     [](Rig& r) {
       tarvo_log::LogCapture capture;
       FakeScene* b = r.push(r.a, "B", 1.0);
       // Popping two of two scenes would empty the stack. The request is refused as a whole rather
       // than cut down to one, and the frame ends before any scene is updated.
       b->nexts.push_back(play::scene::next::PopN{2});
       r.real = 2.0;
       r.take();
       EXPECT_FALSE(r.stack->update().has_value());
       EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "refused to pop"));
       EXPECT_EQ(r.stack->size(), 2u);
       EXPECT_EQ(&r.stack->top(), b);
       EXPECT_EQ(r.stack->saved_times.size(), 1u);
       // The refusal did no harm to the saved time: an ordinary pop still brings A back at 1.0,
       // with real time at 2.0.
       b->nexts.push_back(play::scene::next::Pop{});
       ASSERT_TRUE(r.stack->update().has_value());
       r.a->nexts.push_back(play::scene::next::Pop{});
       EXPECT_FALSE(r.stack->update().has_value()) << "the last scene is never popped";
       EXPECT_EQ(r.stack->size(), 1u);
     },
     {"A.enter 1.000", "A.update 1.000"}},
    {"pause and resume reach the top scene; while paused nothing runs",
     [](Rig& r) {
       ASSERT_TRUE(r.stack->pause().has_value());
       r.touch_at(1);
       r.real = 1.0;
       // A paused frame succeeds without calling the scene, and the clock stays at 0 while real
       // time moves on a second.
       ASSERT_TRUE(r.frame().has_value());
       EXPECT_DOUBLE_EQ(r.stack->clock.now(), 0.0);
       ASSERT_TRUE(r.stack->resume().has_value());
       EXPECT_FALSE(r.stack->paused);
     },
     {"A.pause 0.000", "A.resume 0.000"}},
};

TEST_F(SceneStackTest, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Run for each case, and followed by a new Rig, so no touch, scene or overlay switch carries
    // over to the next case.
    start();
    framework::set_simulate_mouse_with_touch(false);  // one touch is one touch here
    // As in SetUp, this has to come before the script sends its first touch.
    ui::collect_frame_input();
    Rig rig(*stage, *ctx, *painter);
    c.script(rig);
    EXPECT_EQ(rig.trace, c.want);
  }
}

}  // namespace

namespace {

// The engine's own slots behind the stack: a shown dialog takes the touches and goes with
// replace_all; the loading overlay holds touches back until its handle is given up.
TEST_F(SceneStackTest, EngineOverlays) {
  framework::set_simulate_mouse_with_touch(false);
  Trace trace;
  double real = 0;
  auto first = std::make_unique<FakeScene>("A", trace);
  // Without an overlays argument the stack uses the engine's own slots. The clock captures real by
  // reference, so real and trace are declared before the stack.
  SceneStack stack(std::move(first), TimeManager::manual([&] { return real; }));
  auto touch = [&](std::uint64_t id) {
    stage->touch_event(*ctx, window::WindowTouchPhase::Started, id, 100, 100, real);
  };

  ui::Dialog::simple("hello").show();
  ASSERT_TRUE(ui::dialog_shown());
  touch(1);
  ASSERT_TRUE(stack.update().has_value());
  ASSERT_TRUE(stack.render(*painter).has_value());
  // There is no enter entry: the stack does not enter the scene it is built with. The touch went
  // to the dialog and is hidden from the Ui as well.
  EXPECT_EQ(trace, (Trace{"A.update 0.000", "A.render touches=0"}));
  std::unique_ptr<Scene> crash = std::make_unique<FakeScene>("Crash", trace);
  stack.replace_all(std::move(crash));
  EXPECT_FALSE(ui::dialog_shown());

  trace.clear();
  std::optional<LoadingHandle> loading = show_loading();
  touch(2);
  ASSERT_TRUE(stack.update().has_value());
  ASSERT_TRUE(stack.render(*painter).has_value());
  EXPECT_EQ(trace, (Trace{"Crash.update 0.000", "Crash.render touches=1"}));
  // Dropping the handle does not clear the slot by itself. The next render notices and does so,
  // which is why one is run before the check.
  loading.reset();
  ASSERT_TRUE(stack.render(*painter).has_value());
  EXPECT_FALSE(is_loading_shown());
  trace.clear();
  touch(3);
  ASSERT_TRUE(stack.update().has_value());
  EXPECT_EQ(trace, (Trace{"Crash.touch 0.000", "Crash.update 0.000"}));
  // The messages and the dialog live outside the stack and would otherwise still be there for the
  // next test.
  reset_messages_for_tests();
  ui::clear_shown_dialog();
}

}  // namespace
