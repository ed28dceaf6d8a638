// The factory of the page's elements and the background work it starts: image loads and
// collection fetches, with the limits a page from outside is held to.

#include <fmt/format.h>

#include <span>

#include "service/client/client.h"
#include "service/client/model/object.h"
#include "service/client/model/read.h"
#include "service/client/remote_file.h"
#include "service/client/service.h"
#include "app/uml/elements.h"
#include "app/uml/uml.h"
#include "log/log.h"
#include "support/url.h"
#include "ui/ui.h"

namespace tarvo::uml {

using support::Result;

namespace {

constexpr std::string_view kTarget = "tarvo::uml";

// A grid that shows no cards: it drops what it is given, draws the loading sign in the middle of
// its rectangle, and answers false to each touch.
class LoadingGrid final : public CollectionGrid {
 public:
  void set(std::vector<charts_view::ChartEntry> cards, float t) override {
    (void)cards;
    (void)t;
  }
  void set_row_height(float height) override { (void)height; }
  Result<void> update(float t) override {
    (void)t;
    return {};
  }
  void render(ui::Ui& ui, ui::Rect r, float t) override {
    ui.loading(r.x + r.w / 2, r.y + r.h / 2, t, ui::WHITE);
  }
  Result<bool> touch(const framework::Touch& touch, float t) override {
    (void)touch;
    (void)t;
    return false;
  }
  void render_top(ui::Ui& ui, float t) override {
    (void)ui;
    (void)t;
  }
  std::unique_ptr<play::scene::Scene> take_ready_scene() override { return nullptr; }
  void returned(bool, float) override {}
};

// Reads the picture once its bytes are in. What a picture costs is its decoded size (four
// bytes a pixel), which a few compressed bytes can make huge: the size its header declares
// is held to the limit of one picture and, with the page's other pictures, to the page's,
// before any pixel is decoded.
asio::awaitable<Result<framework::Image>> load_picture(ImageSource source, std::string url,
                                                       std::shared_ptr<std::atomic<std::size_t>> page_bytes) {
  // The source gets the limit as an argument, so that it can stop a download early. The parameters
  // are held by value because the coroutine may run after its caller has returned.
  auto fetch = source(std::move(url), kMaxImageBytes);
  auto bytes = co_await std::move(fetch);
  if (!bytes) {
    if (bytes.error().kind() == support::ErrorKind::TooLarge)
      co_return support::fail("image too large", support::ErrorKind::TooLarge);
    co_return std::unexpected(std::move(bytes).error());
  }
  const std::size_t n = (*bytes)->size();
  // Checked again here, because the source is a replaceable callable and the limit is merely
  // passed to it.
  if (n > kMaxImageBytes) co_return support::fail("image too large", support::ErrorKind::TooLarge);
  const auto admit = [&page_bytes](std::uint32_t width, std::uint32_t height) -> Result<void> {
    // Widening the first factor makes the whole product std::size_t: 4000 by 3000 pixels give
    // 48,000,000 bytes, and 65536 by 65536 would wrap to zero in 32 bits.
    const std::size_t decoded = std::size_t{width} * height * 4;
    if (decoded > kMaxImageBytes)
      return support::failf(support::ErrorKind::TooLarge,
                            "image too large: {}x{} pixels decode to {} bytes, more than {} MiB", width,
                            height, decoded, kMaxImageBytes >> 20);
    // Pictures of one page load side by side and share this counter. If another load changes it
    // first, the exchange fails, puts the new total in before, and the limit is tested again, so
    // two pictures cannot both take the last room. Comparing with the room left, rather than
    // adding first, avoids overflow as long as the total is within the limit.
    std::size_t before = page_bytes->load();
    do {
      if (decoded > kMaxPageImageBytes - before)
        return support::failf(
            support::ErrorKind::TooLarge,
            "page images too large: {}x{} pixels would take the page's pictures past {} MiB", width, height,
            kMaxPageImageBytes >> 20);
    } while (!page_bytes->compare_exchange_weak(before, before + decoded));
    return {};
  };
  // The span borrows from bytes, which lives in this coroutine's frame until decoding is done.
  const auto* data = reinterpret_cast<const std::uint8_t*>((*bytes)->data());
  co_return framework::Image::from_file_with_format(std::span(data, n), std::nullopt, admit);
}

// The test for an empty prefix matters: every string starts with the empty one, so an unset host
// would otherwise match any address.
bool under(std::string_view url, const std::string& prefix) {
  return !prefix.empty() && url.starts_with(prefix);
}

}  // namespace

// The parts go unused, as the loading sign needs neither icons nor columns.
std::unique_ptr<CollectionGrid> loading_grid(const GridParts& parts) {
  (void)parts;
  return std::make_unique<LoadingGrid>();
}

ImageSource service_image_source() {
  // The lambda captures nothing and takes the address by value, so the running coroutine does not
  // depend on the lambda staying alive.
  return [](std::string url, std::size_t cap) -> asio::awaitable<Result<ImageBytes>> {
    // Named, not a temporary: the compiler frees a temporary of a co_await twice.
    const client::RemoteFile file{std::move(url)};
    auto bytes = co_await file.fetch(cap);
    co_return bytes;
  };
}

// A collection with cid 42 is requested from "/collection/42". A failed request passes its error
// on, and otherwise the result of reading the body is returned.
CollectionSource service_collection_source() {
  return [](std::int32_t cid) -> asio::awaitable<Result<client::Collection>> {
    const std::string path = fmt::format("/collection/{}", cid);
    auto answer = co_await client::send(client::request(http::Method::Get, path));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    co_return client::read<client::Collection>(answer->body);
  };
}

// An address that cannot be parsed is refused. An https address with a host passes at once;
// anything else must begin with one of the configured addresses.
bool image_url_allowed(std::string_view url) {
  auto parsed = support::parse_url(url);
  if (!parsed) return false;
  if (parsed->scheme == "https" && parsed->host && !parsed->host->empty()) return true;
  // The service's own hosts may be plain http where a deployment (or a test) runs them so.
  const auto config = client::service_config();
  // The added "/" ends the host or path name, so a longer name that begins with the same letters
  // does not match.
  return under(url, config->api_base_url + "/") || under(url, config->image_host) ||
         under(url, config->file_host_a) || under(url, config->file_host_b);
}

PageElements::PageElements(icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
                           PageSources sources)
    : icons_(std::move(icons)), rank_icons_(std::move(rank_icons)), sources_(std::move(sources)) {}

// Text, rectangles and buttons load nothing, so they are built directly and count towards no
// limit.
std::unique_ptr<UmlElement> PageElements::text(std::string text, TextConfig config) {
  return std::make_unique<UmlText>(std::move(text), std::move(config));
}

std::unique_ptr<UmlElement> PageElements::rect(RectConfig config) {
  return std::make_unique<UmlRect>(std::move(config));
}

std::unique_ptr<UmlElement> PageElements::button(ButtonConfig config) {
  return std::make_unique<UmlButton>(std::move(config));
}

std::unique_ptr<UmlElement> PageElements::image(ImageConfig config) {
  // Counts before the address is checked, so a refused image uses up a place too. The warning is
  // logged once, by the first image over the limit.
  if (++images_ > kMaxPageImages) {
    if (images_ == kMaxPageImages + 1)
      QUIL_WARN(kTarget, "more than {} images on the page; the rest stay empty", kMaxPageImages);
    return std::make_unique<UmlImage>(std::move(config), std::nullopt);
  }
  if (!image_url_allowed(config.url)) {
    return std::make_unique<UmlImage>(
        std::move(config), std::nullopt,
        support::Error("unsupported image url", support::ErrorKind::Unsupported));
  }
  // The job holds copies of the source and address and a share of the byte counter, so it does not
  // need this factory to stay alive. It must be built before config is moved into the element
  // below.
  ImageJob job([source = sources_.image, url = config.url, bytes = image_bytes_] {
    return load_picture(source, url, bytes);
  });
  return std::make_unique<UmlImage>(std::move(config), std::move(job));
}

std::unique_ptr<UmlElement> PageElements::collection(CollectionConfig config) {
  if (++collections_ > kMaxPageCollections) {
    if (collections_ == kMaxPageCollections + 1)
      QUIL_WARN(kTarget, "more than {} collections on the page; the rest stay empty", kMaxPageCollections);
    // Over the limit the element gets neither a grid nor a job, so nothing is fetched for it.
    return std::make_unique<UmlCollection>(std::move(config), nullptr, std::nullopt);
  }
  // A grid of no columns would divide its width by zero.
  const auto cols = static_cast<std::uint32_t>(std::clamp(config.rn, 1, 16));
  // The column count is clamped while still signed: an rn of -3 gives 1 and one of 40 gives 16, so
  // a negative value cannot wrap to a huge unsigned one.
  auto grid = sources_.grid(GridParts{icons_, rank_icons_, cols, false});
  // cid is copied into the job here, ahead of the move of config on the next line.
  CollectionJob job([source = sources_.collection, cid = config.cid] { return source(cid); });
  return std::make_unique<UmlCollection>(std::move(config), std::move(grid), std::move(job));
}

// Stops at the first image or collection that is not settled. Other statements are passed over, so
// a page with neither kind counts as settled.
bool jobs_settled(const Uml& doc) {
  for (const auto& st : doc.statements()) {
    if (st.kind != UmlStatement::Kind::Element) continue;
    if (const auto* image = dynamic_cast<const UmlImage*>(st.element.get()); image && !image->settled())
      return false;
    if (const auto* col = dynamic_cast<const UmlCollection*>(st.element.get()); col && !col->settled())
      return false;
  }
  return true;
}

// The words are matched exactly, so "Exit" gives None. Unknown text is ignored without a log line,
// while an "open:" with a refused address leaves a warning.
PageAction page_action(std::string_view text) {
  if (text == "exit") return action::Exit{};
  if (text == "join") return action::Join{};
  constexpr std::string_view kOpen = "open:";
  if (!text.starts_with(kOpen)) return action::None{};
  const std::string_view url = text.substr(kOpen.size());
  // Page text comes from outside: only web links are opened, never files or other
  // programs' URL handlers.
  auto parsed = support::parse_url(url);
  if (parsed && (parsed->scheme == "http" || parsed->scheme == "https") && parsed->host &&
      !parsed->host->empty())
    return action::Open{std::string(url)};
  QUIL_WARN(kTarget, {tarvo_log::field("action", text)}, "refused page action");
  return action::None{};
}

}  // namespace tarvo::uml
