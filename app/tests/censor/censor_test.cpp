/*
 * Checks the banned-word automaton, its cache file and the text check built on them. Small
 * builders make valid automata, zstd data and deliberately broken inputs, which go through
 * load_cache or Automaton::deserialize to see each one refused. Search results are compared with a
 * brute-force search over random words, and with the same automaton after saving and loading. The
 * saving tests limit the process's file size to force a failed write and check that the old file
 * survives. The preferred locale is global, so tests that compare messages set it first.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zstd.h>

#include "app/censor.h"
#include "log/log.h"
#include "l10n/global.h"
#include "l10n/langid.h"
#include "support/testing.h"
#include "support/testing/temp_dir.h"
#include "support/utf8.h"

namespace stdfs = std::filesystem;
using namespace tarvo::censor;

namespace {

// The en-US wording, so it is valid only after the locale has been set to English.
const std::string kBanned = "Your input contains banned words. Please check and submit again.";

class CensorTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = temp_.path(); }

  // The stream is a temporary that is destroyed at the end of its statement, so the bytes are in
  // the file before the path is returned.
  stdfs::path write(const std::string& name, const std::string& bytes) const {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string read(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  support::testing::TempDir temp_;
  stdfs::path dir_;
};

// A failed build is recorded and value() is still called on it, so this is meant for word lists
// known to be good. Tests that expect trouble call Automaton::build themselves.
Automaton build(std::vector<std::string> words, MatchKind kind = MatchKind::LeftmostLongest) {
  auto a = Automaton::build(words, kind);
  EXPECT_TRUE(a) << a.error().one_line();
  return std::move(a).value();
}

// Allocates the worst-case size and then shrinks to what was written. Compressing in one call also
// records the content size in the frame, which the round-trip test reads back.
std::string zstd(std::string_view raw) {
  std::string out(ZSTD_compressBound(raw.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3));
  return out;
}

// Four letters and one version byte. The version is the value 1 and not the digit '1', so the
// compressed data begins at offset 5.
std::string header(std::string magic = "CSAC", char version = 1) { return magic + version; }

// A frame that claims `size` bytes of content and holds one empty raw block.
std::string frame_claiming(std::uint64_t size) {
  std::string f = "\x28\xB5\x2F\xFD";
  f += char(0xE0);  // eight-byte content size, single segment
  // Writes the size with its lowest byte first: 0x0102 becomes 02, 01 and six zero bytes.
  for (int i = 0; i < 8; ++i) f += char((size >> (8 * i)) & 0xFF);
  // The length is given because the bytes include zeros, at which a plain C string would end.
  f += std::string("\x01\x00\x00", 3);
  return f;
}

// A frame without a content size that unpacks to `size` zero bytes.
std::string zeros_without_size(std::size_t size) {
  ZSTD_CCtx* ctx = ZSTD_createCCtx();
  // Without the size in the header a loader cannot refuse the frame up front; it has to notice the
  // limit while unpacking.
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_contentSizeFlag, 0);
  const std::string chunk(1 << 20, '\0');
  std::string out;
  std::string buffer(ZSTD_CStreamOutSize(), '\0');
  for (std::size_t left = size; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    left -= n;
    ZSTD_inBuffer in{chunk.data(), n, 0};
    // The frame is closed with the last chunk and no earlier. A size of 0 would skip the loop
    // altogether and return no frame.
    const auto mode = left == 0 ? ZSTD_e_end : ZSTD_e_continue;
    for (;;) {
      ZSTD_outBuffer o{buffer.data(), buffer.size(), 0};
      const std::size_t r = ZSTD_compressStream2(ctx, &o, &in, mode);
      out.append(buffer.data(), o.pos);
      // The two modes finish differently: while continuing, a chunk is done once its input is used
      // up, but at the end the call must be repeated until it returns 0, meaning that everything
      // has been flushed.
      if (mode == ZSTD_e_end ? r == 0 : in.pos == in.size) break;
    }
  }
  ZSTD_freeCCtx(ctx);
  return out;
}

TEST_F(CensorTest, LoadRefusesBadFiles) {
  const std::string valid = build({"bad", "worse"}).serialize();
  // The bytes come from a function so that each input is built when its row runs, and the large
  // ones do not all exist at once.
  struct Row {
    const char* name;
    std::function<std::string()> bytes;
    std::vector<std::string> chain;  // outermost first; a prefix of the error's chain
  };
  // Where the damage is made decides which step refuses it. Cutting 3 bytes off the compressed
  // data breaks unpacking, while cutting 1 byte off the automaton before compressing unpacks well
  // and fails when the automaton is read. Both limit rows go one byte past kMaxDecompressed, one
  // by its claim and one by its real output.
  const std::vector<Row> rows = {
      {"empty", [] { return std::string(); }, {"cache file is truncated"}},
      {"header only", [] { return header(); }, {"cache file is truncated"}},
      {"magic off by one letter", [&] { return header("CSAD") + zstd(valid); }, {"cache magic mismatch"}},
      {"version 2",
       [&] { return header("CSAC", 2) + zstd(valid); },
       {"cache version mismatch (found 2, expected 1)"}},
      {"byte after the automaton",
       [&] { return header() + zstd(valid + "x"); },
       {"cache has trailing bytes after automaton"}},
      {"not a zstd stream", [] { return header() + "not zstd at all"; }, {"failed to zstd-decompress cache"}},
      {"zstd stream cut short",
       [&] {
         auto z = zstd(valid);
         return header() + z.substr(0, z.size() - 3);
       },
       {"failed to zstd-decompress cache"}},
      {"frame claims more than the cap",
       [] { return header() + frame_claiming(kMaxDecompressed + 1); },
       {"failed to zstd-decompress cache", "decompressed size above limit"}},
      {"stream outgrows the cap",
       [] { return header() + zeros_without_size(kMaxDecompressed + 1); },
       {"failed to zstd-decompress cache", "decompressed size above limit"}},
      {"content is no automaton",
       [] { return header() + zstd("\x01garbage"); },
       {"cache holds an invalid automaton"}},
      {"automaton cut short",
       [&] { return header() + zstd(valid.substr(0, valid.size() - 1)); },
       {"cache holds an invalid automaton"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto path = write("censor.bin", row.bytes());
    const auto loaded = load_cache(path);
    ASSERT_FALSE(loaded);
    const auto chain = loaded.error().chain();
    // Must stop the test here, since the loop below indexes the chain by the row's length.
    ASSERT_GE(chain.size(), row.chain.size()) << loaded.error().one_line();
    for (std::size_t i = 0; i < row.chain.size(); ++i) EXPECT_EQ(chain[i], row.chain[i]);
  }
}

TEST_F(CensorTest, LoadRefusesFilesItCannotOrMustNotRead) {
  const auto missing = dir_ / "none.bin";
  auto loaded = load_cache(missing);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), "failed to read cache file " + missing.string());
  // Two levels: the message about the cache file and the cause beneath it.
  EXPECT_EQ(loaded.error().depth(), 2u);

  // Far larger than any word list could need: refused before it is decompressed.
  const auto large = dir_ / "large.bin";
  {
    std::ofstream(large, std::ios::binary) << header() << zstd(build({"bad"}).serialize());
  }
  // Growing the file fills it with zeros, so it keeps a good header and frame but is one byte over
  // the limit.
  stdfs::resize_file(large, kMaxCacheFile + 1);
  loaded = load_cache(large);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), "cache file is too large");

  // Exactly at the limit it is read, and then judged by its content.
  stdfs::resize_file(large, kMaxCacheFile);
  loaded = load_cache(large);
  ASSERT_FALSE(loaded);
  // The zeros after the frame are what fails now. Getting this message and not the one about size
  // shows that a file of exactly kMaxCacheFile bytes is let through to unpacking.
  EXPECT_EQ(loaded.error().message(), "failed to zstd-decompress cache");
}

TEST_F(CensorTest, CheckFoldsAsciiCapitalsOnlyAndMatchesSubstrings) {
  const auto path = dir_ / "censor.bin";
  // The automaton is saved and loaded again, so the rows below test the form that comes from the
  // cache.
  ASSERT_TRUE(save_cache(path, build({"bad", "äbc", "禁止", "worse"})));
  const auto automaton = load_cache(path);
  ASSERT_TRUE(automaton) << automaton.error().one_line();
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  struct Row {
    std::string text;
    bool refused;
  };
  // Folding covers A to Z alone. "äBC" becomes "äbc" and is refused, while "ÄBC" keeps its capital
  // Ä and passes. A word inside a longer one counts, as in "notbadatall", but a mere beginning
  // such as "wors" does not.
  const std::vector<Row> rows = {
      {"BAD", true},   {"a Bad day", true}, {"notbadatall", true},
      {"ÄBC", false},  {"äBC", true},       {"这是禁止的", true},
      {"ba d", false}, {"", false},         {"good and fine", false},
      {"wors", false}, {"WORSE!", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto checked = check(row.text, *automaton);
    EXPECT_EQ(!checked, row.refused);
    if (!checked) {
      EXPECT_EQ(checked.error().message(), kBanned);
      EXPECT_EQ(checked.error().depth(), 1u);
    }
  }

  // The text follows the player's language.
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("de-DE"));
  const auto german = check("BAD", *automaton);
  // Set back before the assertions, so that a failure cannot leave German on for later tests. The
  // message below is still German, because its text was fixed when check ran.
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  ASSERT_FALSE(german);
  EXPECT_EQ(german.error().message(),
            "Deine Eingabe enthält verbotene Wörter. Bitte überprüfe sie und sende sie erneut.");
}

TEST(CensorCheck, NeedsALeftmostAutomaton) {
  const auto standard = Automaton::build(std::vector<std::string>{"bad"}, MatchKind::Standard);
  ASSERT_TRUE(standard);
  // Lives until the end of the test, so it covers the panic that the next statement provokes.
  const support::testing::QuietPanics quiet;
  EXPECT_EQ(support::testing::panic_message([&] { (void)check("bad", *standard); }),
            "censor::check needs a leftmost automaton");
}

// The expected answers by brute force: leftmost-longest, or the match that ends first.
std::optional<Match> oracle(const std::vector<std::u32string>& words, std::u32string_view text,
                            MatchKind kind) {
  std::optional<Match> best;
  for (const auto& w : words) {
    // The random lists can contain empty words. They are left out of the expected answer, so the
    // automaton must not let them match either.
    if (w.empty()) continue;
    // Continues one position after the last hit and not after its end, so overlapping occurrences
    // are seen as well.
    for (std::size_t at = text.find(w); at != std::u32string_view::npos; at = text.find(w, at + 1)) {
      const Match m{at, at + w.size()};
      // For the words "ab", "abc" and "b" in "abc", leftmost-longest picks {0,3}. The other kind
      // wants the earliest end: "ab" and "b" both end at 2, and the earlier start decides for
      // {0,2}.
      const bool better =
          !best || (kind == MatchKind::LeftmostLongest
                        ? m.start < best->start || (m.start == best->start && m.end > best->end)
                        : m.end < best->end || (m.end == best->end && m.start < best->start));
      if (better) best = m;
    }
  }
  return best;
}

TEST(CensorAutomaton, AnswersAsBruteForceDoes) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(7);
  // A small alphabet with a character beyond the BMP, so words overlap often.
  const std::u32string letters = U"abcé\U0001F600";
  const auto random_text = [&](std::size_t max) {
    // The length itself is drawn from 0 to max, so empty words and empty texts do occur.
    std::u32string s(std::uniform_int_distribution<std::size_t>(0, max)(rng), U'a');
    for (auto& c : s) c = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(rng)];
    return s;
  };
  // 300 rounds with 2 kinds and 20 texts each make 12000 comparisons.
  for (int round = 0; round < 300; ++round) {
    std::vector<std::u32string> words;
    std::vector<std::string> utf8;
    for (int i = std::uniform_int_distribution<int>(1, 8)(rng); i > 0; --i) {
      words.push_back(random_text(5));
      std::string w;
      // Words are given to the builder as UTF-8, but searching works on code points, so each word
      // is kept in both forms.
      for (char32_t c : words.back()) support::append_utf8(w, c);
      utf8.push_back(w);
    }
    for (auto kind : {MatchKind::LeftmostLongest, MatchKind::Standard}) {
      const auto a = Automaton::build(utf8, kind);
      ASSERT_TRUE(a);
      for (int t = 0; t < 20; ++t) {
        const auto text = random_text(12);
        const auto want = oracle(words, text, kind);
        ASSERT_EQ(a->find(text), want) << "round " << round << " kind " << int(kind);
        ASSERT_EQ(a->is_match(text), want.has_value());
      }
    }
  }
}

TEST_F(CensorTest, SaveThenLoadKeepsStatesAndAnswers) {
  std::vector<std::string> words = {"bad", "badder", "adder", "ümlaut", "禁止", "止め", "x\U0001F600y", "a"};
  // Adds 500 number words from w0 up to w3951581, which give the tables many states with shared
  // beginnings.
  for (int i = 0; i < 500; ++i) words.push_back("w" + std::to_string(i * 7919));
  const auto built = build(words);
  // The folder "sub" does not exist yet, so saving has to create it.
  const auto path = dir_ / "sub" / "censor.bin";

  // Must be in place before load_cache runs, or the debug line checked below would be missed.
  tarvo_log::LogCapture capture;
  ASSERT_TRUE(save_cache(path, built));
  const auto loaded = load_cache(path);
  ASSERT_TRUE(loaded) << loaded.error().one_line();
  EXPECT_EQ(*loaded, built);
  EXPECT_EQ(loaded->state_count(), built.state_count());
  EXPECT_TRUE(
      capture.contains(tarvo_log::Level::Debug,
                       fmt::format("loaded censor automaton from cache ({} states)", built.state_count())));
  // Covers the empty text, no match at all, "w791" and "b" as unfinished beginnings of words, and
  // "禁止め", where two words overlap.
  for (const char32_t* text :
       {U"", U"zzz", U"a bad adder", U"w7919", U"w791", U"禁止め", U"x\U0001F600y!", U"b"}) {
    EXPECT_EQ(loaded->find(text), built.find(text));
    EXPECT_EQ(loaded->is_match(text), built.is_match(text));
  }
  // The "a" at position 0 wins over the longer "badder" further right, since the earliest start
  // comes first.
  EXPECT_EQ(loaded->find(U"a badder"), (Match{0, 1}));
  // "bad" and "badder" both start at 1, so the longer one wins and ends at 1 + 6 = 7; "adder" and
  // "a" start later.
  EXPECT_EQ(loaded->find(U"xbadderx"), (Match{1, 7}));

  // The file is what was described: magic, version, then one zstd frame.
  const std::string bytes = read(path);
  EXPECT_EQ(bytes.substr(0, 5), header());
  EXPECT_EQ(ZSTD_getFrameContentSize(bytes.data() + 5, bytes.size() - 5), built.serialize().size());
}

// Each row breaks one table of a good serialisation; the loader must refuse it (a search
// over it would read outside the tables or loop for ever).
TEST(CensorAutomaton, DeserializeChecksEveryIndex) {
  // The offsets below depend on the stored layout: match kind at byte 4, alphabet length at 5,
  // slot count at 9 and the alphabet from 13 on. A change to serialize has to be followed here.
  const auto good = build({"ab", "b", "ca"}).serialize();
  ASSERT_TRUE(Automaton::deserialize(good));
  const auto u32_at = [&](const std::string& s, std::size_t at) {
    // Each byte is made unsigned first; where char is signed, a byte above 0x7F would otherwise
    // spread its sign over the higher bits.
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
  };
  const std::uint32_t alphabet = u32_at(good, 5);
  const std::uint32_t n = u32_at(good, 9);
  // After the alphabet come tables of n four-byte numbers each. With an alphabet of 3 they start
  // at 13 + 12 = 25, and entry t of table 1 lies at 25 + 4 * (n + t).
  const std::size_t tables = 13 + 4 * alphabet;
  const auto at = [&](int table, std::uint32_t slot) { return tables + 4 * (std::size_t(table) * n + slot); };
  // Works on its own copy of the string, so each row starts again from the undamaged bytes.
  const auto set = [](std::string s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
    return s;
  };
  // The first state below the root and a state two deep.
  std::uint32_t first = 0, deep = 0;
  // Slot 0 is the dead state and slot 1 the root, so the search begins at 2. Table 1 holds the
  // parents, with 0xFFFFFFFF marking a free slot; 0 can stand for "not found yet" because no
  // ordinary state has that number.
  for (std::uint32_t t = 2; t < n; ++t) {
    const std::uint32_t parent = u32_at(good, at(1, t));
    if (parent == 1 && first == 0) first = t;
    if (parent != 1 && parent != 0xFFFFFFFFu && deep == 0) deep = t;
  }
  ASSERT_NE(first, 0u);
  ASSERT_NE(deep, 0u);
  std::uint32_t free_slot = 0;
  for (std::uint32_t t = 2; t < n && free_slot == 0; ++t)
    if (u32_at(good, at(1, t)) == 0xFFFFFFFFu) free_slot = t;

  struct Row {
    const char* name;
    std::string bytes;
  };
  // Table 0 is the one linked to children, 2 holds the failure links and 3 the match lengths. A
  // failure link must lead to a shallower state, so one to itself or to a deeper state is refused.
  // The state in first has depth 1, so a match length of 2 is too long for it.
  std::vector<Row> rows = {
      {"version 2", set(good, 0, 2)},
      {"unknown match kind",
       [&] {
         auto s = good;
         s[4] = 9;
         return s;
       }()},
      {"slot count beyond the bytes", set(good, 9, n + 1)},
      {"slot count 0", set(good, 9, 0)},
      {"alphabet beyond the bytes", set(good, 5, 0x40000000)},
      {"alphabet out of order", set(good, 13, 0x7A)},
      {"alphabet holds a surrogate", set(good, 13, 0xD800)},
      {"parent out of range", set(good, at(1, deep), n + 5)},
      {"parent is the dead state", set(good, at(1, deep), 0)},
      {"parent is its own child", set(good, at(1, deep), deep)},
      {"child off its parent's characters", set(good, at(0, 1), 0x7FFFFFFF)},
      {"failure out of range", set(good, at(2, deep), n)},
      {"failure to a deeper state", set(good, at(2, first), deep)},
      {"failure to itself", set(good, at(2, deep), deep)},
      {"root fails elsewhere", set(good, at(2, 1), 0)},
      {"match longer than the state's depth", set(good, at(3, first), 2)},
      {"truncated header", good.substr(0, 12)},
  };
  // Only possible when the table has a hole; with every slot in use the row is left out.
  if (free_slot != 0) rows.push_back({"free slot holding data", set(good, at(2, free_slot), 1)});
  const auto standard = build({"ab", "b"}, MatchKind::Standard).serialize();
  // A standard automaton has no dead state to fail to.
  {
    const std::uint32_t sn = u32_at(standard, 9);
    const std::size_t st = 13 + 4 * std::size_t(u32_at(standard, 5));
    // Takes the first state directly below the root, points its failure link at slot 0 and stops
    // after that one row.
    for (std::uint32_t t = 2; t < sn; ++t)
      if (u32_at(standard, st + 4 * (std::size_t(1) * sn + t)) == 1) {
        rows.push_back(
            {"standard automaton failing to the dead state", set(standard, st + 4 * (2 * sn + t), 0)});
        break;
      }
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto read = Automaton::deserialize(row.bytes);
    EXPECT_FALSE(read);
  }
}

// Limits how large a file this process can write while the object lives, and puts limit and signal
// handling back afterwards. Both belong to the whole process, so its scope should cover little
// more than the write under test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, which is what the test needs to see.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    // Lowers the soft limit alone; the hard limit is untouched, so the destructor may raise the
    // soft one again without privileges.
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    // The limit goes back up before the signal handler is restored, so there is no moment with a
    // low limit and the deadly default action together.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int);
};

TEST_F(CensorTest, SaveReplacesTheFileWholeOrNotAtAll) {
  const auto path = dir_ / "censor.bin";
  const std::string old_bytes(300, 'o');
  write("censor.bin", old_bytes);
  // A second name for the old file: writing in place would change it too.
  stdfs::create_hard_link(path, dir_ / "kept");

  std::vector<std::string> words;
  // The product wraps at 32 bits, which is well defined for unsigned numbers, and the odd factor
  // keeps all 2000 words distinct: 0 gives "0" and 1 gives "9e3779b1".
  for (int i = 0; i < 2000; ++i) words.push_back(fmt::format("{:x}", std::uint32_t(i) * 2654435761u));
  const auto automaton = build(words);
  {
    // Applies inside this block alone; the successful save further down needs the old limit back.
    const FileSizeLimit limit(200);  // the new file cannot be written whole
    const auto saved = save_cache(path, automaton);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), "failed to write cache file " + path.string());
  }
  EXPECT_EQ(read(path), old_bytes);
  // Two entries are expected, censor.bin and kept. A third would be a leftover of the failed
  // write.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir_), stdfs::directory_iterator()), 2)
      << "temp file left";

  ASSERT_TRUE(save_cache(path, automaton));
  // The second name still shows the old bytes after a successful save, so the new content went
  // into another file that then took over the name.
  EXPECT_EQ(read(dir_ / "kept"), old_bytes);
  const auto reloaded = load_cache(path);
  ASSERT_TRUE(reloaded) << reloaded.error().one_line();
  EXPECT_EQ(*reloaded, automaton);
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir_), stdfs::directory_iterator()), 2)
      << "temp file left";
}

TEST_F(CensorTest, SaveReportsAFolderItCannotMake) {
  write("file", "x");
  // The parent is an ordinary file, so no folder can be made there, and the error has to name that
  // parent and not the cache file.
  const auto path = dir_ / "file" / "censor.bin";
  const auto saved = save_cache(path, build({"bad"}));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "failed to create cache dir " + (dir_ / "file").string());
}

TEST_F(CensorTest, CachePathLiesInTheCacheFolder) {
  tarvo::DataRoot root;
  root.set(dir_.string());
  const auto path = cache_path(root);
  ASSERT_TRUE(path) << path.error().one_line();
  EXPECT_EQ(*path, dir_.string() + "/cache/censor.bin");
  // Asking for the path also creates the folder, which did not exist before.
  EXPECT_TRUE(stdfs::is_directory(dir_ / "cache"));
}

}  // namespace
