// wmstate: keeps the ICCCM WM_STATE property of the top-level windows of a bare X display (the
// tests' Xvfb, where no window manager runs), the one duty of a window manager that Wine waits for.
// Wine's X11 driver hides a top-level window with a caption only once a window manager has set its
// WM_STATE after the window was shown; without one it waits 2 s on the thread that hides it, so
// every dialog that closes holds its program's window thread, unanswering, for those 2 s.
//
// A mapped top-level window (not override-redirect) gets WM_STATE NormalState, or IconicState when
// its WM_HINTS ask to start iconic; an unmapped one loses the property (withdrawn). Nothing is
// reparented, decorated, moved, stacked or focused, and requests to iconify are left alone, so the
// display shows exactly what it showed without this program.
//
// Usage: wmstate [--ready-file FILE]
// Works on $DISPLAY until it is killed or the display closes; FILE is written once every window
// already mapped has its state and new ones are watched.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kWithdrawn = 0;  // WithdrawnState: the property is removed instead

Atom wmState = None;

// Windows vanish between an event and the call that answers it: such errors are expected.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The display went away (Xvfb stopped): the work is over.
int displayGone(Display*) { std::exit(0); }

long initialState(Display* display, Window window) {
  long state = NormalState;
  if (XWMHints* hints = XGetWMHints(display, window)) {
    if ((hints->flags & StateHint) && hints->initial_state == IconicState) state = IconicState;
    XFree(hints);
  }
  return state;
}

void setState(Display* display, Window window, long state) {
  if (state == kWithdrawn) {
    XDeleteProperty(display, window, wmState);
  } else {
    const long value[2] = {state, static_cast<long>(None)};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
  }
  XFlush(display);
}

// The windows that were mapped before this program started.
void stateOfMappedWindows(Display* display, Window root) {
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state != IsUnmapped &&
        !attributes.override_redirect)
      setState(display, children[i], initialState(display, children[i]));
  }
  if (children) XFree(children);
}

}  // namespace

int main(int argc, char** argv) {
  const char* readyFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ready-file") == 0 && i + 1 < argc) {
      readyFile = argv[++i];
    } else {
      std::fprintf(stderr, "usage: wmstate [--ready-file FILE]\n");
      return 2;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "wmstate: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignoreError);
  XSetIOErrorHandler(displayGone);
  wmState = XInternAtom(display, "WM_STATE", False);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  stateOfMappedWindows(display, root);
  XSync(display, False);
  if (readyFile) {
    if (FILE* f = std::fopen(readyFile, "w")) {
      std::fputs("ready\n", f);
      std::fclose(f);
    }
  }

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case MapNotify:
        if (event.xmap.event == root && !event.xmap.override_redirect)
          setState(display, event.xmap.window, initialState(display, event.xmap.window));
        break;
      case UnmapNotify:
        // Real unmaps and the synthetic one XWithdrawWindow sends to the root.
        if (event.xunmap.event == root) setState(display, event.xunmap.window, kWithdrawn);
        break;
      default:
        break;
    }
  }
}
