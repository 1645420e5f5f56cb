#include "platform/x11_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::x11 {
namespace {

struct CrtcSetting {
  RRCrtc crtc = 0;
  int x = 0;
  int y = 0;
  RRMode mode = 0;
  Rotation rotation = RR_Rotate_0;
  std::vector<RROutput> outputs;
};

struct ScreenSetting {
  int width = 0;
  int height = 0;
  int widthMillimetres = 0;
  int heightMillimetres = 0;
  std::vector<CrtcSetting> crtcs;
};

Display* gDisplay = nullptr;
KeyCode gEscape = 0;
bool gHasRandr = false;  // 1.3 or later (CRTCs, screen sizes, current resources), and asked for
ScreenSetting gRecorded;
XErrorHandler gOtherErrors = nullptr;  // the handler that was in place for every other connection

// A request of this connection the server refuses (a mode it no longer offers, say) changes
// nothing and must not end the process: Xlib's default handler would, with exit().
int onError(Display* display, XErrorEvent* error) {
  if (display == gDisplay || !gOtherErrors) return 0;
  return gOtherErrors(display, error);
}

// The screen's size as the server has it now (Xlib's copy in the connection changes only when
// the connection handles RandR's events, which this one does not ask for), and every CRTC.
ScreenSetting currentSetting() {
  ScreenSetting setting;
  const int screen = DefaultScreen(gDisplay);
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  XGetGeometry(gDisplay, RootWindow(gDisplay, screen), &root, &x, &y, &width, &height, &border, &depth);
  setting.width = static_cast<int>(width);
  setting.height = static_cast<int>(height);
  // As at the connection's start, which is when the recorded setting is taken. The server
  // refuses a size of 0 mm, which some drivers report: then as xrandr does, at 96 dots an inch.
  setting.widthMillimetres = DisplayWidthMM(gDisplay, screen);
  setting.heightMillimetres = DisplayHeightMM(gDisplay, screen);
  if (setting.widthMillimetres <= 0 || setting.heightMillimetres <= 0) {
    setting.widthMillimetres = static_cast<int>(std::lround(25.4 * setting.width / 96.0));
    setting.heightMillimetres = static_cast<int>(std::lround(25.4 * setting.height / 96.0));
  }
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(gDisplay, RootWindow(gDisplay, screen));
  if (!resources) return setting;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(gDisplay, resources, resources->crtcs[i]);
    if (!info) continue;
    setting.crtcs.push_back({resources->crtcs[i], info->x, info->y, info->mode, info->rotation,
                             std::vector<RROutput>(info->outputs, info->outputs + info->noutput)});
    XRRFreeCrtcInfo(info);
  }
  XRRFreeScreenResources(resources);
  return setting;
}

bool sameCrtcSetting(const CrtcSetting& a, const CrtcSetting& b) {
  return a.x == b.x && a.y == b.y && a.mode == b.mode && a.rotation == b.rotation && a.outputs == b.outputs;
}

}  // namespace

bool openWatchConnection(bool maySwitchMode) {
  // SDL asks Xlib for threads already; asking again is harmless and keeps this connection safe
  // from whichever thread uses it.
  XInitThreads();
  gDisplay = XOpenDisplay(nullptr);
  if (!gDisplay) return false;
  gOtherErrors = XSetErrorHandler(onError);
  gEscape = XKeysymToKeycode(gDisplay, XK_Escape);
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  gHasRandr = maySwitchMode && XRRQueryExtension(gDisplay, &eventBase, &errorBase) &&
              XRRQueryVersion(gDisplay, &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
  if (gHasRandr) gRecorded = currentSetting();
  return true;
}

void watchKeysOf(unsigned long window) {
  if (!gDisplay) return;
  // Several clients may ask for one window's key presses; each gets its own copy.
  XSelectInput(gDisplay, window, KeyPressMask);
  XFlush(gDisplay);
}

bool escapePressed() {
  if (!gDisplay || gEscape == 0) return false;
  bool pressed = false;
  while (XPending(gDisplay) > 0) {
    XEvent event;
    XNextEvent(gDisplay, &event);
    if (event.type == KeyPress && event.xkey.keycode == gEscape) pressed = true;
  }
  // A tap between two calls shows only as an event; a key held since before the window
  // appeared only in the key map, as no press reached the window.
  char keys[32];
  XQueryKeymap(gDisplay, keys);
  return pressed || (keys[gEscape / 8] & (1 << (gEscape % 8))) != 0;
}

void giveModeBack() {
  if (!gDisplay || !gHasRandr) return;
  const ScreenSetting now = currentSetting();
  std::vector<const CrtcSetting*> changed;
  for (const CrtcSetting& recorded : gRecorded.crtcs) {
    const auto current = std::find_if(now.crtcs.begin(), now.crtcs.end(),
                                      [&](const CrtcSetting& c) { return c.crtc == recorded.crtc; });
    if (current == now.crtcs.end() || !sameCrtcSetting(*current, recorded)) changed.push_back(&recorded);
  }
  const bool resized = now.width != gRecorded.width || now.height != gRecorded.height;
  if (changed.empty() && !resized) return;
  const Window root = DefaultRootWindow(gDisplay);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(gDisplay, root);
  if (!resources) return;
  // As xrandr does: the changed CRTCs off first, so that the screen may take its recorded size
  // whatever they show now, then each as it was.
  XGrabServer(gDisplay);
  for (const CrtcSetting* crtc : changed) {
    XRRSetCrtcConfig(gDisplay, resources, crtc->crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
  }
  if (resized) {
    XRRSetScreenSize(gDisplay, root, gRecorded.width, gRecorded.height, gRecorded.widthMillimetres,
                     gRecorded.heightMillimetres);
  }
  for (const CrtcSetting* crtc : changed) {
    std::vector<RROutput> outputs = crtc->outputs;
    XRRSetCrtcConfig(gDisplay, resources, crtc->crtc, CurrentTime, crtc->x, crtc->y, crtc->mode,
                     crtc->rotation, outputs.data(), static_cast<int>(outputs.size()));
  }
  XUngrabServer(gDisplay);
  XSync(gDisplay, False);
  XRRFreeScreenResources(resources);
}

}  // namespace platform::x11
