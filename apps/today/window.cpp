/*
 * window.cpp: the device window over SDL2. See window.h.
 *
 * Coordinates: the window shows the screen at (0, 0) scaled by the zoom,
 * the frame right below it. Everything is drawn and hit-tested in device
 * pixels and scaled by hand, so mouse positions are the window's own.
 *
 * The wait hook (Pump) reads every SDL event; when one became device input
 * (or a metric change, or the quit) the platform's loop has work again and
 * the screen is shown the next time it idles, after the paints, so a half
 * painted screen is never shown. The sleeper waits in SDL's event wait;
 * the waker pushes an event of our own to end it.
 *
 * A close ends the session at the first of SDL_QUIT and the window's own
 * close event (SDL sends the former only for its last window, and only
 * unless its hint says otherwise). SDL's wake-up of its own wait, sent to
 * the window just as it closes, may come back as an X error, which is let
 * go (window_x11.h) instead of ending the program.
 *
 * SIGINT and SIGTERM close the window as its close button does. SDL's own
 * handlers would only note the signal for the next event, which an idle
 * window may wait for long; ours write to a pipe that a small thread
 * watches, which pushes SDL_QUIT and so ends the wait at once.
 */
#include "window.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"
#include "window_x11.h"

namespace selenodia::today {

namespace {

constexpr int kFrameHeight = 22;
constexpr int kButtonInset = 3;  // between the frame's edge and its buttons

enum class Button { None, SoftKey1, Rotate, Shot, SoftKey2 };

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

/* Where a frame button lies, in device pixels, below a screen of this
 * size: the soft keys at the ends, the two small buttons in the middle. */
Box ButtonBox(Button b, int width, int height) {
  int size = kFrameHeight - 2 * kButtonInset;
  int top = height + kButtonInset;
  int softWidth = std::max(size, width * 3 / 10);
  switch (b) {
    case Button::SoftKey1: return Box{kButtonInset, top, softWidth, size};
    case Button::SoftKey2: return Box{width - kButtonInset - softWidth, top, softWidth, size};
    case Button::Rotate: return Box{width / 2 - 2 - size, top, size, size};
    case Button::Shot: return Box{width / 2 + 2, top, size, size};
    case Button::None: break;
  }
  return Box{};
}

Button ButtonAt(int x, int y, int width, int height) {
  for (Button b : {Button::SoftKey1, Button::Rotate, Button::Shot, Button::SoftKey2})
    if (ButtonBox(b, width, height).Contains(x, y)) return b;
  return Button::None;
}

/* The keys that are device keys; text comes through text input. */
unsigned VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return '1' + static_cast<unsigned>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return '0';
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_F1: return VK_TSOFT1;
    case SDLK_F2: return VK_TSOFT2;
    default: return 0;
  }
}

/* The character a device key types through TranslateMessage, which the
 * host's text input then brings a second time; 0 for the others. */
char16_t TypedBy(unsigned vk) {
  if (vk == VK_SPACE) return u' ';
  return vk >= '0' && vk <= '9' ? static_cast<char16_t>(vk) : 0;
}

/* SIGINT and SIGTERM as SDL_QUIT, while the window is open. */
class SignalBridge {
 public:
  bool Start() {
    if (pipe2(fds_, O_CLOEXEC) != 0) return false;
    writeEnd_ = fds_[1];
    struct sigaction sa {};
    sa.sa_handler = &SignalBridge::OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
    watcher_ = std::thread([fd = fds_[0]] {
      char c = 0;
      while (read(fd, &c, 1) == 1 && c == 1) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
    return true;
  }

  void Stop() {
    if (!watcher_.joinable()) return;
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    writeEnd_ = -1;
    char end = 0;
    if (write(fds_[1], &end, 1) != 1) {  // closing the pipe ends the watcher's read too
      close(fds_[1]);
      fds_[1] = -1;
    }
    watcher_.join();
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[0] = fds_[1] = -1;
  }

 private:
  static void OnSignal(int) {
    char one = 1;
    if (writeEnd_ >= 0) (void)!write(writeEnd_, &one, 1);
  }

  static inline volatile sig_atomic_t writeEnd_ = -1;
  int fds_[2] = {-1, -1};
  struct sigaction oldInt_ {}, oldTerm_ {};
  std::thread watcher_;
};

}  // namespace

int FrameHeight() { return kFrameHeight; }

bool DisplayNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

struct DeviceWindow::State {
  WindowOptions options;
  int zoom = 1;
  bool videoStarted = false;
  SignalBridge signals;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;  // of the screen the texture holds
  Uint32 wakeEvent = 0;
  std::vector<uint8_t> upload;
  bool redraw = true;
  bool quit = false;

