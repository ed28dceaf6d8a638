#pragma once
// The computer's display outputs as the system reports them.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One display output.
struct DisplayOutput {
  std::uint32_t width = 0, height = 0;  // of the current mode
  struct Mode {
    std::uint32_t width = 0, height = 0;
    double refresh = 0;  // Hz, unrounded
    bool operator==(const Mode&) const = default;
  };
  std::vector<Mode> modes;  // in the system's order
  bool operator==(const DisplayOutput&) const = default;
};

// The active outputs in their order. A system without displays (or that cannot be asked)
// gives none.
class DisplayEnumerator {
 public:
  virtual ~DisplayEnumerator() = default;
  virtual std::vector<DisplayOutput> outputs() = 0;
};

// The connected XRandR outputs that drive a CRTC, on a display connection of its own: the
// CRTC mode's size, and every mode of the output with its refresh rate
// (dotClock ÷ (hTotal × vTotal)).
std::unique_ptr<DisplayEnumerator> make_xrandr_enumerator();

}  // namespace platform
