#pragma once
// Destinations of the home page that open a stand-in page (or scene) and record which
// slot was opened, for the tests of the home page and of the pages it leads to.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/page/home.h"

namespace tarvo::testing {

// A page that only knows its name.
class StandInPage final : public page::Page {
 public:
  explicit StandInPage(std::string name) : name(std::move(name)) {}
  page::Label label() override { return name; }
  support::Result<void> update(page::SharedState&) override { return {}; }
  support::Result<bool> touch(const framework::Touch&, page::SharedState&) override { return false; }
  support::Result<void> render(ui::Ui&, page::SharedState&) override { return {}; }
  std::string name;
};

struct RecordingDestinations {
  // "play", "search", …, and "profile <id>", in the order they were opened.
  std::shared_ptr<std::vector<std::string>> opened = std::make_shared<std::vector<std::string>>();

  // Every slot filled.
  page::home::HomeDestinations all() const;
  // Only the named slots filled ("profile" for the profile scene).
  page::home::HomeDestinations only(const std::vector<std::string>& names) const;
};

// The name of the page a next_page push carries; "" for anything else.
std::string pushed_name(page::NextPage next);

}  // namespace tarvo::testing