  bool stylusDown = false;
  int stylusX = 0, stylusY = 0;
  std::chrono::steady_clock::time_point heldSince;  // real time not yet given to a fixed clock
  Button pressed = Button::None;
  char16_t typedByKey = 0;  // what the last device key typed, until its text arrives

  SDL_Texture* labels[2] = {};  // the soft keys' labels, white with their coverage as alpha
  int labelWidth[2] = {}, labelHeight[2] = {};

  bool MakeTexture();
  void MakeLabels();
  void Pump();
  void Sleep(long long ms);
  bool Handle(const SDL_Event& e);
  void Present();
  void DrawFrame();
  void Fill(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b);
  void Outline(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b);
  bool Activate(Button b);
  bool Quit();
  void Shot();
  void AdvanceHeldClock();
  void DevicePoint(int wx, int wy, int* x, int* y) const;
};

/* ---- Opening and closing ------------------------------------------------ */

bool DeviceWindow::State::MakeTexture() {
  if (texture) SDL_DestroyTexture(texture);
  width = screen::Width();
  height = screen::Height();
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) return false;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  // All of it, whatever TakeChanged says next.
  upload.resize(static_cast<size_t>(width) * height * 4);
  if (screen::CopyRgba(screen::Area{0, 0, width, height}, upload.data(), static_cast<size_t>(width) * 4))
    SDL_UpdateTexture(texture, nullptr, upload.data(), width * 4);
  MakeLabels();  // the soft keys grow with the screen's width
  redraw = true;
  return true;
}

/* The soft keys' labels as the Today screen's menu bar shows them,
 * drawn by the device's text renderer to fit the frame's buttons. */
void DeviceWindow::State::MakeLabels() {
  SoftKeyLabels texts = TodaySoftKeys();
  const std::u16string* label[2] = {&texts.left, &texts.right};
  int boxWidth = ButtonBox(Button::SoftKey1, width, height).w - 4;
  int boxHeight = kFrameHeight - 2 * kButtonInset;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  lf.lfHeight = -(boxHeight - 5);
  lf.lfQuality = ANTIALIASED_QUALITY;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  for (int i = 0; i < 2; ++i) {
    if (labels[i]) SDL_DestroyTexture(labels[i]);
    labels[i] = nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc, label[i]->c_str(), static_cast<int>(label[i]->size()), &size);
    int w = std::clamp(static_cast<int>(size.cx), 1, std::max(1, boxWidth)), h = boxHeight;
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(w, h, 32, &bits);
    if (!bitmap) continue;
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &all, black);
    DeleteObject(black);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    ExtTextOutW(dc, 0, (h - size.cy) / 2, ETO_CLIPPED, &all, label[i]->c_str(), static_cast<UINT>(label[i]->size()),
                nullptr);
    // White ink whose coverage (the rendered grey) is its alpha.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
      rgba[p * 4] = rgba[p * 4 + 1] = rgba[p * 4 + 2] = 0xFF;
      rgba[p * 4 + 3] = src[p * 4 + 1];
    }
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    labels[i] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!labels[i]) continue;
    SDL_SetTextureBlendMode(labels[i], SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(labels[i], SDL_ScaleModeNearest);
    SDL_UpdateTexture(labels[i], nullptr, rgba.data(), w * 4);
    labelWidth[i] = w;
    labelHeight[i] = h;
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteDC(dc);
}

DeviceWindow::DeviceWindow() : state_(std::make_unique<State>()) {}

DeviceWindow::~DeviceWindow() { Close(); }

