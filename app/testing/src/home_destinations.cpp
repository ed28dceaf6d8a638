#include "app/testing/home_destinations.h"

#include <algorithm>

#include "app/testing/stub_scene.h"

namespace tarvo::testing {

page::home::HomeDestinations RecordingDestinations::only(const std::vector<std::string>& names) const {
  const auto wanted = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  // The closures keep this shared pointer rather than `this`, so they can still record after the
  // RecordingDestinations is gone.
  auto log = opened;
  const auto maker = [&](const std::string& name) -> page::home::PageMaker {
    if (!wanted(name)) return {};
    // `name` is captured by copy: the parameter refers to a temporary string that ends with the
    // maker(...) call.
    return [log, name](page::SharedState&) -> support::Result<std::unique_ptr<page::Page>> {
      log->push_back(name);
      return std::make_unique<StandInPage>(name);
    };
  };
  page::home::HomeDestinations d;
  d.play = maker("play");
  d.library = maker("library");
  d.search = maker("search");
  d.events = maker("events");
  d.messages = maker("messages");
  d.friends = maker("friends");
  d.settings = maker("settings");
  d.respacks = maker("respacks");
  if (wanted("profile")) {
    // Opening id 7 records "profile 7"; the returned scene does not carry the id.
    d.profile = [log](std::int32_t id,
                      page::SharedState&) -> support::Result<std::unique_ptr<play::scene::Scene>> {
      log->push_back("profile " + std::to_string(id));
      return std::make_unique<StubScene>();
    };
  }
  return d;
}

page::home::HomeDestinations RecordingDestinations::all() const {
  return only(
      {"play", "library", "search", "events", "messages", "friends", "settings", "respacks", "profile"});
}

std::string pushed_name(page::NextPage next) {
  auto* push = std::get_if<page::next_page::Push>(&next);
  // A push whose page is null also gives "", so label() is not reached through a null pointer.
  if (!push || !push->page) return "";
  return std::string(push->page->label().text());
}

}  // namespace tarvo::testing
