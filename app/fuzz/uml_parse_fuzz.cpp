// Arbitrary page text through the markup parser; pages that parse are drawn for three
// frames and touched once, and every expression attribute must print a canonical text that
// reads back to itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/uml/uml.h"
#include "../tests/uml/fakes.h"

namespace {

using tarvo::uml::UmlExpr;

// Prints the expression, parses that text and prints it again; the two texts must match, so a
// printed form that fails to parse counts as a failure too. Comparing texts needs no equality
// between expression trees. The abort makes the fuzzer keep the input.
void check_canonical(const UmlExpr& e) {
  std::string text = e.to_source();
  auto back = tarvo::uml::parse_expr_str(text);
  if (!back || back->to_source() != text) {
    std::fprintf(stderr, "canonical text does not read back: %s\n", text.c_str());
    std::abort();
  }
}

// An attribute the page left out holds no expression and passes.
void check_canonical(const std::optional<UmlExpr>& e) {
  if (e) check_canonical(*e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tarvo::uml::test::RecordingFactory factory;
  auto doc = tarvo::uml::Uml::parse(text, factory);
  // Rejecting the text is a valid outcome, so only parsed pages reach the checks below.
  if (!doc) return 0;

  tarvo::uml::test::FakeCanvas canvas;
  for (int frame = 0; frame < 3; ++frame) {
    // Frames run at 0, 1/60 and 2/60 of a second.
    float t = static_cast<float>(frame) / 60;
    const tarvo::uml::PageVar vars[] = {{"t", t}, {"o", 0}, {"top", 0}, {"joined", -1}};
    (void)doc->render(canvas, t, t, vars);
    // One canvas serves all three frames, so a transform or alpha left behind would leak into the
    // next; checking inside the loop stops at the frame that caused it.
    if (canvas.m != tarvo::uml::kIdentity || canvas.a != 1.0f || doc->transform_depth() != 0) {
      std::fprintf(stderr, "render left the canvas changed\n");
      std::abort();
    }
  }
  std::optional<std::string> action;
  (void)doc->touch(framework::Touch{}, 0.05f, 0.05f, action);

  // The map's key plays no part in the check.
  for (const auto& [_, c] : factory.texts) {
    for (const UmlExpr* e : {&c.size, &c.x, &c.y, &c.ax, &c.ay}) check_canonical(*e);
    check_canonical(c.mw);
  }
  for (const auto& c : factory.rects) {
    check_canonical(c.r);
    check_canonical(c.rad);
  }
  for (const auto& c : factory.images) check_canonical(c.r);
  for (const auto& c : factory.collections) {
    check_canonical(c.r);
    check_canonical(c.rh);
  }
  for (const auto& c : factory.buttons) check_canonical(c.r);
  return 0;
}
