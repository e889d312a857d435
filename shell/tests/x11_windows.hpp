#pragma once
// The windows of programs a GUI test starts, as the X display shows them: a window's title and owning
// process, the viewable window with a title, and its picture. Only for tests built with Xlib.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>

#include "kit/image.hpp"

namespace x11_windows {

// Other tests open and close windows on the same display: a window listed by XQueryTree may be gone by
// the next request. Xlib's default handler would end the whole test process on that BadWindow.
inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }

inline std::string window_title(Display* d, Window w) {
  char* name = nullptr;
  std::string t;
  if (XFetchName(d, w, &name) && name) {
    t = name;
    XFree(name);
  }
  return t;
}

// The process that owns a window, as its toolkit states it; -1 when it does not say.
inline long window_pid(Display* d, Window w) {
  Atom type;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  const Atom prop = XInternAtom(d, "_NET_WM_PID", True);
  if (prop != None &&
      XGetWindowProperty(d, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
      data && items == 1 && format == 32)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// With a process number, only that process's windows count (other tests may show the same titles).
inline bool titled(Display* d, Window w, const std::string& title, long pid = 0) {
  return window_title(d, w) == title && (pid == 0 || window_pid(d, w) == pid);
}

// A viewable window with the title, at the top level or one level below (a window manager's frame); 0
// when there is none.
inline Window find_titled(Display* d, const std::string& title, long pid = 0) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (titled(d, children[i], title, pid)) {
      found = children[i];
      break;
    }
    Window r2, p2, *inner = nullptr;
    unsigned int m = 0;
    if (XQueryTree(d, children[i], &r2, &p2, &inner, &m)) {
      for (unsigned int j = 0; j < m && !found; ++j)
        if (titled(d, inner[j], title, pid)) found = inner[j];
      if (inner) XFree(inner);
    }
  }
  if (children) XFree(children);
  return found;
}

// The window manager's close request (its close box, Alt+F4): the WM_DELETE_WINDOW client message.
inline void request_close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// The picture of a window as the display shows it now; nullopt when the window is gone or empty.
inline std::optional<kit::Raster> screenshot(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.width <= 0 || a.height <= 0) return std::nullopt;
  XImage* img =
      XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  kit::Raster r = kit::make_raster(a.width, a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      kit::set_pixel(r, x, y,
                     kit::rgb(static_cast<int>((p & img->red_mask) >> 16), static_cast<int>((p & img->green_mask) >> 8),
                              static_cast<int>(p & img->blue_mask)));
    }
  XDestroyImage(img);
  return r;
}

}  // namespace x11_windows
