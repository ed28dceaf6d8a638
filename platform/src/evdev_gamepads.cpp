// Gamepads over evdev: up to four controllers among /dev/input/event*, in the order of their
// node numbers, rescanned once a second. A pad keeps its slot while it stays plugged in; a
// node that cannot be opened (permissions) is no pad, as XInput reports "not connected".

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "evdev_pad.h"
#include "platform/fd.h"

namespace platform {

namespace evdev {

// Scales the axis's own range to 0–255, rounding to nearest: 512 in 0–1023 gives about 127.6 and
// so 128. An absent axis or an empty range reads as released, which also avoids dividing by zero.
std::uint8_t trigger_value(const Axis& axis) {
  if (!axis.present || axis.maximum <= axis.minimum) return 0;
  // The subtractions are done in double, so a very wide integer range cannot overflow.
  const double t =
      (static_cast<double>(axis.value) - axis.minimum) / (static_cast<double>(axis.maximum) - axis.minimum);
  return static_cast<std::uint8_t>(std::clamp(t, 0.0, 1.0) * 255.0 + 0.5);
}

// Translates one snapshot into the XInput layout. D-pad buttons and hat axes are merged, so a
// controller may report its D-pad either way.
PadState pad_state(const Snapshot& s) {
  PadState p;
  auto key = [&](int code, std::uint16_t bit) {
    if (s.keys[code]) p.buttons |= bit;
  };
  key(BTN_DPAD_UP, platform::xinput::kDpadUp);
  key(BTN_DPAD_DOWN, platform::xinput::kDpadDown);
  key(BTN_DPAD_LEFT, platform::xinput::kDpadLeft);
  key(BTN_DPAD_RIGHT, platform::xinput::kDpadRight);
  if (s.hat_x.present) {
    if (s.hat_x.value < 0) p.buttons |= platform::xinput::kDpadLeft;
    if (s.hat_x.value > 0) p.buttons |= platform::xinput::kDpadRight;
  }
  if (s.hat_y.present) {
    // A negative vertical hat value is up.
    if (s.hat_y.value < 0) p.buttons |= platform::xinput::kDpadUp;
    if (s.hat_y.value > 0) p.buttons |= platform::xinput::kDpadDown;
  }
  key(BTN_START, platform::xinput::kStart);
  key(BTN_SELECT, platform::xinput::kBack);
  key(BTN_THUMBL, platform::xinput::kLeftThumb);
  key(BTN_THUMBR, platform::xinput::kRightThumb);
  key(BTN_TL, platform::xinput::kLeftShoulder);
  key(BTN_TR, platform::xinput::kRightShoulder);
  key(BTN_SOUTH, platform::xinput::kA);
  key(BTN_EAST, platform::xinput::kB);
  key(BTN_WEST, platform::xinput::kX);
  key(BTN_NORTH, platform::xinput::kY);
  p.left_trigger = trigger_value(s.z);
  p.right_trigger = trigger_value(s.rz);
  return p;
}

}  // namespace evdev

namespace {

// The kernel fills these bitmaps as arrays of unsigned long, lowest bit first: with 64-bit longs,
// bit 70 is bit 6 of element 1.
template <std::size_t N>
bool test_bit(const std::array<unsigned long, N>& bits, unsigned bit) {
  constexpr unsigned kBits = sizeof(unsigned long) * 8;
  return (bits[bit / kBits] >> (bit % kBits)) & 1ul;
}

// Rounds up, so 65 bits take two 64-bit longs.
constexpr std::size_t longs_for(std::size_t bits) {
  return (bits + sizeof(unsigned long) * 8 - 1) / (sizeof(unsigned long) * 8);
}

// An axis the device lacks is a success that leaves `out` marked absent; false means the query
// failed, which `read` takes as an unplugged pad.
bool read_axis(int fd, unsigned code, bool present, evdev::Axis& out) {
  out.present = present;
  if (!present) return true;
  input_absinfo info{};
  if (ioctl(fd, EVIOCGABS(code), &info) < 0) return false;
  out.value = info.value;
  out.minimum = info.minimum;
  out.maximum = info.maximum;
  return true;
}

// One slot's device; an invalid `fd` marks the slot as free. The axis flags are found once, on
// opening, so that polling does not query axes the device lacks.
struct OpenPad {
  std::string path;
  UniqueFd fd;
  bool has_hat = false;
  bool has_z = false;
  bool has_rz = false;
};

// Pad numbers are indexes into `slots_`, and a device is not moved between slots, so unplugging
// one leaves the others' numbers alone. Both `read` and the rescan change the slots without a
// lock, so calls must not overlap.
class EvdevPadSource final : public PadSource {
 public:
  explicit EvdevPadSource(std::filesystem::path root) : root_(std::move(root)) {}

