// What the settings page checks, formats and writes outside its frame: the text fields'
// rules, the cache size and its removal, the log export's worker and the staff list.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <span>

#include <fmt/format.h>

#include "app/page/settings.h"
#include "service/version.h"
#include "engine/audio.h"
#include "engine/fs.h"
#include "engine/log_export.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/panic.h"
#include "support/record.h"
#include "support/url.h"
#include "support/utf8.h"
#include "support/yaml/read.h"

#include "l10n.h"

namespace tarvo::page::settings {

namespace {

// Accepts ASCII letters, digits and fifteen marks, the characters a URI allows unescaped in a user
// or host name. The explicit ranges do not depend on the locale. Percent signs, colons, at signs
// and brackets are left to the caller, which has to look at their position.
bool is_unreserved_or_sub_delim(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An empty text passes, so callers that need at least one digit check the length first, as
// `accept_discord_id` does.
bool digits_only(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The separator goes before every name but the first: two names a and b give "a, b", and an empty
// list gives an empty string.
std::string join(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out;
}

// The shape of the document's language section. Each key is required, so a document that lacks one
// language fails to read as a whole and does not produce an empty block.
struct LocalizationDoc {
  std::vector<std::string> en_us, fr_fr, de_de, id_id, ja_jp, ko_kr, pl_pl, pt_br, ru_ru, th_th, zh_tw, tr_tr,
      vi_vn;
  static constexpr auto fields() {
    using S = LocalizationDoc;
    using support::required;
    return support::record(
        "LocalizationListRaw", support::RecordOptions{.positional = false}, required("en-US", &S::en_us),
        required("fr-FR", &S::fr_fr), required("de-DE", &S::de_de), required("id-ID", &S::id_id),
        required("ja-JP", &S::ja_jp), required("ko-KR", &S::ko_kr), required("pl-PL", &S::pl_pl),
        required("pt-BR", &S::pt_br), required("ru-RU", &S::ru_ru), required("th-TH", &S::th_th),
        required("zh-TW", &S::zh_tw), required("tr-TR", &S::tr_tr), required("vi-VN", &S::vi_vn));
  }
};

// The shape of the staff document: seven lists of names and the nested language section, all
// required. `read_staff_list` turns it into the joined texts that the page shows.
struct StaffDoc {
  std::vector<std::string> development, operations, documentation, art, music, audio, community;
  LocalizationDoc localization;
  static constexpr auto fields() {
    using S = StaffDoc;
    using support::required;
    return support::record("StaffList", support::RecordOptions{.positional = false},
                           required("development", &S::development), required("operations", &S::operations),
                           required("documentation", &S::documentation), required("art", &S::art),
                           required("music", &S::music), required("audio", &S::audio),
                           required("community", &S::community), required("localization", &S::localization));
  }
};

// The local time of `now` as a calendar record.
std::tm local_tm(std::chrono::system_clock::time_point now) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

// ---- Text fields ---------------------------------------------------------------------

bool is_valid_mp_address(std::string_view text) {
  // An address that ends in an at sign has no host, so it is refused along with the empty text.
  if (text.empty() || text.back() == '@') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An escape needs two hex digits after the percent sign. "%4" has size 2, so `i + 2` reaches
    // the end and it fails; "%41" passes. Adding 2 here and 1 in the loop header lands on the
    // character after the escape.
    if (c == '%') {
      if (i + 2 >= text.size()) return false;
      if (!is_hex(text[i + 1]) || !is_hex(text[i + 2])) return false;
      i += 2;
      continue;
    }
    // Slashes, question marks, hashes and spaces are refused here, so only a user, host and port
    // can be given, never a path or query.
    if (!is_unreserved_or_sub_delim(c) && c != ':' && c != '@' && c != '[' && c != ']') return false;
  }
  // The last at sign separates the user from the host, so earlier ones count as part of the user.
  // Brackets are allowed only around a host and are refused in the user part.
  const auto at = text.rfind('@');
  const std::string_view user = at == std::string_view::npos ? std::string_view() : text.substr(0, at);
  if (user.find_first_of("[]") != std::string_view::npos) return false;
  std::string_view host = at == std::string_view::npos ? text : text.substr(at + 1);
  // A bracketed host may contain colons. In "[::1]:80" the inside is "::1" and the rest is ":80",
  // which must start with a colon and hold no further colon or bracket. "[::1]80" fails, as its
  // rest starts with a digit.
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view inside = host.substr(1, close - 1);
    if (inside.empty() || inside.find_first_of("[@") != std::string_view::npos) return false;
    const std::string_view rest = host.substr(close + 1);
    if (rest.empty()) return true;
    return rest.front() == ':' && rest.find_first_of(":[]", 1) == std::string_view::npos;
  }
  if (host.find_first_of("[]") != std::string_view::npos) return false;
  // Without brackets one colon at most can be told apart as the port's separator, so "host:80"
  // passes and a bare "::1" does not.
  return std::count(host.begin(), host.end(), ':') <= 1;
}

// Three outcomes: an empty string for blank input, which means no id; `nullopt` for input that is
// refused; otherwise the trimmed digits. Callers must not treat the empty string as a failure. The
// length has to be from 17 to 20 after trimming.
std::optional<std::string> accept_discord_id(std::string_view text) {
  const std::string_view id = support::trim_white_space(text);
  if (id.empty()) return std::string();
  if (id.size() < 17 || id.size() > 20 || !digits_only(id)) return std::nullopt;
  return std::string(id);
}

// Parsing only decides whether the text is accepted; what is returned is the caller's own text
// without its trailing slashes, not an address rebuilt from the parsed parts. A parse error is
// passed on as it is, and a wrong scheme or an absent host gives `InvalidInput`.
support::Result<std::string> accept_gateway(std::string_view text) {
  auto url = support::parse_url(text);
  if (!url) return std::unexpected(std::move(url).error());
  if (url->scheme != "https" || !url->host || url->host->empty())
    return support::fail("the gateway must be an https address with a host",
                         support::ErrorKind::InvalidInput);
  std::string_view kept = text;
  while (!kept.empty() && kept.back() == '/') kept.remove_suffix(1);
  return std::string(kept);
}

// ---- Shown values --------------------------------------------------------------------

std::string format_cache_size(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} B", bytes);
  static constexpr std::string_view units = "KMGTPE";
  std::size_t unit = 0;
  long double base = 1024;
  // Moves up a unit while the value would reach 1024 in the current one. 1536 stays at the first
  // unit and gives "1.5 KiB"; 1048576 moves up once and gives "1.0 MiB". The bound on `unit` stops
  // at the last letter, where the largest 64-bit value reads "16.0 EiB".
  while (unit + 1 < units.size() && bytes / 1024 >= base) {
    base *= 1024;
    ++unit;
  }
  return fmt::format("{:.1f} {}iB", static_cast<double>(static_cast<long double>(bytes) / base), units[unit]);
}

// Rate and buffer come from the device settings derived from `config`, with the default text where
// one is unset. A rate of 48000, a buffer of 256 and a latency of 0.0123 seconds give "48000 Hz ·
// 256 · 12.3 ms"; an absent latency is shown as 0.0.
std::string stream_line(const engine::config::Config& config, std::optional<float> latency_seconds) {
  const audio::DeviceSettings device = engine::device_settings(config);
  const std::string fallback = tr("preferred-sample-rate-default");
  const std::string rate = device.sample_rate ? std::to_string(*device.sample_rate) : fallback;
  const std::string buffer = device.buffer_size ? std::to_string(*device.buffer_size) : fallback;
  return fmt::format("{} Hz · {} · {:.1f} ms", rate, buffer, latency_seconds.value_or(0) * 1000);
}

// ---- The cache -----------------------------------------------------------------------

support::Result<std::uint64_t> folder_size(const std::filesystem::path& folder) {
  std::error_code ec;
  std::uint64_t total = 0;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::unexpected(::platform::os_error("cannot list " + folder.string(), ec.value()));
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return std::unexpected(::platform::os_error("cannot list " + folder.string(), ec.value()));
    // The status is that of the entry itself, so a link to a folder is not entered. Links
    // therefore cannot lead out of the tree or send the recursion round in a circle.
    const auto status = it->symlink_status(ec);
    if (ec) return std::unexpected(::platform::os_error("cannot read " + it->path().string(), ec.value()));
    if (std::filesystem::is_directory(status)) {
      auto inner = folder_size(it->path());
      if (!inner) return inner;
      total += *inner;
      continue;
    }
    struct stat st{};
    // `lstat` gives a link's own size, in keeping with the status above. Folders add only what
    // they contain. One unreadable entry fails the whole count, so a partial sum is never
    // returned.
    if (::lstat(it->path().c_str(), &st) != 0)
      return std::unexpected(::platform::os_error("cannot read " + it->path().string(), errno));
    total += static_cast<std::uint64_t>(st.st_size);
  }
  // A failed `increment` turns the iterator into the end one, which finishes the loop before the
  // check inside it can run. Without this test a broken listing would return a total that is too
  // small.
  if (ec) return std::unexpected(::platform::os_error("cannot list " + folder.string(), ec.value()));
  return total;
}

