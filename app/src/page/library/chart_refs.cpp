/*
 * Turns stored chart references into cards for the library grid and fills in their details from
 * the server. chart_ref_card tries the local charts first, then the info saved in the reference,
 * and last resolve_chart_folder, which may map an online id to a local folder. On the network
 * side, fetch_chart_ref_infos asks for the online ids in one request and writes the answers back
 * into the references; three Task builders wrap it for refreshing, creating and editing a
 * collection.
 */
#include "app/page/library/chart_refs.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/collection_sync.h"
#include "service/client/model/read.h"
#include "service/text/decimal.h"
#include "window/diagnostics.h"
#include "support/utf8.h"

namespace tarvo::page::library {

namespace {

// Folds A to Z and leaves other bytes alone, so UTF-8 text keeps its length and its multi-byte
// characters; 'É' and 'é' stay different.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// found tells a chart that is missing from local apart from one the filter hides: both give no
// card, but chart_ref_card goes on searching just for the missing one.
std::optional<charts_view::ChartCard> local_card(const LocalChartsByPath& local, const SearchFilter& filter,
                                                 const std::string& path, bool& found) {
  found = false;
  if (local.empty()) return std::nullopt;
  auto it = local.find(path);
  if (it == local.end()) return std::nullopt;
  found = true;
  if (!chart_matches_search(filter, it->second->info)) return std::nullopt;
  return charts_view::ChartCard::from_entry(it->second->clone());
}

}  // namespace

SearchFilter SearchFilter::from(std::string_view search) {
  SearchFilter f;
  f.text = std::string(search);
  // "#42" sets id to 42. When the rest is no number, as in "#remix", id stays empty and the whole
  // text, '#' included, is searched for in names.
  if (search.starts_with('#')) f.id = text::parse_decimal_i32(support::trim_white_space(search.substr(1)));
  return f;
}

bool chart_matches_search(const SearchFilter& filter, const data::BriefChartInfo& info) {
  if (filter.id) return info.id == filter.id;
  // An empty text is found at position 0 of any name, so an empty search matches every chart.
  return ascii_lower(info.name).find(ascii_lower(filter.text)) != std::string::npos;
}

data::ChartRefChartInfo chart_ref_info(const client::Chart& chart) {
  return data::ChartRefChartInfo{chart.to_brief_info(), chart.illustration.url};
}

data::ChartRef chart_ref_from_chart(const client::Chart& chart) {
  // Chart 42 gets the path "download/42". The id is later read back from the path by
  // client::online_chart_id, so the two must agree on the form.
  return data::ChartRef{fmt::format("download/{}", chart.id), chart_ref_info(chart)};
}

std::vector<data::ChartRef> chart_refs_from_charts(const std::vector<client::Chart>& charts) {
  std::vector<data::ChartRef> out;
  out.reserve(charts.size());
  for (const auto& c : charts) out.push_back(chart_ref_from_chart(c));
  return out;
}

support::Result<std::optional<std::string>> resolve_chart_folder(const data::ChartRef& ref,
                                                                 const DataRoot& root,
                                                                 const data::DataSlot& slot) {
  const std::filesystem::path charts = TRY(root.charts_dir());
  // A stored path is outside input: one that names no folder below the charts folder
  // (empty, ".", absolute, escaping, the folder itself) resolves to nothing.
  if (auto folder = charts_view::chart_folder_inside(charts, ref.path)) {
    // With an error_code, exists reports a missing folder as false and leaves ec clear; ec is set
    // when the check itself failed, for instance for lack of permission.
    std::error_code ec;
    const bool there = std::filesystem::exists(*folder, ec);
    if (ec)
      return support::fail(fmt::format("cannot look for the chart folder {}: {}", ref.path, ec.message()));
    // Hands back the stored path, not the joined one, because chart_ref_card uses it as a key into
    // local.
    if (there) return std::optional<std::string>(ref.path);
  }
  const auto id = client::online_chart_id(ref.path);
  if (!id) return std::optional<std::string>();
  auto data = slot.get();
  // The first chart with this id settles the answer; if its path is refused, later ones are not
  // tried.
  for (const auto& chart : data->charts)
    if (chart.info.id == id) {
      // The same rule for the stored local path: it must name a folder below the charts.
      if (!charts_view::chart_folder_inside(charts, chart.local_path)) return std::optional<std::string>();
      return std::optional<std::string>(chart.local_path);
    }
  return std::optional<std::string>();
}

std::string debug_chart_ref(const data::ChartRef& ref) {
  std::string path;
  for (char c : ref.path) {
    if (c == '"' || c == '\\') path += '\\';
    path += c;
  }
  return fmt::format("ChartRef {{ path: \"{}\", info: {} }}", path, ref.info ? "some" : "none");
}

std::optional<charts_view::ChartCard> chart_ref_card(const LocalChartsByPath& local,
                                                     const SearchFilter& filter, const data::ChartRef& ref,
                                                     const DataRoot& root, const data::DataSlot& slot) {
  bool found = false;
  auto card = local_card(local, filter, ref.path, found);
  // A local chart the filter hides ends here with no card; going on could show it as an online one
  // if the reference carries info.
  if (found) return card;
  if (ref.info) {
    if (!chart_matches_search(filter, ref.info->info)) return std::nullopt;
    charts_view::ChartEntry entry{ref.info->info, std::nullopt,
                                  page::Illustration::from_url(client::RemoteFile{ref.info->illustration}),
                                  charts_view::ChartSource::Online};
    return charts_view::ChartCard::from_entry(std::move(entry));
  }
  auto folder = resolve_chart_folder(ref, root, slot);
  // A folder that cannot be looked for leaves the reference out, like one that is gone.
  if (!folder) return std::nullopt;
  if (!*folder) {
    window::log_to_stderr(fmt::format("No info found for chart ref {}", debug_chart_ref(ref)));
    return std::nullopt;
  }
  // The resolved path may differ from ref.path, for example when "download/42" leads to a chart
  // kept elsewhere, so local is searched again.
  return local_card(local, filter, **folder, found);
}

asio::awaitable<support::Result<std::vector<client::Chart>>> multi_get_charts(std::vector<std::int32_t> ids) {
  auto answer = co_await client::send(
      client::request(http::Method::Get, fmt::format("/chart/multi-get?ids={}", fmt::join(ids, ","))));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return client::read<std::vector<client::Chart>>(answer->body);
}

// Returns the same references in the same order. Those without an online id, or whose chart the
// answer lacks, keep the info they had.
asio::awaitable<support::Result<std::vector<data::ChartRef>>> fetch_chart_ref_infos(
    std::vector<data::ChartRef> refs) {
  std::vector<std::int32_t> ids;
  for (const auto& r : refs)
    if (auto id = client::online_chart_id(r.path)) ids.push_back(*id);
  // With no online chart there is nothing to ask, so a purely local collection needs no
  // connection.
  if (ids.empty()) co_return refs;
  auto charts = co_await multi_get_charts(std::move(ids));
  if (!charts) co_return std::unexpected(std::move(charts).error());
  std::unordered_map<std::int32_t, const client::Chart*> by_id;
  // The map points into *charts, which must stay alive and unmoved until the loop below has copied
  // the infos.
  for (const auto& c : *charts) by_id[c.id] = &c;
  for (auto& r : refs)
    if (auto id = client::online_chart_id(r.path))
      if (auto it = by_id.find(*id); it != by_id.end()) r.info = chart_ref_info(*it->second);
  co_return refs;
}

// refs is moved out when the coroutine starts, so the function is good for one run. collection is
// read after the co_await from the closure, not from the coroutine frame, so the closure has to
// live until the coroutine ends.
support::Task<support::Result<RefreshedCharts>> refresh_collection_charts(support::Uuid collection,
                                                                          std::vector<data::ChartRef> refs) {
  return support::Task<support::Result<RefreshedCharts>>(
      [collection, refs = std::move(refs)]() mutable -> asio::awaitable<support::Result<RefreshedCharts>> {
        auto filled = co_await fetch_chart_ref_infos(std::move(refs));
        if (!filled) co_return std::unexpected(std::move(filled).error());
        co_return RefreshedCharts{collection, std::move(*filled)};
      });
}

support::Task<support::Result<NewCollectionCharts>> fill_new_collection_charts(
    std::string name, std::vector<data::ChartRef> refs) {
  return support::Task<support::Result<NewCollectionCharts>>(
      [name = std::move(name),
       refs = std::move(refs)]() mutable -> asio::awaitable<support::Result<NewCollectionCharts>> {
        auto filled = co_await fetch_chart_ref_infos(std::move(refs));
        if (!filled) co_return std::unexpected(std::move(filled).error());
        co_return NewCollectionCharts{std::move(name), std::move(*filled)};
      });
}

support::Task<support::Result<EditedCollectionCharts>> fill_collection_edit_charts(
    std::vector<data::ChartRef> refs, support::Uuid collection, bool add) {
  return support::Task<support::Result<EditedCollectionCharts>>(
      [refs = std::move(refs), collection,
       add]() mutable -> asio::awaitable<support::Result<EditedCollectionCharts>> {
        // Removing charts needs no details, so the references go back as they came, without a
        // request.
        if (!add) co_return EditedCollectionCharts{std::move(refs), collection, add};
        auto filled = co_await fetch_chart_ref_infos(std::move(refs));
        if (!filled) co_return std::unexpected(std::move(filled).error());
        co_return EditedCollectionCharts{std::move(*filled), collection, add};
      });
}

support::Task<support::Result<client::Collection>> fetch_collection(std::int32_t id) {
  return support::Task<support::Result<client::Collection>>(
      [id]() -> asio::awaitable<support::Result<client::Collection>> {
        auto answer =
            co_await client::send(client::request(http::Method::Get, fmt::format("/collection/{}", id)));
        if (!answer) co_return std::unexpected(std::move(answer).error());
        co_return client::read<client::Collection>(answer->body);
      });
}

}  // namespace tarvo::page::library
