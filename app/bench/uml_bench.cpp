// Markup costs: parsing a large page, and one frame of a busy one.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/uml/uml.h"
#include "../tests/uml/fakes.h"
#include "support/testing/allocation_count.h"

namespace {

using namespace tarvo::uml;

// Draws nothing; gives its rectangle, as the real ones do.
class StubRect final : public UmlElement {
 public:
  StubRect(std::optional<std::string> id, UmlExpr r) : id_(std::move(id)), r_(std::move(r)) {}
  // The view points into `id_`, so it is valid only while this element lives.
  std::optional<std::string_view> id() const override {
    if (id_) return std::string_view(*id_);
    return std::nullopt;
  }
  // Evaluates the stored expression against the document and requires a rectangle. A failed
  // evaluation or a value of another kind returns early through TRY as this element's error.
  support::Result<UmlValue> render(PageCanvas&, Uml& doc) override {
    return UmlValue(TRY(expect_rect(TRY(r_.eval(doc)))));
  }

 private:
  std::optional<std::string> id_;
  UmlExpr r_;
};

class StubFactory final : public ElementFactory {
 public:
  // Text has no rectangle, so its x expression is stored instead. Rendering it would demand a
  // rectangle from a plain coordinate; the text blocks appear only in the large page, which is
  // parsed but never rendered here.
  std::unique_ptr<UmlElement> text(std::string, TextConfig c) override {
    return std::make_unique<StubRect>(c.id, std::move(c.x));
  }
  std::unique_ptr<UmlElement> rect(RectConfig c) override {
    return std::make_unique<StubRect>(c.id, std::move(c.r));
  }
  std::unique_ptr<UmlElement> image(ImageConfig c) override {
    return std::make_unique<StubRect>(c.id, std::move(c.r));
  }
  std::unique_ptr<UmlElement> collection(CollectionConfig c) override {
    return std::make_unique<StubRect>(c.id, std::move(c.r));
  }
  std::unique_ptr<UmlElement> button(ButtonConfig c) override {
    return std::make_unique<StubRect>(c.id, std::move(c.r));
  }
};

// Four statements per group: a let, a translation, a rectangle that reads the previous
// group's rectangle, and the pop; each with about four expressions' worth of work.
std::string group(int i) {
  // group(3), for example, defines v3 and box3, and box3 reads box2.y. Group 0 has no predecessor
  // and reads box0, the global that the page builders declare first.
  return fmt::format(
      "let v{0} = sin(t + {0}) * 0.5 + 0.5\n"
      "#>tr(dx: v{0} * 0.1, dy: cos(t) * 0.1)\n"
      "r(id: box{0}, r: [v{0}, box{1}.y + 0.01, 0.1 + v{0}, t * 0.01], c: \"#80ff0000\")\n"
      "#>pop\n",
      i, i == 0 ? 0 : i - 1);
}

std::string page_of(std::size_t statements) {
  std::string page = "global box0 = [0, 0, 0, 0]\n";
  // Integer division drops any remainder: 300 statements give 75 groups, and so would 303. The
  // global line at the top is not counted.
  for (std::size_t i = 0; i < statements / 4; ++i) page += group(static_cast<int>(i));
  return page;
}

std::string large_page() {
  std::string page = "global box0 = [0, 0, 0, 0]\n";
  // Size is tested before a group is added, so the page ends at or just above 102400 bytes and
  // always finishes with a complete group.
  for (int i = 0; page.size() < 100 * 1024; ++i) {
    page += group(i);
    // The condition reads the variable that group(i) has just defined, so this block must come
    // after its group. The closing `fi` keeps the conditionals from nesting across groups.
    page += "#>if v" + std::to_string(i) + " > 0.5\n  p(x: 0.5, ax: 0.5, size: 0.8) {Text}}{ block}\n#>fi\n";
  }
  return page;
}

// Parsing alone; the document is dropped outside the timing (see BM_DropLargePage).
void BM_ParseLargePage(benchmark::State& state) {
  const std::string page = large_page();
  StubFactory factory;
  // An optional lets the result be built inside the timed part and destroyed at a chosen point
  // outside it.
  std::optional<support::Result<Uml>> doc;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = support::testing::allocations_on_this_thread();
    doc.emplace(Uml::parse(page, factory));
    // The counter is read before and after, so this is the cost of one parse on this thread. It is
    // overwritten each time, and the reported figure is that of the last iteration, not a sum.
    allocations = support::testing::allocations_on_this_thread() - before;
    if (!*doc) state.SkipWithError((*doc).error().message().c_str());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["page_bytes"] = static_cast<double>(page.size());
  state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ParseLargePage)->Unit(benchmark::kMillisecond);

// The lexer alone over the same page, as a share of the parse.
void BM_LexLargePage(benchmark::State& state) {
  const std::string page = large_page();
  for (auto _ : state) {
    TokenStream tokens(page);
    std::size_t n = 0;
    while (auto t = tokens.next()) {
      // The outer test ends the loop when the stream is exhausted, while an inner failure is a
      // token that could not be read. One further result is then discarded and the pair counts as
      // one.
      if (!*t) tokens.next();
      ++n;
    }
    // Makes the count observable, so the lexing loop cannot be optimised away as unused work.
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_LexLargePage)->Unit(benchmark::kMillisecond);

// Dropping the parsed document of the same page.
void BM_DropLargePage(benchmark::State& state) {
  const std::string page = large_page();
  StubFactory factory;
  std::optional<support::Result<Uml>> doc;
  for (auto _ : state) {
    state.PauseTiming();
    // Parsing happens while the timer is paused, leaving only the reset below to be measured. The
    // optional is empty at this point, so no older document is destroyed here.
    doc.emplace(Uml::parse(page, factory));
    state.ResumeTiming();
    doc.reset();
  }
}
BENCHMARK(BM_DropLargePage)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) {
  StubFactory factory;
  // 300 statements make 75 groups with no text blocks, so every element drawn evaluates to a
  // rectangle.
  auto doc = Uml::parse(page_of(300), factory);
  if (!doc) {
    state.SkipWithError(doc.error().message().c_str());
    return;
  }
  tarvo::uml::test::FakeCanvas canvas;
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    // Rebuilt each frame because `t` changes and the page's sine and cosine expressions read it,
    // which gives the variables and rectangles new values.
    const PageVar vars[] = {{"t", t}, {"o", 0}, {"top", 0}, {"joined", -1}};
    auto size = doc->render(canvas, t, t, vars);
    if (!size) state.SkipWithError(size.error().message().c_str());
    benchmark::DoNotOptimize(size);
    // Emptied after each frame so the fake canvas does not accumulate entries over the whole run.
    canvas.changes.clear();
  }
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