bool DeviceWindow::Open(const WindowOptions& options, std::string* error) {
  State& s = *state_;
  Close();
  if (!DisplayNamed()) {
    if (error) *error = "no display ($DISPLAY and $WAYLAND_DISPLAY are not set)";
    return false;
  }
  s.options = options;
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The software renderer straight onto the window (no graphics library
  // underneath it).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The host's input method shows its own composition; what it commits
  // arrives as text.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // Only the displays named: SDL would fall back to drawing off screen.
  const char* x = std::getenv("DISPLAY");
  std::string drivers = x && *x ? "x11" : "";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (!drivers.empty() && drivers.rfind("x11", 0) == 0) IgnoreWakeupsOfClosedWindows();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot open the display: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  s.videoStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (std::string(driver) != "x11" && std::string(driver) != "wayland")) {
    if (error) *error = std::string("cannot open the display (SDL offers only '") + (driver ? driver : "") + "')";
    Close();
    return false;
  }
  int width = screen::Width(), height = screen::Height();
  s.zoom = options.zoom == 2 ? 2 : 1;
  if (options.zoom == 0) {
    SDL_Rect usable{};
    // Room for the window manager's title bar too.
    s.zoom = SDL_GetDisplayUsableBounds(0, &usable) == 0 && 2 * width <= usable.w &&
                     2 * (height + kFrameHeight) + 40 <= usable.h
                 ? 2
                 : 1;
  }
  std::string title = "Selenodia Today - " + device::Folder().string();
  // Drawn in software: a small screen needs no graphics card, and the
  // pixels come out exactly as the device's. Shown once the renderer is
  // there.
  s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * s.zoom,
                              (height + kFrameHeight) * s.zoom, SDL_WINDOW_HIDDEN);
  if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.window || !s.renderer || !s.MakeTexture()) {
    if (error) *error = std::string("cannot open the device window: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_ShowWindow(s.window);
  s.wakeEvent = SDL_RegisterEvents(1);
  SDL_StartTextInput();
  s.signals.Start();
  return true;
}

void DeviceWindow::Close() {
  State& s = *state_;
  s.signals.Stop();
  for (SDL_Texture*& label : s.labels) {
    if (label) SDL_DestroyTexture(label);
    label = nullptr;
  }
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) {
    SDL_StopTextInput();
    SDL_DestroyWindow(s.window);
  }
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  if (s.videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    s.videoStarted = false;
  }
}

int DeviceWindow::Zoom() const { return state_->zoom; }

int DeviceWindow::Run(Host& host) {
  State& s = *state_;
  if (!s.window) return -1;
  s.quit = false;
  automation::SetInteractive(true);
  Uint32 wake = s.wakeEvent;
  automation::SetWaker([wake] {
    SDL_Event e{};
    e.type = wake;
    SDL_PushEvent(&e);
  });
  automation::SetSleeper([&s](long long ms) { s.Sleep(ms); });
  automation::SetWaitHook([&s] { s.Pump(); }, std::numeric_limits<long long>::max());
  host.SetScreenshotTaker([&s] { s.Shot(); });
  int code = host.Run();
  host.SetScreenshotTaker(nullptr);
  automation::SetWaitHook(nullptr, 0);
  automation::SetSleeper(nullptr);
  automation::SetWaker(nullptr);
  automation::SetInteractive(false);
  return code;
}

/* ---- Events --------------------------------------------------------------- */

void DeviceWindow::State::Pump() {
  AdvanceHeldClock();
  bool input = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) input |= Handle(e);
  // With new input the loop has work: show the screen once it is done.
  if (!input) Present();
}

void DeviceWindow::State::Sleep(long long ms) {
  int timeout = ms >= INT_MAX ? -1 : static_cast<int>(std::max(1LL, ms));
  SDL_WaitEventTimeout(nullptr, timeout);
  AdvanceHeldClock();
}

void DeviceWindow::State::AdvanceHeldClock() {
  if (!stylusDown || !clock::IsFixed()) return;
  auto now = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - heldSince);
  if (ms.count() <= 0) return;
  heldSince += ms;
  clock::Advance(ms.count());
}

