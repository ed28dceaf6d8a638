#include "platform/displays.h"

// Last: Xlib defines macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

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

}  // namespace platform
