// The library's tabs and bar, the local list with its search and order, and the online
// lists with their query, pager and refusals.

#include <functional>

#include "fixture.h"
#include "page/library/internal.h"

namespace librarytest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr const char* kChartPath = "/tarvo-api/chart";

// `count` is the total the service claims and `n` the number of records in this answer; they are
// independent, so page_json(29, 1, 3) describes two pages with just three charts. The names run
// from c0 and the ids from `first_id`.
std::string page_json(int count, int first_id, int n) {
  std::string out = fmt::format(R"({{"count":{},"results":[)", count);
  for (int i = 0; i < n; ++i)
    out += (i ? "," : "") + tt::chart_record_json(first_id + i, fmt::format("c{}", i));
  return out + "]}";
}

// Each tab shows its own controls; the popular list none of the bar.
TEST_F(LibraryTest, EachTabDrawsItsOwnControls) {
  struct Case {
    LibraryTabKind kind;
    bool order, search, filter, import, favorites;
  };
  for (const Case& c : {Case{LibraryTabKind::Local, true, true, false, true, true},
                        Case{LibraryTabKind::Ranked, true, true, true, false, false},
                        Case{LibraryTabKind::Unstable, true, true, true, false, false},
                        Case{LibraryTabKind::Popular, false, false, false, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // A new page for each tab, so that no hit area from an earlier case can be mistaken for a
    // control of this one.
    build();
    // Switches directly instead of by a tap, since the titles of the new page have not been drawn
    // yet.
    tarvo::tabs::detail::switch_to(page->tabs, static_cast<std::uint64_t>(c.kind), h.clock.t);
    settle();
    // A button gets its quad when it is drawn, so a quad that is set means the control is on the
    // screen.
    EXPECT_EQ(page->order_btn.inner.quad.has_value(), c.order);
    EXPECT_EQ(page->search_btn.inner.quad.has_value(), c.search);
    EXPECT_EQ(page->filter_btn.inner.quad.has_value(), c.filter);
    EXPECT_EQ(page->import_btn.inner.quad.has_value(), c.import);
    EXPECT_EQ(page->favorites_btn.inner.quad.has_value(), c.favorites);
    EXPECT_EQ(page->prev_page_btn.inner.quad.has_value(), c.kind != LibraryTabKind::Local);
  }
}

// Rating, chosen through the order menus on an online tab, gives way to time descending on
// the local tab, whose list then starts with the last stored chart.
TEST_F(LibraryTest, RatingChosenOnlineBecomesTimeDescendingOnTheLocalTab) {
  api.route("GET", kChartPath, {200, page_json(0, 1, 0)});
  log_in();
  // Stored as A, B, C; the last expectation relies on this order.
  for (const char* name : {"A", "B", "C"}) add_chart(std::string("custom/") + name, name);
  build();
  settle();
  switch_tab(LibraryTabKind::Ranked);
  until_loaded();
  settle();
  ASSERT_TRUE(tap(page->order_btn));
  frame();
  // Half a second lets the menu finish opening, so that its options can be hit.
  h.advance(0.5f);
  frame();
  ASSERT_TRUE(page->order_menu.shown);
  EXPECT_EQ(page->order_menu.selected, tarvo::popup::kNoSelection) << "the order menu opens without a choice";
  ASSERT_TRUE(tap_at(centre(page->order_menu.options[0].button)));
  frame();
  h.advance(0.5f);
  frame();
  ASSERT_TRUE(page->order_key_menu.shown);
  EXPECT_EQ(page->order_key_menu.selected, 0u) << "time, the current order, is preselected";
  // Rating must be among the keys of an online tab, at the position tapped below. Checking the
  // list first makes a changed menu fail here and not at some later step.
  ASSERT_EQ(page->order_keys.size(), 4u);
  ASSERT_EQ(page->order_keys[1], tarvo::scene::ChartOrder::Rating);
  ASSERT_TRUE(tap_at(centre(page->order_key_menu.options[1].button)));
  frame();
  EXPECT_EQ(page->order, tarvo::scene::ChartOrder::Rating);
  EXPECT_TRUE(page->order_desc);
  until_loaded();
  // Descending order is sent as a minus sign before the key.
  EXPECT_EQ(query_map(api.requests_to(kChartPath).back().query)["order"], "-rating");

  // The order menu stays open after a choice: a tap outside closes it.
  ASSERT_TRUE(page->order_menu.shown);
  EXPECT_TRUE(tap_at({0.95f, 0.4f}));
  h.advance(0.5f);
  settle();
  EXPECT_FALSE(page->order_menu.shown);
  switch_tab(LibraryTabKind::Local);
  frame();
  // The key falls back to time and the direction stays descending, so the stored A, B, C appears
  // as C, B, A.
  EXPECT_EQ(page->order, tarvo::scene::ChartOrder::Time);
  EXPECT_TRUE(page->order_desc);
  EXPECT_THAT(card_names(), ElementsAre("C", "B", "A"));
}

TEST_F(LibraryTest, TheClearIconClearsTheSearchAndAClickOnTheBoxAsksForText) {
  add_chart("custom/a", "Alpha");
  add_chart("custom/b", "Beta");
  build();
  settle();
  // Acts as the user's answer to the input with the id "search"; the next frame picks it up.
  ui::return_input("search", "alp");
  frame();
  EXPECT_EQ(page->search, "alp");
  EXPECT_THAT(card_names(), ElementsAre("Alpha"));
  ASSERT_TRUE(page->search_clear_btn.quad);

  ASSERT_TRUE(tap_at(centre(page->search_clear_btn)));
  // The text is emptied by the touch itself, while the list follows with the next frame.
  EXPECT_EQ(page->search, "");
  // The tap on the icon must not also count as a tap on the search box, which would ask for text.
  EXPECT_EQ(ui::current_input_dialog(), nullptr) << "the clear icon opens no input";
  frame();
  EXPECT_THAT(card_names(), ElementsAre("Beta", "Alpha"));

  ASSERT_TRUE(tap(page->search_btn));
  ASSERT_NE(ui::current_input_dialog(), nullptr);
  EXPECT_EQ(ui::current_input_dialog()->id, "search");
  EXPECT_EQ(ui::current_input_dialog()->text, "");
}

// A tab switch ends multi-select everywhere; in pick mode and while busy a tab title does
// nothing.
TEST_F(LibraryTest, TabSwitchesEndMultiSelectAndAreRefusedInPickModeAndWhileBusy) {
  add_chart("custom/a", "Alpha");
  build();
  settle();
  // Selections on tabs 0 and 2 while the switch goes to tab 1: ending the selection on just the
  // old or the new tab would not pass.
  page->tabs.tabs[0].content.view.selection.emplace();
  page->tabs.tabs[2].content.view.selection.emplace();
  switch_tab(LibraryTabKind::Ranked);
  for (const auto& tab : page->tabs.tabs) EXPECT_FALSE(tab.content.view.selection);
  EXPECT_EQ(page->tabs.selected, 1u);

  tarvo::charts_view::pick_mode = true;
  tap_at(centre(page->tabs.tabs[0].button));
  frame();
  EXPECT_EQ(page->tabs.selected, 1u) << "pick mode";
  tarvo::charts_view::pick_mode = false;

  // Makes the page busy without a worker. `tx` has to stay alive in this scope: if it were
  // dropped, the channel would close and the page would end the job on its next update.
  auto [tx, rx] = support::channel<lib::ExportReport>();
  page->export_job.emplace(std::move(rx));
  // The touch is consumed although the switch is refused.
  EXPECT_TRUE(tap_at(centre(page->tabs.tabs[0].button))) << "taken";
  frame();
  EXPECT_EQ(page->tabs.selected, 1u) << "busy";
}

// The scene clock stops while another scene covers the main scene; the real time goes on.
// A switch made after that still slides and settles on the page's own clock.
TEST_F(LibraryTest, ATabSwitchSettlesWhenTheRealTimeRunsAheadOfTheSceneTime) {
  build();
  settle();
  // Moves the real time 30 seconds ahead and leaves the scene time alone. An animation started on
  // one clock and read on the other would be far from its end or already past it.
  h.clock.rt += 30;
  for (const LibraryTabKind kind : {LibraryTabKind::Special, LibraryTabKind::Local}) {
    SCOPED_TRACE(static_cast<int>(kind));
    switch_tab(kind);
    const float t = h.clock.t;
    // 0.2 seconds after the switch the slide must still be under way; at 0.5 seconds it must be
    // complete, with the highlight on the top and bottom edges of the new title.
    EXPECT_LT(page->tabs.switch_progress.now(t + 0.2f), 1) << "the switch slides";
    h.advance(0.5f);
    frame();
    const auto& strip = page->tabs;
    const auto& title = *strip.tabs[static_cast<std::size_t>(kind)].button.quad;
    EXPECT_FLOAT_EQ(strip.switch_progress.now(h.clock.t), 1);
    EXPECT_FLOAT_EQ(strip.highlight_top.now(h.clock.t), title[0].y);
    EXPECT_FLOAT_EQ(strip.highlight_bottom.now(h.clock.t), title[2].y);
  }
}

TEST_F(LibraryTest, TheFavouritesButtonOpensTheFavouritesPageOrSaysItIsNotThere) {
  build();
  settle();
  ASSERT_TRUE(tap(page->favorites_btn));
  ASSERT_EQ(favorites_opened.size(), 1u);
  // Opened from the button, the favourites page is given no current collection.
  EXPECT_FALSE(favorites_opened[0].first);
  EXPECT_TRUE(std::holds_alternative<tarvo::page::next_page::Push>(page->next_page()));

  lib::LibraryEnv e = env();
  // An empty function stands for a build of the page without favourites: the tap must lead to a
  // toast and not to a call.
  e.favorites = {};
  build(std::move(e));
  settle();
  ASSERT_TRUE(tap(page->favorites_btn));
  EXPECT_THAT(toast_texts(), ElementsAre("Not available yet."));
}

// The local list: the search by id or name and the stored order, reversed whole.
TEST_F(LibraryTest, TheLocalListFiltersAndOrders) {
  add_chart("custom/t", "Twelve", 12, 5);
  // A name that itself begins with "#", so that "#abc" can show the fall back to a search by name.
  add_chart("custom/h", "#ABC", 3, 2);
  add_chart("custom/u", "\xc3\x84 big", std::nullopt, 2);
  add_chart("custom/l", "\xc3\xa4 small", std::nullopt, 1);
  build();
  settle();
  using O = tarvo::scene::ChartOrder;
  struct Case {
    std::string search;
    O order;
    bool desc;
    std::vector<std::string> names;
  };
  // "#" followed by a number looks for an id, and spaces around the number do not matter. A space
  // before the "#" makes it an ordinary name search, which finds nothing. Names match without
  // regard to case for "abc", but a capital A umlaut does not find the small one. The last two
  // rows show the whole list being reversed: the two charts of difficulty 2 change places as well.
  const std::vector<Case> cases = {
      {"#12", O::Time, true, {"Twelve"}},
      {"#12 ", O::Time, true, {"Twelve"}},
      {"# 12", O::Time, true, {"Twelve"}},
      {" #12", O::Time, true, {}},
      {"#abc", O::Time, true, {"#ABC"}},
      {"#", O::Time, true, {"#ABC"}},
      {"\xc3\x84", O::Time, true, {"\xc3\x84 big"}},
      {"", O::Time, true, {"\xc3\xa4 small", "\xc3\x84 big", "#ABC", "Twelve"}},
      {"", O::Time, false, {"Twelve", "#ABC", "\xc3\x84 big", "\xc3\xa4 small"}},
      {"", O::Difficulty, false, {"\xc3\xa4 small", "#ABC", "\xc3\x84 big", "Twelve"}},
      {"", O::Difficulty, true, {"Twelve", "\xc3\x84 big", "#ABC", "\xc3\xa4 small"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search + (c.desc ? " desc" : " asc"));
    page->search = c.search;
    page->order = c.order;
    page->order_desc = c.desc;
    // Called directly to rebuild the list at once from the fields set above, without the input
    // path or a frame.
    page->chart_list(h.state());
    EXPECT_THAT(card_names(), ElementsAreArray(c.names));
  }
}

// A change of the collections reaches the local list when the page is entered again; a
// second entry without a change rebuilds nothing.
TEST_F(LibraryTest, EnteringAfterACollectionChangeRebuildsTheLocalList) {
  add_chart("custom/a", "A");
  build();
  settle();
  ASSERT_TRUE(page->enter(h.state()));
  EXPECT_THAT(card_names(), ElementsAre("A"));
  data::get_data_mut()->charts.clear();
  // The shared list of charts is now empty, but no change has been announced, so the page must
  // keep its old cards.
  tarvo::page::load_local_chart_items(h.state());
  ASSERT_TRUE(page->enter(h.state()));
  EXPECT_THAT(card_names(), ElementsAre("A")) << "no change, no rebuild";
  // The announcement is what marks the list as stale; the next entry then rebuilds it.
  data::announce(data::Change::Collections);
  ASSERT_TRUE(page->enter(h.state()));
  EXPECT_THAT(card_names(), IsEmpty());
}

// A collection view leaves out references without a card and keeps the collection's
// order unless a sort says otherwise.
TEST_F(LibraryTest, ACollectionViewKeepsItsOwnOrder) {
  add_chart("custom/a", "A");
  add_chart("custom/b", "B");
  data::LocalCollection c;
  c.name = "mine";
  // The middle reference has neither a folder nor a record, so it gets no card. What remains is B,
  // A, and the default descending order turns that into A, B.
  c.charts = {{"custom/b", std::nullopt}, {"download/99", std::nullopt}, {"custom/a", std::nullopt}};
  const std::size_t index = add_collection(c);
  build();
  settle();
  // The reference left out is named on stderr. The capture must be closed by fetching its text,
  // before the expectations that follow.
  testing::internal::CaptureStderr();
  show_collection(index);
  frame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("download/99"));
  EXPECT_EQ(page->collection, index);
  EXPECT_THAT(card_names(), ElementsAre("A", "B")) << "reversed by default";
  page->order_desc = false;
  page->chart_list(h.state());
  EXPECT_THAT(card_names(), ElementsAre("B", "A"));
  // Sorting by name replaces the collection's own order, so the result no longer depends on B
  // coming first.
  page->order = tarvo::scene::ChartOrder::Name;
  page->order_desc = false;
  page->chart_list(h.state());
  EXPECT_THAT(card_names(), ElementsAre("A", "B"));
}

// The keys of the online query from the page's search, order and filter state.
TEST_F(LibraryTest, TheOnlineQueryCarriesTheFilterState) {
  api.route("GET", kChartPath, {200, page_json(0, 1, 0)});
  api.route("GET", "/tarvo-api/chart/popular", {200, page_json(0, 1, 0)});
  struct Case {
    const char* what;
    std::int32_t roles;
    LibraryTabKind tab;
    std::function<void(lib::LibraryPage&)> set;
    std::string path;
    std::map<std::string, std::string> want;
    std::vector<std::string> absent;
  };
  // What a fresh page sends. "pageNum" is the number of charts on a page and "page" counts from 1,
  // while the page's own field counts from 0.
  const std::map<std::string, std::string> base{
      {"search", ""}, {"order", "-updated"},   {"tags", ""},      {"rating", "0.3,1"},
      {"type", "0"},  {"division", "regular"}, {"pageNum", "28"}, {"page", "1"}};
  const std::vector<Case> cases = {
      {"defaults",
       0,
       LibraryTabKind::Ranked,
       [](lib::LibraryPage&) {},
       kChartPath,
       base,
       {"uploader", "reviewed", "stableRequest"}},
      {"tags, rating, order and uploader",
       0,
       LibraryTabKind::Special,
       [](lib::LibraryPage& p) {
         // Wanted tags come first and unwanted ones follow with a minus sign: "a,b,-c".
         p.tags.wanted.tags = {"a", "b"};
         p.tags.unwanted->tags = {"c"};
         // Ratings are kept in tenths of the range the service uses, so 0 and 5 are sent as
         // "0,0.5".
         p.rate.first.value = 0;
         p.rate.second->value = 5;
         p.order = tarvo::scene::ChartOrder::Rating;
         p.order_desc = false;
         // Sent as the id of the logged-in user, which log_in() sets to 7.
         p.tags.filter_me = true;
         p.search = " x ";
         p.tags.division = "troll";
       },
       kChartPath,
       {{"tags", "a,b,-c"},
        {"rating", "0,0.5"},
        {"order", "rating"},
        {"uploader", "7"},
        {"search", " x "},
        {"type", "1"},
        {"division", "troll"}},
       {}},
      {"popular",
       0,
       LibraryTabKind::Popular,
       [](lib::LibraryPage& p) { p.search = "x"; },
       "/tarvo-api/chart/popular",
       {{"type", "-1"}, {"pageNum", "28"}, {"page", "1"}},
       {"search", "order", "tags", "rating"}},
      {"stabilisation requests only",
       4,
       LibraryTabKind::Unstable,
       [](lib::LibraryPage& p) {
         // Both filters are set here, and the request for stabilisation wins: "reviewed" must be
         // missing from the query.
         p.tags.stabilize_filter = true;
         p.tags.reviewed_filter = 1;
       },
       kChartPath,
       {{"stableRequest", "true"}, {"type", "2"}},
       {"reviewed"}},
      {"unreviewed only",
       2,
       LibraryTabKind::Ranked,
       [](lib::LibraryPage& p) { p.tags.reviewed_filter = 1; },
       kChartPath,
       {{"reviewed", "false"}, {"stableRequest", "false"}},
       {}},
      {"reviewed only",
       2,
       LibraryTabKind::Ranked,
       [](lib::LibraryPage& p) { p.tags.reviewed_filter = 2; },
       kChartPath,
       {{"reviewed", "true"}},
       {"stableRequest"}},
      {"switches left on without the permission",
       0,
       LibraryTabKind::Ranked,
       [](lib::LibraryPage& p) {
         // Filters left over from an account with more rights must not reach the service for an
         // account without them.
         p.tags.reviewed_filter = 2;
         p.tags.stabilize_filter = true;
       },
       kChartPath,
       {},
       {"reviewed", "stableRequest"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_in(c.roles);
    build();
    tarvo::tabs::detail::switch_to(page->tabs, static_cast<std::uint64_t>(c.tab), h.clock.t);
    // The switch starts a load of its own. It has to finish before the filters are set, or it
    // would be counted together with the load under test.
    frame();
    until_loaded();
    c.set(*page);
    const auto before = api.requests().size();
    page->load_online(h.state());
    until_loaded();
    const auto requests = api.requests();
    // One load sends one request, so the last one recorded is the one to examine.
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().path, c.path);
    const auto got = query_map(requests.back().query);
    // "<absent>" keeps a missing key apart from one sent with an empty value, as "search" and
    // "tags" are by default.
    for (const auto& [key, value] : c.want)
      EXPECT_EQ(got.count(key) ? got.at(key) : "<absent>", value) << key;
    for (const std::string& key : c.absent) EXPECT_FALSE(got.count(key)) << key;
  }
}

TEST_F(LibraryTest, RatingTextsAndPageCounts) {
  EXPECT_EQ(lib::rating_text(3, 10), "0.3,1");
  EXPECT_EQ(lib::rating_text(0, 5), "0,0.5");
  EXPECT_EQ(lib::tags_text({}, {}), "");
  // Divides by 28 and rounds up: 56 charts fill two pages and the 57th starts a third. No charts
  // means no page.
  for (auto [count, pages] :
       std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {28, 1}, {29, 2}, {56, 2}, {57, 3}})
    EXPECT_EQ(lib::page_count_for(count), std::uint64_t(pages)) << count;
}

// From the local tab to Ranked: 29 charts make two pages; next asks page 2, and does
// nothing on the last; a tab switch drops an answer still on its way.
TEST_F(LibraryTest, ThePagerMovesThroughThePagesAndATabSwitchDropsALateAnswer) {
  auto gate = std::make_shared<tt::Gate>();
  // The gate is captured by value, so the handler shares its ownership. It holds back just the
  // queries of type 1, those of the Special tab; Ranked and Unstable are answered at once.
  api.route("GET", kChartPath, [&, gate](const tt::RecordedRequest& r) {
    if (query_map(r.query)["type"] == "1") gate->hold();
    return tt::FakeAnswer{200, page_json(29, 1, 3)};
  });
  log_in();
  build();
  settle();
  switch_tab(LibraryTabKind::Ranked);
  until_loaded();
  settle();
  EXPECT_EQ(page->page_count(), 2u);
  EXPECT_EQ(page->page, 0u);
  ASSERT_TRUE(page->grid().cards);
  EXPECT_EQ(page->grid().cards->size(), 3u);
  // The cards are made on the window thread: their pictures wait behind its placeholder,
  // not behind a texture of their own made on a worker without a GL context.
  for (const auto& card : *page->grid().cards)
    EXPECT_EQ(card.entry.illustration.texture.id(), tarvo::page::default_illustration().id());
  EXPECT_EQ(lib::tr("page", l10n::L10nArgs().set("current", page->page + 1).set("total", page->page_count())),
            "Page: 1 / 2");
  // A pager button at the end of its range still consumes the touch, but sends no request; the
  // count below shows it.
  EXPECT_TRUE(tap(page->prev_page_btn)) << "taken at page 0";
  EXPECT_EQ(api.requests_to(kChartPath).size(), 1u);

  ASSERT_TRUE(tap(page->next_page_btn));
  until_loaded();
  EXPECT_EQ(page->page, 1u);
  // The index 1 in the page becomes "page=2" in the query.
  EXPECT_EQ(query_map(api.requests_to(kChartPath).back().query)["page"], "2");
  settle();
  EXPECT_TRUE(tap(page->next_page_btn)) << "taken on the last page";
  EXPECT_FALSE(page->query_task);
  EXPECT_EQ(api.requests_to(kChartPath).size(), 2u);

  switch_tab(LibraryTabKind::Special);
  // Waits until the request has reached the service. Without this the next switch could come
  // before the load is really on its way, and nothing late would be tested.
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  switch_tab(LibraryTabKind::Unstable);
  // Released after the switch, so the answer arrives while another tab is selected. It must fill
  // neither the old tab nor delay the new one.
  gate->release();
  until_loaded();
  const auto& special = page->tabs.tabs[2].content.view;
  EXPECT_FALSE(special.cards) << "the dropped answer reached no tab";
  EXPECT_EQ(page->tabs.selected, 3u);
  EXPECT_TRUE(page->grid().cards);
}

TEST_F(LibraryTest, OnlineLoadsAreRefusedOfflineLoggedOutAndBeforeTheTerms) {
  api.route("GET", kChartPath, {200, page_json(1, 1, 1)});
  build();
  settle();
  switch_tab(LibraryTabKind::Ranked);
  EXPECT_EQ(dialog_message(), "Please login to view online charts.");
  EXPECT_FALSE(page->query_task);

  ui::clear_shown_dialog();
  log_in();
  data::get_data_mut()->config.offline_mode = true;
  page->load_online(h.state());
  EXPECT_THAT(toast_texts(),
              ElementsAre("All online functionality is disabled due to Offline Mode (settings)."));
  EXPECT_EQ(h.toasts()[0].kind, ui::MessageKind::Error);
  EXPECT_FALSE(page->query_task);

  data::get_data_mut()->config.offline_mode = false;
  // Takes back both halves of the acceptance and offers new terms, so the gate has something to
  // ask the user.
  data::get_data_mut()->terms_modified.reset();
  terms.verified = false;
  ASSERT_TRUE(terms.pending_stamp->set("new terms"));
  page->load_online(h.state());
  // Unlike the refusals above, this load is remembered: the page tries it again once the terms are
  // accepted.
  EXPECT_TRUE(page->load_waiting);
  EXPECT_FALSE(page->query_task);
  frame();
  EXPECT_TRUE(api.requests_to(kChartPath).empty());
  accept_terms();
  frame();
  EXPECT_FALSE(page->load_waiting) << "retried once accepted";
  until_loaded();
  // One request in the whole test, so none of the refused attempts reached the service.
  EXPECT_EQ(api.requests_to(kChartPath).size(), 1u);
}

TEST_F(LibraryTest, AFailedLoadShowsTheErrorAndKeepsThePageCount) {
  api.route("GET", kChartPath, {200, page_json(60, 1, 2)});
  log_in();
  build();
  settle();
  switch_tab(LibraryTabKind::Ranked);
  until_loaded();
  // 60 charts at 28 to a page make three pages.
  EXPECT_EQ(page->page_count(), 3u);
  api.route("GET", kChartPath, {500, R"({"error":"down"})"});
  page->load_online(h.state());
  until_loaded();
  EXPECT_THAT(dialog_message(), HasSubstr("Failed to load online charts."));
  EXPECT_THAT(dialog_message(), HasSubstr("down"));
  // The failed load clears the cards but not the total, so the pager keeps its last known range.
  EXPECT_FALSE(page->grid().cards);
  EXPECT_EQ(page->page_count(), 3u);
}

// A load that is refused or fails leaves no loading arc promising a list: the grid says why
// it has no cards, and no page is named while there is none.
TEST_F(LibraryTest, ARefusedOrFailedLoadSaysWhyInsteadOfLoading) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* notice;
  };
  const std::vector<Case> cases = {
      {"logged out", [] {}, "Please login to view online charts."},
      {"offline",
       [&] {
         log_in();
         data::get_data_mut()->config.offline_mode = true;
       },
       "All online functionality is disabled due to Offline Mode (settings)."},
      {"service failure",
       [&] {
         log_in();
         api.route("GET", kChartPath, {500, R"({"error":"down"})"});
       },
       "Failed to load online charts."},
      // Last: the gate keeps a stamp of new terms for the rest of the run.
      {"terms denied",
       [&] {
         log_in();
         data::get_data_mut()->terms_modified.reset();
         terms.verified = false;
         ASSERT_TRUE(terms.pending_stamp->set("new terms"));
       },
       "You must accept to use Tarvo's online services."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: clearing the record also removes the terms stamp, so the terms are
    // accepted again afterwards, and the case then takes away what it needs to.
    reset_record();
    accept_terms();
    c.prepare();
    build();
    settle();
    switch_tab(LibraryTabKind::Ranked);
    until_loaded();
    if (std::string_view(c.name) == "terms denied") {
      // Calls the dialog's listener directly with the index of the first button; the next frame
      // lets the page see the refusal.
      ui::with_shown_dialog([](ui::Dialog& d) { (void)d.listener(d, 0); });  // Deny
      frame();
    }
    // The dialog is process-wide and would otherwise be carried into the next case.
    ui::clear_shown_dialog();
    EXPECT_FALSE(page->query_task);
    EXPECT_FALSE(page->grid().cards);
    EXPECT_EQ(page->grid().notice, std::optional<std::string>(c.notice));
    // Each case builds a new page, so there is no earlier total to keep and the pager has nothing
    // to show.
    EXPECT_EQ(page->page_count(), 0u);
  }
}

// The check behind a waiting load fails: its error is told, the load no longer waits, and
// no further check starts by itself, whether or not an earlier acceptance is stored.
TEST_F(LibraryTest, AFailedTermsCheckDropsTheWaitingLoadAndStartsNoOther) {
  const std::string kTermsPath = "/tarvo-api" + tarvo::scene::terms_path();
  api.route("HEAD", kTermsPath, tt::FakeAnswer{500, ""});
  api.route("GET", kChartPath, {200, page_json(1, 1, 1)});
  log_in();
  build();
  settle();
  // Withdrawn after the page has settled on the local tab, so the check is started by the tab
  // switch below.
  terms.verified = false;
  // The gate's task is read under its own mutex.
  const auto checking = [&] {
    std::lock_guard lock(terms.task_mutex);
    return terms.task.has_value();
  };
  struct Case {
    std::optional<std::string> stored;
    LibraryTabKind tab;
  };
  // Each case goes to a different tab because the load starts with a switch; a tap on the tab
  // already selected would not begin a new one.
  for (const Case& c : {Case{"stamp", LibraryTabKind::Ranked}, Case{std::nullopt, LibraryTabKind::Special}}) {
    SCOPED_TRACE(c.stored.value_or("nothing stored"));
    data::get_data_mut()->terms_modified = c.stored;
    // The earlier case has asked once already, so the request is counted from here.
    const std::size_t asked = api.requests_to(kTermsPath).size();
    switch_tab(c.tab);
    EXPECT_TRUE(page->load_waiting);
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      frame();
      return dialog_message().starts_with("Failed to fetch Terms of Service and Privacy Policy.");
    }));
    // If the failure left the load waiting, one of these frames would start the check again; the
    // request count below would then be too high.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(checking()) << "a failed check started another";
    EXPECT_EQ(api.requests_to(kTermsPath).size(), asked + 1);
    EXPECT_FALSE(page->load_waiting);
    EXPECT_EQ(page->grid().notice,
              std::optional<std::string>("Failed to fetch Terms of Service and Privacy Policy."));
    // The charts are not asked for while the terms are unconfirmed, even in the case with an
    // earlier stamp stored.
    EXPECT_TRUE(api.requests_to(kChartPath).empty());
    ui::clear_shown_dialog();
  }
}

}  // namespace
}  // namespace librarytest