support::Result<void> clear_cache(const DataRoot& root) {
  auto cache = root.cache_dir();
  if (!cache) return std::unexpected(std::move(cache).error());
  const std::filesystem::path folder(*cache);
  // The parent is opened so that the cache folder can be removed by its name within it.
  auto parent = engine::fs::Dir::open(folder.parent_path());
  if (!parent) return std::unexpected(std::move(parent).error());
  TRY(parent->remove_dir_all(folder.filename().string()));
  // The disk cache of downloads lives in the cache folder unless that could not be made
  // when it was first asked for; then it went to the working folder.
  if (root.http_cache_dir() == "./http-cache") {
    std::error_code ec;
    // The status call takes `ec`, so a failure does not throw and simply counts as nothing there.
    // Having no such folder is a normal case and skips the removal.
    if (std::filesystem::exists(std::filesystem::symlink_status("./http-cache", ec))) {
      auto here = engine::fs::Dir::open(".");
      if (!here) return std::unexpected(std::move(here).error());
      TRY(here->remove_dir_all("http-cache"));
    }
  }
  return {};
}

// ---- Log export ----------------------------------------------------------------------

std::string log_export_file_name(std::chrono::system_clock::time_point now) {
  const std::tm tm = local_tm(now);
  // The stamp takes 15 characters and its terminator, well within the buffer. It has no colons, so
  // it can be used in a file name.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  return fmt::format("tarvo-logs-{}.zip", stamp);
}