void DeviceWindow::State::DevicePoint(int wx, int wy, int* x, int* y) const {
  *x = std::clamp(wx / zoom, 0, width - 1);
  *y = std::clamp(wy / zoom, 0, height - 1);
}

/* Turns one event into device input; true when it did (or otherwise gave
 * the platform's loop work). */
bool DeviceWindow::State::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return Quit();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED)
        redraw = true;
      return false;
    case SDL_QUIT:
      return Quit();
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT || stylusDown) return false;
      int x = e.button.x / zoom, y = e.button.y / zoom;
      if (x < width && y < height) {
        stylusDown = true;
        heldSince = std::chrono::steady_clock::now();
        stylusX = x;
        stylusY = y;
        automation::Press(x, y);
        return true;
      }
      pressed = ButtonAt(x, y, width, height);
      redraw = true;
      return false;
    }
    case SDL_MOUSEMOTION: {
      if (!stylusDown) return false;
      int x, y;
      DevicePoint(e.motion.x, e.motion.y, &x, &y);
      if (x == stylusX && y == stylusY) return false;
      stylusX = x;
      stylusY = y;
      automation::MoveTo(x, y);
      return true;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      if (stylusDown) {
        AdvanceHeldClock();
        stylusDown = false;
        int x, y;
        DevicePoint(e.button.x, e.button.y, &x, &y);
        automation::Release(x, y);
        return true;
      }
      Button was = pressed;
      pressed = Button::None;
      redraw = true;
      if (was != Button::None && ButtonAt(e.button.x / zoom, e.button.y / zoom, width, height) == was)
        return Activate(was);
      return false;
    }
    case SDL_KEYDOWN: {
      if (e.key.keysym.sym == SDLK_F12) {
        if (!e.key.repeat) Shot();
        return false;
      }
      unsigned vk = VirtualKeyOf(e.key.keysym.sym);
      if (!vk) return false;
      typedByKey = TypedBy(vk);
      automation::KeyDown(vk);
      return true;
    }
    case SDL_KEYUP: {
      unsigned vk = VirtualKeyOf(e.key.keysym.sym);
      if (!vk) return false;
      automation::KeyUp(vk);
      return true;
    }
    case SDL_TEXTINPUT: {
      std::u16string units = text::Utf16(e.text.text);
      // The key typed it already (Space, a keypad digit).
      bool typed = units.size() == 1 && units[0] == typedByKey;
      typedByKey = 0;
      if (typed) return false;
      for (char16_t u : units) automation::Char(u);
      return !units.empty();
    }
    default:
      return false;
  }
}

/* The window's close (its own, or SDL_QUIT from a signal or SDL's
 * last-window rule, whichever comes first): the loops end at WM_QUIT and,
 * without a person, stop waiting for one (a held stylus is no gesture, a
 * box is not waited on). */
bool DeviceWindow::State::Quit() {
  if (quit) return false;
  quit = true;
  PostQuitMessage(0);
  automation::SetInteractive(false);
  return true;
}

bool DeviceWindow::State::Activate(Button b) {
  switch (b) {
    case Button::SoftKey1:
    case Button::SoftKey2: {
      unsigned vk = b == Button::SoftKey1 ? VK_TSOFT1 : VK_TSOFT2;
      automation::KeyDown(vk);
      automation::KeyUp(vk);
      return true;
    }
    case Button::Rotate:
      RotateScreen();
      return true;
    case Button::Shot:
      Shot();
      return false;
    case Button::None:
      break;
  }
  return false;
}

void DeviceWindow::State::Shot() {
  namespace fs = std::filesystem;
  fs::path folder = options.shotFolder.empty() ? device::Folder() / "screenshots" : options.shotFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path path;
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "today-%03d.png", n);
    path = folder / name;
    if (!fs::exists(path, ec)) break;
  }
  std::string error;
  if (automation::Screenshot(path, &error)) {
    std::printf("selenodia-today: wrote the screen to %s\n", path.c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "selenodia-today: %s\n", error.c_str());
  }
}

/* ---- Showing the screen and the frame --------------------------------------- */

