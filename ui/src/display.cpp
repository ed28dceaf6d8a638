#include "ui/display.h"

#include <array>
#include <cmath>
#include <mutex>

#include "framework/context.h"
#include "framework/texture.h"
// Last: Xlib defines macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace quil::ui {

namespace {

class XrandrEnumerator final : public DisplayEnumerator {
 public:
  std::vector<DisplayOutput> outputs() override {
    std::vector<DisplayOutput> out;
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return out;
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(dpy, &event_base, &error_base)) {
      const ::Window root = DefaultRootWindow(dpy);
      if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root)) {
        for (int i = 0; i < res->noutput; ++i) {
          XRROutputInfo* info = XRRGetOutputInfo(dpy, res, res->outputs[i]);
          if (!info) continue;
          if (info->connection == RR_Connected && info->crtc != 0) {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, info->crtc)) {
              DisplayOutput o;
              // The current mode's size, not the CRTC's (a rotated CRTC swaps them).
              for (int m = 0; m < res->nmode; ++m)
                if (res->modes[m].id == crtc->mode) {
                  o.width = res->modes[m].width;
                  o.height = res->modes[m].height;
                }
              for (int k = 0; k < info->nmode; ++k)
                for (int m = 0; m < res->nmode; ++m)
                  if (res->modes[m].id == info->modes[k]) {
                    const XRRModeInfo& mi = res->modes[m];
                    const double total = static_cast<double>(mi.hTotal) * mi.vTotal;
                    o.modes.push_back({mi.width, mi.height, total > 0 ? mi.dotClock / total : 0.0});
                  }
              out.push_back(std::move(o));
              XRRFreeCrtcInfo(crtc);
            }
          }
          XRRFreeOutputInfo(info);
        }
        XRRFreeScreenResources(res);
      }
    }
    XCloseDisplay(dpy);
    return out;
  }
};

}  // namespace

std::unique_ptr<DisplayEnumerator> make_xrandr_enumerator() { return std::make_unique<XrandrEnumerator>(); }

std::vector<DisplayInfo> build_display_list(DisplayEnumerator& enumerator) {
  std::vector<DisplayInfo> list;
  for (const DisplayOutput& o : enumerator.outputs()) {
    if (list.size() == 10) break;
    DisplayInfo d{"DISPLAY" + std::to_string(list.size() + 1), o.width, o.height, 0, false};
    const std::size_t scanned = std::min<std::size_t>(o.modes.size(), 301);
    for (std::size_t i = 0; i < scanned; ++i) {
      const DisplayOutput::Mode& m = o.modes[i];
      if (m.width != o.width || m.height != o.height) continue;
      const double hz = std::round(m.refresh);
      if (hz > d.refresh && hz < 4294967296.0) d.refresh = static_cast<std::uint32_t>(hz);
    }
    list.push_back(std::move(d));
  }
  return list;
}

const std::vector<DisplayInfo>& display_list() {
  static std::once_flag once;
  static std::vector<DisplayInfo> list;
  std::call_once(once, [] {
    auto e = make_xrandr_enumerator();
    list = build_display_list(*e);
  });
  return list;
}

SharedTexture placeholder_texture() {
  static std::once_flag once;
  static std::optional<SharedTexture> texture;
  std::call_once(once, [] {
    constexpr std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    texture = SharedTexture::create(framework::Texture2D::from_rgba8(1, 1, black));
  });
  return *texture;
}

}  // namespace quil::ui