  std::optional<PadState> read(std::uint32_t pad) override {
    if (pad >= slots_.size()) return std::nullopt;
    // Scanning on pad 0 alone keeps the slots steady through a round that polls 0 to 3 in order. A
    // caller must therefore poll pad 0 for new controllers to be found.
    if (pad == 0) rescan_if_due();
    auto& slot = slots_[pad];
    if (!slot.fd) return std::nullopt;
    evdev::Snapshot snap;
    std::array<unsigned long, longs_for(KEY_CNT)> keys{};
    bool ok = ioctl(slot.fd.get(), EVIOCGKEY(sizeof(keys)), keys.data()) >= 0;
    ok = ok && read_axis(slot.fd.get(), ABS_HAT0X, slot.has_hat, snap.hat_x) &&
         read_axis(slot.fd.get(), ABS_HAT0Y, slot.has_hat, snap.hat_y) &&
         read_axis(slot.fd.get(), ABS_Z, slot.has_z, snap.z) &&
         read_axis(slot.fd.get(), ABS_RZ, slot.has_rz, snap.rz);
    if (!ok) {  // unplugged
      // Frees the slot, so a later scan can put a controller in it.
      close_slot(slot);
      return std::nullopt;
    }
    drain(slot.fd.get());
    for (unsigned b = 0; b < KEY_CNT; ++b)
      if (test_bit(keys, b)) snap.keys.set(b);
    return evdev::pad_state(snap);
  }

 private:
  // Assigning an empty OpenPad closes the old descriptor through UniqueFd.
  static void close_slot(OpenPad& slot) { slot = OpenPad{}; }

  // The state is read by ioctl; queued events are only read away so the kernel buffer
  // does not keep overflowing.
  static void drain(int fd) {
    input_event events[64];
    // A full batch means more may be queued; a short read or an error ends the loop. This relies
    // on O_NONBLOCK, without which the read would wait for the next event.
    while (::read(fd, events, sizeof(events)) == static_cast<ssize_t>(sizeof(events))) {
    }
  }

  static std::optional<OpenPad> open_pad(const std::string& path) {
    UniqueFd owned(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!owned) return std::nullopt;
    const int fd = owned.get();
    std::array<unsigned long, longs_for(KEY_CNT)> keys{};
    std::array<unsigned long, longs_for(ABS_CNT)> abs{};
    // BTN_GAMEPAD tells gamepads from the keyboards and mice that share the folder. On the early
    // return `owned` closes the node.
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof(keys)), keys.data()) < 0 || !test_bit(keys, BTN_GAMEPAD))
      return std::nullopt;
    // A failed axis query is not fatal: the pad then works with its buttons alone.
    if (ioctl(fd, EVIOCGBIT(EV_ABS, sizeof(abs)), abs.data()) < 0) abs.fill(0);
    OpenPad pad;
    pad.path = path;
    pad.fd = std::move(owned);
    // Both hat axes are required because one flag decides whether `read` queries the two.
    pad.has_hat = test_bit(abs, ABS_HAT0X) && test_bit(abs, ABS_HAT0Y);
    pad.has_z = test_bit(abs, ABS_Z);
    pad.has_rz = test_bit(abs, ABS_RZ);
    return pad;
  }

  void rescan_if_due() {
    const auto now = std::chrono::steady_clock::now();
    // `scanned_` lets the first call through whatever the clock reads.
    if (scanned_ && now - last_scan_ < std::chrono::seconds(1)) return;
    scanned_ = true;
    last_scan_ = now;

    std::vector<std::pair<unsigned, std::string>> nodes;
    std::error_code ec;
    // A folder that cannot be listed yields no nodes, and the pads already open stay.
    for (std::filesystem::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!name.starts_with("event")) continue;
      unsigned n = 0;
      const char* digits = name.data() + 5;
      const auto [p, err] = std::from_chars(digits, name.data() + name.size(), n);
      // The whole rest of the name must be a number: "event12" gives 12, while "event" and
      // "event3x" are skipped.
      if (err != std::errc{} || p != name.data() + name.size() || p == digits) continue;
      nodes.emplace_back(n, it->path().string());
    }
    // Sorts by number, so event2 comes before event10, which sorting by name would reverse.
    std::sort(nodes.begin(), nodes.end());
    for (const auto& [n, path] : nodes) {
      // Stops once the slots are full, before opening further nodes.
      if (std::none_of(slots_.begin(), slots_.end(), [](const OpenPad& s) { return !s.fd; })) break;
      // Without this check a pad already open would take a second slot at the next scan.
      if (std::any_of(slots_.begin(), slots_.end(), [&](const OpenPad& s) { return s.fd && s.path == path; }))
        continue;
      auto pad = open_pad(path);
      if (!pad) continue;
      // The check at the top of the loop guarantees a free slot, so the iterator can be
      // dereferenced.
      auto free = std::find_if(slots_.begin(), slots_.end(), [](const OpenPad& s) { return !s.fd; });
      *free = std::move(*pad);
    }
  }

  std::filesystem::path root_;
  std::array<OpenPad, 4> slots_;
  bool scanned_ = false;
  std::chrono::steady_clock::time_point last_scan_;
};

}  // namespace

std::unique_ptr<PadSource> make_evdev_pad_source(std::filesystem::path root) {
  return std::make_unique<EvdevPadSource>(std::move(root));
}

}  // namespace platform
