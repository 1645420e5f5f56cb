// The platform seam on Windows: the display mode, a borderless window of the system's "Static"
// class, a legacy WGL context, the message queue, the tick count, Escape, and the exit, which
// gives back the display mode and stops the music first.
#include <windows.h>
// After windows.h, whose types GL/gl.h uses.
#include <GL/gl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/failure_message.h"
#include "platform/win32/wave_music.h"

namespace platform {
namespace {

HWND window = nullptr;
HDC deviceContext = nullptr;
std::atomic<bool> displaySwitched{false};

// Ctrl+C, Ctrl+Break or the console closed, where the program was started from a console: the
// show ends as a console program ended by that key does, with the display given back.
BOOL WINAPI onConsoleEvent(DWORD) { exitProcess(static_cast<int>(STATUS_CONTROL_C_EXIT)); }

bool switchTo720p() {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFIXEDOUTPUT;
  mode.dmPelsWidth = 1280;
  mode.dmPelsHeight = 720;
  mode.dmDisplayFixedOutput = DMDFO_DEFAULT;
  return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

// "4.5 (Compatibility Profile) Mesa 22.3.6", "4.6.0 NVIDIA 551.23": 10 x major + minor.
int contextVersion() {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

// Says why the show cannot run, once the window and the switched mode are out of the way.
bool fail(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (window) DestroyWindow(window);
  window = nullptr;
  ShowCursor(TRUE);
  if (displaySwitched.exchange(false)) ChangeDisplaySettingsA(nullptr, 0);
  showFailure(line);
  return false;
}

}  // namespace

bool openDisplay(const DisplayRequest& request, Display& display) {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  if (request.switchTo720p) displaySwitched = switchTo720p();
  // The system's own "Static" class, by name: no window class or procedure of the player's.
  window = CreateWindowExA(0, "Static", nullptr, WS_POPUP | WS_VISIBLE | WS_MAXIMIZE, 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr);
  if (!window) return fail("cannot open a window (error %lu)", GetLastError());
  ShowCursor(FALSE);
  deviceContext = GetDC(window);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 32;
  SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format);
  // A legacy context: the driver's compatibility profile at its highest version.
  HGLRC context = wglCreateContext(deviceContext);
  if (!context || !wglMakeCurrent(deviceContext, context))
    return fail("cannot create an OpenGL context (error %lu): the show needs an OpenGL 4.2 driver",
                GetLastError());
  const int version = contextVersion();
  if (version < 42 || !wglGetProcAddress("glCreateShaderProgramv"))
    return fail("OpenGL 4.2 is required; this driver offers %d.%d", version / 10, version % 10);
  RECT client{};
  GetClientRect(window, &client);
  display.width = client.right - client.left;
  display.height = client.bottom - client.top;
  if (display.width <= 0 || display.height <= 0) return fail("the window has no size");
  return true;
}

std::uint32_t ticks() { return GetTickCount(); }

void drainMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) break;  // dropped: the show goes on
    TranslateMessage(&message);
    DispatchMessageA(&message);
    // Closed (Alt+F4 or the window's owner): the system's class destroys its window on
    // WM_CLOSE, and the show ends as on Escape.
    if (!IsWindow(window)) exitProcess(0);
  }
}

void present() { SwapBuffers(deviceContext); }

// Wine updates the keyboard's state only as the window's thread looks at its queue, which
// loading never drains: a look that removes nothing keeps Escape seen there too.
bool escapePressed() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  return GetAsyncKeyState(VK_ESCAPE) != 0;
}

// Ctrl+C and the console's close end the process from the console's own thread.
int stopSignal() { return 0; }

void exitProcess(int status) {
  // Whichever thread ends the process first does so; another waits for it.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) Sleep(INFINITE);
  }
  if (displaySwitched.exchange(false)) ChangeDisplaySettingsA(nullptr, 0);
  stopWaveMusic();
  // Ended without the libraries' detach code that ExitProcess runs: the watch or the console's
  // thread may end the show while the main thread is inside the driver, whose locks that code
  // would wait for, and under Wine it runs the exit handlers of Mesa's libraries while the
  // rasteriser's threads still run, which crashed the process now and then.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform
