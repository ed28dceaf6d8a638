/*
 * Plugs a recording toolkit into the framework and checks when its hooks run and how its draw list
 * reaches the GL log. The toolkit and the main routine write to one journal, so a single list
 * shows their relative order. The factory is installed before start() rebuilds the context, and
 * removed at teardown. The clipboard test stands apart and sets up its own context by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/fixture.h"
#include "framework/context.h"
#include "framework/shapes.h"

using namespace framework;

namespace {

// Owned by the fixture; the toolkit and the main routine only refer to it.
struct Journal {
  std::vector<std::string> steps;
  std::vector<float> deltas;
};

// Records the calls and hands the frame driver a fixed draw list.
class RecordingToolkit final : public Toolkit {
 public:
  explicit RecordingToolkit(Journal& j) : journal_(j) {}
  void feed_input() override { journal_.steps.push_back("feed_input"); }
  // The step's text includes the number of draws issued so far, which shows that the program's own
  // drawing was submitted before the toolkit was asked for its list.
  void render(std::vector<UiDrawCall>& list) override {
    // Starting from an empty list keeps the result at two calls, whatever the caller passes in.
    list.clear();
    journal_.steps.push_back(fmt::format(
        "render after {} draws", window::testing::RecordingGl::active().count("glDrawElementsInstanced")));
    UiDrawCall a;
    a.vertices = {{{0, 0, 0}, {0, 0}, {1, 0.5f, 0, 1}},
                  {{10, 0, 0}, {1, 0}, {1, 0.5f, 0, 1}},
                  {{10, 10, 0}, {1, 1}, {1, 0.5f, 0, 1}},
                  {{0, 10, 0}, {0, 1}, {1, 0.5f, 0, 1}}};
    a.indices = {0, 1, 2, 0, 2, 3};
    a.texture = Texture2D{window::Texture{77, 8, 8, window::TextureFormat::RGBA8}};
    // The fractions test the conversion to whole pixels: the clip is cut to 10, 20, 100, 50. GL
    // counts y from the bottom, so it becomes 720 - 20 - 50 = 650.
    a.clip = Rect{10.7f, 20.2f, 100.9f, 50.0f};
    // This call sets neither texture nor clip, so it must fall back to the atlas texture.
    UiDrawCall b;
    // The first colour lies partly outside 0 to 1, to show the clamping when it is turned into
    // bytes.
    b.vertices = {{{0, 0, 0}, {0, 0}, {2, -1, 0.25f, 1}},
                  {{5, 0, 0}, {1, 0}, {1, 1, 1, 1}},
                  {{5, 5, 0}, {1, 1}, {1, 1, 1, 1}}};
    b.indices = {0, 1, 2};
    list.push_back(a);
    list.push_back(b);
  }
  void new_frame(float delta) override {
    journal_.steps.push_back("new_frame");
    journal_.deltas.push_back(delta);
  }
  std::optional<Texture2D> atlas_texture() override {
    return Texture2D{window::Texture{88, 16, 16, window::TextureFormat::RGBA8}};
  }

 private:
  Journal& journal_;
};

class ToolkitHooksTest : public fwtest::FrameworkTest {
 protected:
  void SetUp() override {
    set_toolkit_factory([this](window::GraphicsContext&, float w, float h) {
      journal.steps.push_back(fmt::format("created {}x{}", w, h));
      return std::make_unique<RecordingToolkit>(journal);
    });
    // Replaces the base set-up, so that the context is built only once the factory is in place.
    start();
  }
  void TearDown() override {
    // The factory captures this fixture and would dangle in later tests if it stayed installed.
    set_toolkit_factory(nullptr);
    FrameworkTest::TearDown();
  }
  Journal journal;
};

// Draws one rectangle per frame, which accounts for the single draw counted before render.
support::FrameTask<void> app(Journal* j) {
  for (;;) {
    j->steps.push_back("main");
    draw_rectangle(0, 0, 5, 5, WHITE);
    co_await support::next_frame();
  }
}

}  // namespace

TEST_F(ToolkitHooksTest, HooksRunInFrameOrderAndTheDrawListIsSubmitted) {
  set_main_routine(app(&journal));
  gl.uniform_locations = {{"Texture", 1}};  // the toolkit shader samples "Texture"
  // Drops the calls logged during set-up, so the counts below belong to the frame alone.
  gl.clear();
  frame();
  EXPECT_EQ(journal.steps, (std::vector<std::string>{"created 1280x720", "feed_input", "main",
                                                     "render after 1 draws", "new_frame"}));
  // The first frame has no measured predecessor, so the toolkit gets the nominal 1/60.
  EXPECT_FLOAT_EQ(journal.deltas[0], 1.0f / 60.0f);
  // The toolkit material took the first free slot on the first frame.
  ASSERT_TRUE(g().toolkit_material);
  EXPECT_EQ(g().toolkit_material->pipeline, GlPipeline{4});

  auto draws = gl.log("glDrawElementsInstanced");
  // One draw for the program's rectangle, then one for each toolkit call, with 6 and 3 indices.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1], "glDrawElementsInstanced(4, 6, 5123, null, 1)");
  EXPECT_EQ(draws[2], "glDrawElementsInstanced(4, 3, 5123, null, 1)");
  auto scissors = gl.log("glScissor");
  // Each pass starts with a full scissor; the calls apply their own after it.
  EXPECT_NE(std::find(scissors.begin(), scissors.end(), "glScissor(10, 650, 100, 50)"), scissors.end());
  auto binds = gl.log("glBindTexture");
  // Texture 77 comes from the first toolkit call and 88 is the atlas, used for the call without a
  // texture.
  EXPECT_NE(std::find(binds.begin(), binds.end(), "glBindTexture(3553, 77)"), binds.end());
  EXPECT_NE(std::find(binds.begin(), binds.end(), "glBindTexture(3553, 88)"), binds.end());

  // Afterwards the default pipeline and the white texture are back.
  EXPECT_FALSE(quad().get_pipeline());
  EXPECT_EQ(quad().current_texture(), quad().white_texture());

  // A second frame feeds the toolkit again but must reuse the material: slot 4 stays the last of
  // five.
  frame();
  EXPECT_EQ(std::count(journal.steps.begin(), journal.steps.end(), "feed_input"), 2);
  EXPECT_EQ(quad().pipeline_slots(), 5u);  // compiled once
}

TEST_F(ToolkitHooksTest, SubmittedVerticesCarryByteColours) {
  // Draw the toolkit list, then look at the batch before the final draw empties it.
  g().toolkit_material = Material{GlPipeline{0}};
  std::vector<UiDrawCall> list;
  RecordingToolkit(journal).render(list);
  quad().pipeline(g().toolkit_material->pipeline);
  quad().geometry(std::span<const ColorVertex>(list[1].vertices), list[1].indices);
  auto dc = quad().draw_call(0);
  // 2 is clamped to 255 and -1 to 0, 0.25 * 255 = 63.75 is cut to 63, and 1 becomes 255.
  EXPECT_EQ((std::array<std::uint8_t, 4>{dc.vertices[0].color[0], dc.vertices[0].color[1],
                                         dc.vertices[0].color[2], dc.vertices[0].color[3]}),
            (std::array<std::uint8_t, 4>{255, 0, 63, 255}));
}

TEST_F(ToolkitHooksTest, AToolkitMaterialThatDoesNotCompileStopsTheFirstFrame) {
  // Set after start(), and still in time, because the material is compiled during the first frame.
  gl.compiles = [](window::gl::GLenum, std::string_view src) {
    return src.find("pos;") == std::string_view::npos;  // only the toolkit's vertex shader
  };
  // The fixed text, then the shader error that caused it.
  EXPECT_THAT(fwtest::panic_message([&] { frame(); }),
              ::testing::StartsWith(
                  "called `Result::unwrap()` on an `Err` value: CompilationError { shader_type: Vertex"));
}

TEST(WindowClipboard, BridgeForwardsToTheWindow) {
  fwtest::QuietPanics quiet;
  window::testing::RecordingGl gl;
  fwtest::FakeDisplay display;
  window::GraphicsContext ctx(false);
  ctx.set_display(&display);
  // The bridge finds the window through this global, which is set by hand since no fixture does it
  // here.
  QUAD_CONTEXT = &ctx;
  WindowClipboard clip;
  EXPECT_FALSE(clip.get());
  clip.set("copied");
  EXPECT_EQ(display.clipboard, "copied");
  EXPECT_EQ(clip.get(), "copied");
  // Cleared before ctx goes out of scope, so no later test sees a dangling pointer.
  QUAD_CONTEXT = nullptr;
}
