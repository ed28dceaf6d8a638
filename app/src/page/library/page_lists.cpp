// The library's lists: the local tab's cards and the online pages of the service's
// catalogue.

#include <algorithm>
#include <charconv>
#include <utility>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/client/model/permissions.h"
#include "service/data/data.h"
#include "page/library/internal.h"
#include "app/page/library/page.h"
#include "ui/message.h"

namespace tarvo::page::library {

namespace {

std::string shortest(float v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

}  // namespace

void reset_scroll(charts_view::ChartsView& view) {
  view.scroll.set_goto(std::nullopt);
  view.scroll.y_scroller.offset = 0;
}

// Unwanted tags follow the wanted ones with a leading minus: wanted a and b with unwanted c give
// "a,b,-c". Two empty lists give an empty string.
std::string tags_text(const std::vector<std::string>& wanted, const std::vector<std::string>& unwanted) {
  std::vector<std::string> all(wanted.begin(), wanted.end());
  for (const std::string& t : unwanted) all.push_back("-" + t);
  return fmt::format("{}", fmt::join(all, ","));
}

// The bounds are in tenths, so 35 and 50 become "3.5,5".
std::string rating_text(std::int16_t lower, std::int16_t upper) {
  return shortest(static_cast<float>(lower) / 10.0f) + "," + shortest(static_cast<float>(upper) / 10.0f);
}

// Rounds up: a full page counts as 1 and one chart more makes 2. Zero is handled apart because
// `count - 1` would wrap around in the unsigned type.
std::uint64_t page_count_for(std::uint64_t count) {
  return count == 0 ? 0 : (count - 1) / kChartsPerPage + 1;
}

// The query is taken by value so that the coroutine owns it; load_online returns before the answer
// arrives.
asio::awaitable<OnlinePageResult> fetch_chart_page(ChartQuery q) {
  client::Query<client::Chart> query;
  // The popular list goes without search text, order, tags and rating. The filters below still
  // apply to it.
  if (q.popular) {
    query.suffix = "/popular";
  } else {
    query.query("search", q.search).query("order", q.order).query("tags", q.tags).query("rating", q.rating);
  }
  if (q.uploader) query.query("uploader", fmt::format("{}", *q.uploader));
  // A stable request takes precedence over `review`. Value 1 asks for unreviewed charts and leaves
  // out stable requests, 2 asks for reviewed ones, and any other value sends neither filter.
  if (q.stable_request) {
    query.query("stableRequest", "true");
  } else if (q.review == 1) {
    query.query("reviewed", "false").query("stableRequest", "false");
  } else if (q.review == 2) {
    query.query("reviewed", "true");
  }
  query.query("type", fmt::format("{}", q.type)).query("division", q.division).query("pageNum", "28");
  query.page = q.page;
  auto answer = co_await query.send();
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return OnlinePage{std::move(answer->results), page_count_for(answer->count)};
}

// Rebuilds the local tab's cards, either from all local charts or from the chosen collection. It
// does nothing unless the local tab is selected.
void LibraryPage::chart_list(SharedState& state) {
  LibraryTab* local = nullptr;
  for (auto& entry : tabs.tabs)
    if (entry.content.kind == LibraryTabKind::Local) local = &entry.content;
  if (!local || selected_tab().kind != LibraryTabKind::Local) return;
  const SearchFilter filter = SearchFilter::from(search);
  std::vector<charts_view::ChartCard> cards;
  // For a collection, `shown_refs[i]` is the position in the collection of the card at i. It is
  // cleared before the branches, so it stays empty without a collection or when one fails to load.
  shown_refs.clear();
  if (!collection) {
    std::vector<const charts_view::ChartEntry*> items;
    items.reserve(state.chart_items.size());
    // Sorting pointers avoids moving the entries in `state`; only those that pass the search are
    // cloned.
    for (const auto& item : state.chart_items) items.push_back(&item);
    scene::sort_by_order(order, items);
    if (order_desc && items.size() >= 2) std::reverse(items.begin(), items.end());
    for (const charts_view::ChartEntry* item : items)
      if (chart_matches_search(filter, item->info))
        cards.push_back(charts_view::ChartCard::from_entry(item->clone()));
  } else {
    std::optional<data::CollectionCache::Entry> entry;
    bool stale = false;
    {
      auto data = data::get_data();
      // With 3 collections, index 2 is the last valid one and 3 is already stale.
      stale = *collection >= data->collection_uuids.size();
      if (!stale) {
        auto got = data->collection_at(*collection, *env_.root);
        if (got)
          entry = std::move(*got);
        else
          ui::show_error(got.error());
      }
    }
    if (stale) {
      // An index past the end (collections removed meanwhile) shows every local chart.
      collection.reset();
      // Recurses once at most, since `collection` is now empty and the other branch is taken.
      chart_list(state);
      return;
    }
    if (!entry) {
      // The error was shown above. An empty list replaces the cards of whatever was shown before.
      local->view.set({}, state.t);
      return;
    }
    // Holds pointers into `state.chart_items`, which must not change while the cards are made.
    LocalChartsByPath by_path;
    for (const auto& item : state.chart_items)
      if (item.local_path) by_path.emplace(*item.local_path, &item);
    // Cards carry the index of their reference through the sort, so that a move finds it.
    std::vector<std::pair<charts_view::ChartCard, std::size_t>> made;
    // Refers into `entry`, which therefore has to stay alive through the loop.
    const auto& refs = (*entry)->charts;
    for (std::size_t i = 0; i < refs.size(); ++i)
      if (auto card = chart_ref_card(by_path, filter, refs[i], *env_.root))
        made.emplace_back(std::move(*card), i);
    scene::sort_by_order(order, made,
                         [](const auto& m) -> const data::BriefChartInfo& { return m.first.entry.info; });
    if (order_desc && made.size() >= 2) std::reverse(made.begin(), made.end());
    for (auto& [card, index] : made) {
      cards.push_back(std::move(card));
      // If reference 1 of 0, 1, 2 is filtered out and the sort puts 2 first, this ends as {2, 0}:
      // the first card is reference 2.
      shown_refs.push_back(index);
    }
  }
  local->view.set(std::move(cards), state.t);
}

void LibraryPage::reload_list(SharedState& state) {
  if (selected_tab().kind == LibraryTabKind::Local) {
    chart_list(state);
  } else {
    // A changed search or filter may have fewer pages, so the online list starts again at the
    // first.
    page = 0;
    load_online(state);
  }
}

// Checks offline mode, login and terms in that order. Each refusal leaves a notice and returns
// before the old cards are cleared or a query starts.
void LibraryPage::load_online(SharedState&) {
  const LibraryTabKind kind = selected_tab().kind;
  if (kind == LibraryTabKind::Local) return;
  std::optional<std::int32_t> me;
  {
    auto data = data::get_data();
    if (data->config.offline_mode) {
      ui::post_message(tr("offline-mode"), 2, ui::MessageKind::Error);
      grid().notice = tr("offline-mode");
      return;
    }
    if (data->me) me = data->me->id;
  }
  if (!me) {
    ui::Dialog::simple(tr("must-login")).show();
    grid().notice = tr("must-login");
    return;
  }
  // Read before check_terms, so a failure counted during or after that call shows up as a
  // difference from this number.
  const std::uint64_t failures = env_.terms->failures;
  if (!scene::check_terms(false, true, *env_.terms)) {
    // Only the first blocked call records the number; repeated calls while waiting must not move
    // it.
    if (!load_waiting) waiting_failures = failures;
    load_waiting = true;
    grid().notice = common_tr("warn-deny-tos-policy");
    return;
  }
  load_waiting = false;
  reset_scroll(grid());
  grid().clear();

  ChartQuery q;
  q.search = search;
  q.order = scene::query_value(order, order_desc);
  q.tags = tags_text(tags.wanted.tags, tags.unwanted ? tags.unwanted->tags : std::vector<std::string>{});
  const std::int16_t lower = rate.first.value;
  // A missing second rating makes a range of one value: 40 alone is sent as "4,4".
  const std::int16_t upper = rate.second ? rate.second->value : lower;
  q.rating = rating_text(lower, upper);
  // `me` has a value here, because the login check above returned otherwise.
  if (tags.filter_me) q.uploader = me;
  q.type = query_type(kind);
  q.popular = kind == LibraryTabKind::Popular;
  // Switches the dialog does not show for this account are not sent.
  q.stable_request = tags.stabilize_filter && client::can_filter_stabilize_requests(tags.permissions);
  q.review = client::can_filter_review_state(tags.permissions) ? tags.reviewed_filter : 0;
  q.division = std::string(tags.division);
  q.page = page;
  // Replaces any query still held, so take_query_result sees only the newest one's answer.
  query_task.emplace(fetch_chart_page(std::move(q)));
}

// Polls the running query. A failed load is shown to the user here and still returns success to
// the caller.
support::Result<void> LibraryPage::take_query_result(SharedState& state) {
  if (!query_task) return {};
  auto result = query_task->take();
  // Two layers: an empty outer value means no answer yet, while the inner one holds either the
  // page or the error.
  if (!result) return {};
  query_task.reset();
  if (!*result) {
    support::Error error = std::move(*result).error();
    error.context(tr("failed-to-load-online"));
    ui::show_error(error);
    grid().notice = tr("failed-to-load-online");
    return {};
  }
  // These names refer into `result`, which stays alive after `query_task` was reset.
  auto& [charts, count] = **result;
  page_total = count;
  // The cards hold textures: made here, on the window thread, not in the job.
  std::vector<charts_view::ChartCard> cards;
  cards.reserve(charts.size());
  for (const client::Chart& chart : charts) cards.push_back(charts_view::ChartCard::from_chart(chart));
  grid().set(std::move(cards), state.t);
  grid().fade.start = state.t;
  return {};
}

}  // namespace tarvo::page::library