std::string log_export_report(std::chrono::system_clock::time_point now) {
  const std::tm tm = local_tm(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  const long offset = tm.tm_gmtoff;
  // The offset is in seconds east of UTC. The sign is taken off before dividing, because `%` keeps
  // it and would make the minutes negative. An offset of -12600 gives 210 minutes, printed as
  // "-03:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  return fmt::format("DAVERA {} (unknown)\nos=linux arch={}\ntime={}{}{:02}:{:02}\nexport=manual\n",
                     CLIENT_VERSION, BUILD_ARCH, stamp, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

support::Result<void> write_log_export(library::ExportTarget target,
                                       std::shared_ptr<tarvo_log::LogWriter> writer, std::string report,
                                       std::vector<std::string> redact) {
  if (!writer) return support::fail("log manager is unavailable");
  // export_logs closes the descriptor it is given; the target keeps its own to commit.
  const int fd = ::fcntl(target.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(::platform::os_error("cannot open the export", errno));
  // A failed export returns here, so `commit` is reached only once the whole archive has been
  // written.
  TRY(engine::export_logs(*writer, fd, report, tarvo_log::local_today(), redact));
  return target.commit();
}

// ---- Staff list ----------------------------------------------------------------------

std::string localization_text(const LocalizationListRaw& l) {
  // The headings stay English in every language.
  const std::pair<const char*, const std::string*> languages[] = {
      {"English (en-US)", &l.en_us},
      {"French (fr-FR)", &l.fr_fr},
      {"German (de-DE)", &l.de_de},
      {"Indonesian (id-ID)", &l.id_id},
      {"Japanese (ja-JP)", &l.ja_jp},
      {"Korean (ko-KR)", &l.ko_kr},
      {"Polish (pl-PL)", &l.pl_pl},
      {"Portuguese (pt-BR)", &l.pt_br},
      {"Russian (ru-RU)", &l.ru_ru},
      {"Thai (th-TH)", &l.th_th},
      {"Traditional Chinese (zh-TW)", &l.zh_tw},
      {"Turkish (tr-TR)", &l.tr_tr},
      {"Vietnamese (vi-VN)", &l.vi_vn},
  };
  // Blocks are separated by a blank line, with none after the last. A language without names still
  // gets its heading.
  std::string out;
  for (std::size_t i = 0; i < std::size(languages); ++i) {
    if (i) out += "\n\n";
    out += languages[i].first;
    out += '\n';
    out += *languages[i].second;
  }
  return out;
}

support::Result<StaffList> read_staff_list(std::string_view yaml) {
  auto doc = support::yaml::read<StaffDoc>(yaml);
  if (!doc) return std::unexpected(std::move(doc).error());
  StaffList out;
  out.development = join(doc->development);
  out.operations = join(doc->operations);
  out.documentation = join(doc->documentation);
  out.art = join(doc->art);
  out.music = join(doc->music);
  out.audio = join(doc->audio);
  out.community = join(doc->community);
  const LocalizationDoc& d = doc->localization;
  // Filled by position, so this order must match the fields of `LocalizationListRaw`. All of them
  // are strings, so a swap would compile and put names under the wrong heading.
  const LocalizationListRaw l{join(d.en_us), join(d.fr_fr), join(d.de_de), join(d.id_id), join(d.ja_jp),
                              join(d.ko_kr), join(d.pl_pl), join(d.pt_br), join(d.ru_ru), join(d.th_th),
                              join(d.zh_tw), join(d.tr_tr), join(d.vi_vn)};
  out.localization = localization_text(l);
  return out;
}

std::span<const std::uint8_t> staff_document_bytes();

// A view over the embedded bytes, without a copy. The length is passed along, so no terminating
// zero is needed.
std::string_view embedded_staff_document() {
  const auto bytes = staff_document_bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

namespace {
std::once_flag g_staff_once;
// Set only after `g_staff` is filled, so reading true means the list is ready. It is atomic
// because it is read outside the `call_once`.
std::atomic<bool> g_staff_loaded{false};
std::optional<StaffList> g_staff;
}  // namespace

// The first call parses the document and concurrent callers wait for it; later ones get the same
// object, which is not changed again, so the reference stays valid. The document is built in and
// no user action could repair it, hence the panic.
const StaffList& staff_list() {
  std::call_once(g_staff_once, [] {
    auto read = read_staff_list(embedded_staff_document());
    if (!read)
      support::panic(fmt::format("the built-in staff list does not read: {}", read.error().one_line()));
    g_staff = std::move(*read);
    g_staff_loaded.store(true);
  });
  return *g_staff;
}

// Asks without starting the load, unlike `staff_list`.
bool staff_list_loaded() { return g_staff_loaded.load(); }

// The names given to `set` have to match the placeholders in the translated text. `render_about`
// takes the first line of the result as its heading.
std::string about_content(const StaffList& staff) {
  l10n::L10nArgs args;
  args.set("version", fmt::format("{} (unknown)", CLIENT_VERSION))
      .set("bilibili", TARVO_CONTACT_BILIBILI)
      .set("qq", TARVO_CONTACT_QQ)
      .set("discord", TARVO_CONTACT_DISCORD)
      .set("staff_url", TARVO_STAFF_URL)
      .set("development", staff.development)
      .set("operations", staff.operations)
      .set("documentation", staff.documentation)
      .set("art", staff.art)
      .set("music", staff.music)
      .set("audio", staff.audio)
      .set("community", staff.community)
      .set("localization", staff.localization);
  return tr("about-content", args);
}

}  // namespace tarvo::page::settings
