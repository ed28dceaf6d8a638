#pragma once
// A favourites collection as its file stores it, the forms in which older files and the
// service give its chart entries, and the bodies that describe it to the service.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "service/data/records.h"
#include "support/codec/codec.h"
#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::data {

// The picture on a collection's card: none chosen (the first chart's illustration), a
// picture on the service, or the illustration of a local chart given by its path.
struct CoverUrl {
  std::string url;
  bool operator==(const CoverUrl&) const = default;
  static support::Result<CoverUrl> from_text(std::string_view t) { return CoverUrl{std::string(t)}; }
  std::string to_text() const { return url; }
  static constexpr std::string_view text_expected = "a string";
};
struct CoverChart {
  std::string local_path;
  bool operator==(const CoverChart&) const = default;
  static support::Result<CoverChart> from_text(std::string_view t) { return CoverChart{std::string(t)}; }
  std::string to_text() const { return local_path; }
  static constexpr std::string_view text_expected = "a string";
};
struct CollectionCover : std::variant<std::monostate, CoverUrl, CoverChart> {
  using variant::variant;
  static constexpr auto tags = support::tag_names("CollectionCover", "Unset", "Online", "LocalChart");
};

// A chart described well enough to show it without having it: the description's keys at
// the top level, then the illustration's URL on the service.
struct ChartRefChartInfo {
  BriefChartInfo info;
  std::string illustration;

  bool operator==(const ChartRefChartInfo&) const = default;

  static constexpr auto fields() {
    using S = ChartRefChartInfo;
    return support::record("ChartRefChartInfo", support::rest("info", &S::info),
                           support::required("illustration", &S::illustration));
  }
};

// One chart of a collection: "download/{id}" for a chart of the service, else a local
// chart's path. Read through FuseChartRef, written as {"path", "info"}.
struct ChartRef {
  std::string path;
  std::optional<ChartRefChartInfo> info;
  bool operator==(const ChartRef&) const = default;
};

// The forms a chart entry is read from, tried in this order.
struct ChartRefObject {
  std::string path;
  std::optional<ChartRefChartInfo> info;
  static constexpr auto fields() {
    using S = ChartRefObject;
    return support::record("ChartRef", {.positional = false}, support::required("path", &S::path),
                           support::optional("info", &S::info));
  }
};
struct ChartRefOnline {
  std::int32_t id = 0;
  std::optional<ChartRefChartInfo> info;
  static constexpr auto fields() {
    using S = ChartRefOnline;
    return support::record("Online", {.tuple = true}, support::required("id", &S::id),
                           support::required("info", &S::info));
  }
};
struct FuseChartRef : std::variant<ChartRefObject, std::string, ChartRefOnline> {
  using variant::variant;
  static constexpr std::string_view untagged = "FuseChartRef";
  ChartRef into() &&;
};

struct LocalCollection {
  std::optional<std::int32_t> id;     // of the online copy; none when never uploaded
  std::optional<std::int32_t> owner;  // user id of the online copy's owner
  CollectionCover cover;
  std::string name;
  std::string description;
  std::optional<support::UtcTime> remote_updated;  // the online copy's, as last copied
  std::vector<ChartRef> charts;                    // in display order
  bool is_public = false;
  bool is_default = false;

  bool operator==(const LocalCollection&) const = default;

  static constexpr auto fields() {
    using S = LocalCollection;
    using support::optional;
    using support::required;
    return support::record(
        "LocalCollection", optional("id", &S::id), optional("owner", &S::owner), required("cover", &S::cover),
        required("name", &S::name), required("description", &S::description),
        optional("remote_updated", &S::remote_updated), required("charts", &S::charts),
        support::defaulted("public", &S::is_public), required("is_default", &S::is_default));
  }
};

// The ids of the charts that are the service's ("download/{id}"), in order.
std::vector<std::int32_t> online_chart_ids(const std::vector<ChartRef>& charts);

// Bodies sent to the service about a collection; `charts` from online_chart_ids.
struct CollectionLikeBody {
  bool like = false;
  static constexpr auto fields() {
    return support::record("Like", support::required("like", &CollectionLikeBody::like));
  }
};
struct CollectionCreateBody {
  std::string name;
  std::string description;
  std::vector<std::int32_t> charts;
  bool is_public = false;

  static constexpr auto fields() {
    using S = CollectionCreateBody;
    using support::required;
    return support::record("CollectionCreate", required("name", &S::name),
                           required("description", &S::description), required("charts", &S::charts),
                           required("public", &S::is_public));
  }
};
struct CollectionUpdateBody {
  std::string name;
  std::string description;
  std::vector<std::int32_t> charts;
  bool is_public = false;
  std::optional<support::UtcTime> updated;

  static constexpr auto fields() {
    using S = CollectionUpdateBody;
    using support::required;
    return support::record("CollectionUpdate", required("name", &S::name),
                           required("description", &S::description), required("charts", &S::charts),
                           required("public", &S::is_public), support::optional("updated", &S::updated));
  }
};

}  // namespace tarvo::data

template <>
struct support::codec::Codec<tarvo::data::ChartRef> {
  static bool read(Source& s, Cursor& c, tarvo::data::ChartRef& out) {
    tarvo::data::FuseChartRef fuse;
    if (!read_as<tarvo::data::FuseChartRef>(s, c, fuse)) return false;
    out = std::move(fuse).into();
    return true;
  }
  static void write(Sink& k, const tarvo::data::ChartRef& v) {
    Codec<tarvo::data::ChartRefObject>::write(k, tarvo::data::ChartRefObject{v.path, v.info});
  }
};
