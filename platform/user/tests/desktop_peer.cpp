// desktop_peer: another process of a test's device that serves the desktop.
//
//   desktop_peer serve   serves it and handles its messages: every
//                        WM_WININICHANGE and WM_APP message that reaches a
//                        top-level window or the desktop is written to
//                        stdout as "<sent|posted> <message> <wParam>
//                        [<text>]"; WM_APP is answered with lParam * 2
//   desktop_peer hang    serves it and never looks at its messages
//
// Either writes "ready" once it serves and runs until its stdin ends. The
// device is the one in SELENODIA_DEVICE.
#include <windows.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "selenodia/desktop.h"
#include "selenodia/text.h"

namespace {

HWND window = nullptr;
WNDPROC desktopProc = nullptr;

void Report(const char* how, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string text;
  if (msg == WM_WININICHANGE && lParam) text = " " + selenodia::text::Utf8(reinterpret_cast<const char16_t*>(lParam));
  std::printf("%s %#x %#lx%s\n", how, msg, static_cast<unsigned long>(wParam), text.c_str());
  std::fflush(stdout);
}

bool dispatching = false;  // a posted message is being dispatched

const char* How() { return dispatching ? "posted" : "sent"; }

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_WININICHANGE) Report(How(), msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP) {
    Report(How(), msg, wParam, lParam);
    return lParam * 2;
  }
  return CallWindowProcW(desktopProc, hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "serve") && std::strcmp(argv[1], "hang"))) return 2;
  std::string error;
  if (!selenodia::desktop::Serve(&error)) {
    std::printf("cannot serve: %s\n", error.c_str());
    return 1;
  }
  if (!std::strcmp(argv[1], "hang")) {
    std::printf("ready\n");
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = TEXT("Peer");
  RegisterClassW(&wc);
  window = CreateWindowExW(0, TEXT("Peer"), TEXT("Peer"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  desktopProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(GetDesktopWindow(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DesktopProc)));
  std::thread input([] {
    char c;
    while (read(0, &c, 1) > 0) {
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_CLOSE) break;
    dispatching = true;
    DispatchMessageW(&msg);
    dispatching = false;
  }
  input.join();
  // What came in before the end is handled too.
  dispatching = true;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  selenodia::desktop::StopServing();
  return 0;
}