void DeviceWindow::State::Present() {
  if (screen::Width() != width || screen::Height() != height) {
    // The screen turned (or was made again at another size).
    MakeTexture();
    SDL_SetWindowSize(window, width * zoom, (height + kFrameHeight) * zoom);
    screen::TakeChanged();
  }
  screen::Area a = screen::TakeChanged();
  if (texture && !a.Empty()) {
    size_t stride = static_cast<size_t>(a.width) * 4;
    upload.resize(stride * a.height);
    if (screen::CopyRgba(a, upload.data(), stride)) {
      SDL_Rect r{a.x, a.y, a.width, a.height};
      SDL_UpdateTexture(texture, &r, upload.data(), static_cast<int>(stride));
    }
    redraw = true;
  }
  if (!redraw) return;
  redraw = false;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (texture) {
    SDL_Rect screenRect{0, 0, width * zoom, height * zoom};
    SDL_RenderCopy(renderer, texture, nullptr, &screenRect);
  }
  DrawFrame();
  SDL_RenderPresent(renderer);
}

void DeviceWindow::State::Fill(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  SDL_SetRenderDrawColor(renderer, r, g, b, 255);
  SDL_Rect rect{x * zoom, y * zoom, w * zoom, h * zoom};
  SDL_RenderFillRect(renderer, &rect);
}

void DeviceWindow::State::Outline(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Fill(x, y, w, 1, r, g, b);
  Fill(x, y + h - 1, w, 1, r, g, b);
  Fill(x, y, 1, h, r, g, b);
  Fill(x + w - 1, y, 1, h, r, g, b);
}

void DeviceWindow::State::DrawFrame() {
  // A dark strip like the device's lower bezel, its buttons a little lighter.
  Fill(0, height, width, kFrameHeight, 0x2B, 0x2F, 0x36);
  Fill(0, height, width, 1, 0x16, 0x18, 0x1C);
  const uint8_t ink[3] = {0xD8, 0xDD, 0xE5};
  for (Button b : {Button::SoftKey1, Button::Rotate, Button::Shot, Button::SoftKey2}) {
    Box box = ButtonBox(b, width, height);
    bool down = b == pressed;
    // The face with its corners cut, for a rounded look.
    uint8_t fr = down ? 0x5D : 0x46, fg = down ? 0x7F : 0x4C, fb = down ? 0xB8 : 0x56;
    Fill(box.x + 1, box.y, box.w - 2, box.h, fr, fg, fb);
    Fill(box.x, box.y + 1, 1, box.h - 2, fr, fg, fb);
    Fill(box.x + box.w - 1, box.y + 1, 1, box.h - 2, fr, fg, fb);
    int cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    switch (b) {
      case Button::SoftKey1:
      case Button::SoftKey2: {
        // The label the menu bar shows above the key.
        int i = b == Button::SoftKey1 ? 0 : 1;
        if (labels[i]) {
          SDL_Rect at{(cx - labelWidth[i] / 2) * zoom, box.y * zoom, labelWidth[i] * zoom, labelHeight[i] * zoom};
          SDL_RenderCopy(renderer, labels[i], nullptr, &at);
        }
        break;
      }
      case Button::Rotate:
        // The device as it will be: landscape from portrait and back.
        if (height >= width) {
          Outline(cx - 6, cy - 4, 12, 8, ink[0], ink[1], ink[2]);
          Fill(cx + 3, cy - 1, 2, 2, ink[0], ink[1], ink[2]);
        } else {
          Outline(cx - 4, cy - 6, 8, 12, ink[0], ink[1], ink[2]);
          Fill(cx - 1, cy + 3, 2, 2, ink[0], ink[1], ink[2]);
        }
        break;
      case Button::Shot:
        // A camera: body, viewfinder and lens.
        Outline(cx - 6, cy - 3, 12, 8, ink[0], ink[1], ink[2]);
        Fill(cx - 4, cy - 5, 4, 2, ink[0], ink[1], ink[2]);
        Fill(cx - 1, cy, 3, 3, ink[0], ink[1], ink[2]);
        break;
      case Button::None:
        break;
    }
  }
}

}  // namespace selenodia::today
