// The icon set: loading in table order, the shared back arrow, failures; the resource
// catalog's chapter texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/icons.h"
#include "app/resource_l10n.h"
#include "app/kit/slots.h"
#include "app/testing/page_harness.h"
#include "l10n/global.h"
#include "support/panic.h"

namespace {

using tarvo::icons::Icons;
using tarvo::testing::PageHarness;

struct FakeAssets {
  std::vector<std::string> requested;
  std::string missing;  // this file fails to load
};

support::FrameTask<support::Result<framework::Texture2D>> fake_load(FakeAssets* assets, std::string name) {
  assets->requested.push_back(name);
  co_await support::next_frame();
  if (name == assets->missing) co_return support::failf("{}: file not found", name);
  co_return framework::Texture2D::from_image(framework::Image::gen_image_color(2, 2, {1, 1, 1, 1}));
}

support::Result<Icons> run(support::FrameTask<support::Result<Icons>> task) {
  for (int i = 0; i < 1000; ++i)
    if (task.poll()) return task.take_result();
  ADD_FAILURE() << "the load did not end";
  return support::fail("did not end");
}

class IconsTest : public ::testing::Test {
 protected:
  IconsTest() {
    back = engine::SharedTexture::from_image(framework::Image::gen_image_color(4, 4, {1, 1, 1, 1}));
    tarvo::scene::set_back_icon_texture(back);
    engine::delete_pending_textures();
  }
  ~IconsTest() override {
    tarvo::scene::clear_texture_slots();
    engine::delete_pending_textures();
  }
  Icons::TextureLoader loader() {
    return [this](std::string name) { return fake_load(&assets, std::move(name)); };
  }

  PageHarness h;
  FakeAssets assets;
  engine::SharedTexture back;
};

TEST_F(IconsTest, LoadsInOrderAndSharesTheBackArrow) {
  auto icons = run(Icons::load(loader()));
  ASSERT_TRUE(icons.has_value()) << icons.error().one_line();
  ASSERT_EQ(assets.requested.size(), 29u);
  EXPECT_EQ(assets.requested.front(), "icon.png");
  EXPECT_EQ(assets.requested[7], "download.png");
  EXPECT_EQ(assets.requested.back(), "abstract.jpg");
  EXPECT_EQ(icons->back.id(), back.id());
  EXPECT_NE(icons->heart.id(), icons->heart_outline.id());
  // Replacing the slot later leaves the set's arrow as it was.
  tarvo::scene::set_back_icon_texture(
      engine::SharedTexture::from_image(framework::Image::gen_image_color(1, 1, {})));
  EXPECT_EQ(icons->back.id(), back.id());
  EXPECT_EQ(tarvo::scene::back_icon_texture()->id() == back.id(), false);
}

TEST_F(IconsTest, AMissingFileStopsTheLoadAndReleasesWhatWasLoaded) {
  assets.missing = "heart_outline.png";
  ASSERT_EQ(engine::pending_texture_count(), 0u);
  auto icons = run(Icons::load(loader()));
  ASSERT_FALSE(icons.has_value());
  EXPECT_EQ(icons.error().message(), "heart_outline.png: file not found");
  EXPECT_EQ(assets.requested.size(), 23u);  // entries 1 to 24, entry 8 not read
  EXPECT_EQ(assets.requested.back(), "heart_outline.png");
  // The 22 loaded textures wait for deletion; the back arrow only gave back its reference.
  EXPECT_EQ(engine::pending_texture_count(), 22u);
  ASSERT_TRUE(tarvo::scene::back_icon_texture());
  EXPECT_EQ(tarvo::scene::back_icon_texture()->id(), back.id());
}

TEST_F(IconsTest, AnEmptyBackSlotIsAProgrammingError) {
  tarvo::scene::clear_texture_slots();
  auto task = Icons::load(loader());
  try {
    for (int i = 0; i < 100; ++i)
      if (task.poll()) break;
    ADD_FAILURE() << "no panic";
  } catch (const support::Panic& p) {
    EXPECT_NE(std::string(p.what()).find("back icon slot is empty"), std::string::npos);
  }
}

TEST(ResourceCatalog, ChapterTextsAndTheirFallback) {
  struct Case {
    const char* locale;
    const char* title;
    const char* intro_starts;
  };
  const std::vector<Case> cases = {
      {"en-US", "Vodavi Rivozi", "The river Rivozi"},
      {"de-DE", "Vodavi Rivozi", "Einst sang"},
      {"pt-BR", "Vodavi Rivozi", "The river Rivozi"},  // no text of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse(c.locale));
    EXPECT_EQ(tarvo::resource::module_l10n().format("chap-c1").str(), c.title);
    const std::string intro = tarvo::resource::module_l10n().format("chap-c1-intro").str();
    EXPECT_TRUE(intro.starts_with(c.intro_starts)) << intro;
    EXPECT_EQ(std::count(intro.begin(), intro.end(), '\n'), 4);  // three paragraphs
  }
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
}

}  // namespace
