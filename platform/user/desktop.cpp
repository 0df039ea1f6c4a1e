/*
 * desktop.cpp: the desktop window across the processes of a device
 * (selenodia/desktop.h), and the time it takes to wait on the device.
 *
 * The server holds an exclusive lock on "desktop.lock" in the device folder
 * while it serves and listens on the socket "desktop.socket" beside it, so
 * a socket left by a server that died is recognised (nobody holds the lock)
 * and replaced. A listener thread accepts connections from processes of the
 * same user and reads one request from each: a sent or posted message.
 * It queues the request for the serving thread and wakes it; that thread
 * handles it the next time it looks for messages, through its own desktop
 * window, and answers a sent message with its result. A posted message is
 * acknowledged as soon as it is queued. A message box asked for by another
 * process is shown by the serving thread like one of its own (modal, on
 * this process's screen) and its answer sent back. Requests are fixed records checked
 * field by field; anything else closes the connection unanswered.
 *
 * A sender connects, writes its request and waits for the answer on the
 * device clock (see desktop.h); a helper thread reads the answer and wakes
 * the waiting thread, so that the wait goes through the same sleeper and
 * wait hook as every other waiting loop.
 */
#include "selenodia/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

#include "kernel/kernel.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "user/internal.h"

namespace fs = std::filesystem;

namespace selenodia::user {

namespace {

constexpr uint32_t kMagic = 0x4B534453;  // "SDSK"
constexpr uint32_t kSend = 1;
constexpr uint32_t kPost = 2;
constexpr uint32_t kMessageBox = 3;  // wParam: the MB_* type; lParam: the caption's length; text: caption, then text
constexpr uint32_t kNoText = 0xFFFFFFFFu;  // lParam is a value
constexpr uint32_t kMaxText = 1024;       // UTF-16 units of a carried text
constexpr uint32_t kHandled = 0;
constexpr uint32_t kQueued = 1;

struct RequestHeader {
  uint32_t magic;
  uint32_t kind;
  uint32_t message;
  uint32_t textLength;
  uint64_t wParam;
  int64_t lParam;
};

struct Request {
  RequestHeader header;
  char16_t text[kMaxText + 1];
};

struct Reply {
  uint32_t magic;
  uint32_t status;
  int64_t result;
};

/* One message from another process, waiting for the serving thread. */
struct Incoming {
  int fd = -1;  // the sender's connection, for the answer; -1 once answered
  uint32_t kind = kSend;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool hasText = false;
  std::u16string text;
};

/* A message box's caption and text as one carried text. */
std::u16string BoxText(std::u16string_view caption, std::u16string_view text) {
  std::u16string all(caption.substr(0, kMaxText));
  all += text.substr(0, kMaxText - all.size());
  return all;
}

struct Server {
  bool serving = false;
  fs::path folder;
  int lockFd = -1;
  int listenFd = -1;
  int wake[2] = {-1, -1};  // tells the listener to stop
  std::thread listener;
  std::thread::id thread;  // the serving thread
  std::deque<Incoming> incoming;  // guarded by Mutex()
};

Server& S() {
  static auto* s = new Server;
  return *s;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

/* The socket address of the device folder; a folder whose path is too long
 * for an address is reached through a descriptor of it (`dirFd`, to be
 * closed by the caller). False when the folder cannot be opened. */
bool SocketAddress(const fs::path& folder, sockaddr_un* address, int* dirFd) {
  *dirFd = -1;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::string path = (folder / "desktop.socket").string();
  if (path.size() >= sizeof address->sun_path) {
    *dirFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (*dirFd < 0) return false;
    path = "/proc/self/fd/" + std::to_string(*dirFd) + "/desktop.socket";
  }
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool SameUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
}

void SendReply(int fd, uint32_t status, LRESULT result) {
  Reply r{kMagic, status, static_cast<int64_t>(result)};
  send(fd, &r, sizeof r, MSG_NOSIGNAL);
}

/* Reads and checks one request; false for anything malformed. */
bool ReadRequest(int fd, Incoming* out) {
  Request request;
  ssize_t n = recv(fd, &request, sizeof request, MSG_DONTWAIT);
  if (n < static_cast<ssize_t>(sizeof(RequestHeader))) return false;
  const RequestHeader& h = request.header;
  if (h.magic != kMagic || (h.kind != kSend && h.kind != kPost && h.kind != kMessageBox)) return false;
  size_t textBytes = static_cast<size_t>(n) - sizeof(RequestHeader);
  if (h.textLength == kNoText) {
    if (textBytes != 0) return false;
  } else if (h.textLength > kMaxText || textBytes != h.textLength * sizeof(char16_t)) {
    return false;
  }
  if (h.kind == kMessageBox && (h.textLength == kNoText || h.lParam < 0 || h.lParam > h.textLength)) return false;
  out->kind = h.kind;
  out->message = h.message;
  out->wParam = static_cast<WPARAM>(h.wParam);
  out->hasText = h.textLength != kNoText;
  if (out->hasText) out->text.assign(request.text, h.textLength);
  if (!out->hasText || h.kind == kMessageBox) out->lParam = static_cast<LPARAM>(h.lParam);
  return true;
}

/* Queues a request for the serving thread and wakes it. */
void Deliver(Incoming in) {
  Lock lock(Mutex());
  Server& s = S();
  if (!s.serving) {
    CloseFd(in.fd);
    return;
  }
  s.incoming.push_back(std::move(in));
  Touch(QueueOf(s.thread));
}

void Listen(int listenFd, int wakeFd) {
  std::vector<pollfd> fds{{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    for (size_t i = fds.size(); i-- > 2;) {
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      fds.erase(fds.begin() + static_cast<long>(i));
      Incoming in;
      if (!ReadRequest(fd, &in)) {
        close(fd);
        continue;
      }
      if (in.kind == kPost) {
        // Queued, and only then told so: the sender may go on.
        Deliver(std::move(in));
        SendReply(fd, kQueued, 1);
        close(fd);
      } else {  // answered once handled
        in.fd = fd;
        Deliver(std::move(in));
      }
    }
    if (fds[1].revents & POLLIN) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0 && SameUser(fd)) fds.push_back(pollfd{fd, POLLIN, 0});
      else if (fd >= 0) close(fd);
    }
  }
  for (size_t i = 2; i < fds.size(); ++i) close(fds[i].fd);
}

/* Connects to the server of this process's device; -1 when there is none
 * (or this process is it). */
int Connect() {
  fs::path folder;
  {
    Lock lock(Mutex());
    if (S().serving) return -1;
  }
  folder = device::Folder();
  sockaddr_un address;
  int dirFd;
  if (!SocketAddress(folder, &address, &dirFd)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) CloseFd(fd);
  if (dirFd >= 0) close(dirFd);
  if (fd >= 0 && !SameUser(fd)) CloseFd(fd);
  return fd;
}

/* Writes one request; `text` (at most kMaxText units) is carried when
 * `hasText`. */
bool WriteRequest(int fd, uint32_t kind, UINT msg, WPARAM wParam, LPARAM lParam, bool hasText,
                  std::u16string_view text) {
  Request request;
  std::memset(&request.header, 0, sizeof request.header);
  request.header.magic = kMagic;
  request.header.kind = kind;
  request.header.message = msg;
  request.header.wParam = static_cast<uint64_t>(wParam);
  request.header.lParam = static_cast<int64_t>(lParam);
  request.header.textLength = kNoText;
  size_t bytes = sizeof(RequestHeader);
  if (hasText) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(text.size(), kMaxText));
    std::memcpy(request.text, text.data(), n * sizeof(char16_t));
    request.header.textLength = n;
    bytes += n * sizeof(char16_t);
  }
  return send(fd, &request, bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes);
}

/* A message for the desktop window: its text lParam carried. */
bool WriteMessage(int fd, uint32_t kind, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_WININICHANGE || !lParam) return WriteRequest(fd, kind, msg, wParam, lParam, false, {});
  const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
  size_t n = 0;
  while (n < kMaxText && text[n]) ++n;
  return WriteRequest(fd, kind, msg, wParam, 0, true, std::u16string_view(text, n));
}

/* Reads the answer on a helper thread and wakes the waiting thread. */
class ReplyWaiter {
 public:
  explicit ReplyWaiter(int fd) : fd_(fd), waiter_(std::this_thread::get_id()) {
    thread_ = std::thread([this] {
      Reply r{};
      ssize_t n;
      do n = recv(fd_, &r, sizeof r, 0);
      while (n < 0 && errno == EINTR);
      if (n == static_cast<ssize_t>(sizeof r) && r.magic == kMagic) result_ = static_cast<LRESULT>(r.result);
      else lost_ = true;
      Lock lock(Mutex());
      done_ = true;
      Touch(QueueOf(waiter_));
    });
  }
  ~ReplyWaiter() {
    shutdown(fd_, SHUT_RDWR);  // ends a read still waiting
    thread_.join();
  }
  /* Answered (or the server went away: *lost). */
  bool Done(LRESULT* result, bool* lost) {
    Lock lock(Mutex());
    if (!done_) return false;
    *result = result_;
    *lost = lost_;
    return true;
  }

 private:
  int fd_;
  std::thread::id waiter_;
  std::thread thread_;
  bool done_ = false;  // guarded by Mutex()
  bool lost_ = false;
  LRESULT result_ = 0;
};

/* Waits in real time for the listener's acknowledgement of a post. */
bool WaitForQueued(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n;
  do n = poll(&p, 1, 5000);
  while (n < 0 && errno == EINTR);
  Reply r{};
  return n == 1 && recv(fd, &r, sizeof r, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof r) && r.magic == kMagic &&
         r.status == kQueued;
}

// The server stops when the process moves to another device.
[[maybe_unused]] const bool stopsOnDeviceChange =
    (device::OnDeviceChange([] { selenodia::desktop::StopServing(); }), true);

/* Waits on the device clock for the server's answer to a request written
 * to `fd`, then closes it: true with the answer, or with *timedOut; false
 * when the server ended before it answered. A negative `timeoutMs` waits
 * for ever. */
bool AwaitReply(int fd, long long timeoutMs, LRESULT* result, bool* timedOut) {
  *timedOut = false;
  LRESULT answer = 0;
  bool lost = false;
  {
    ReplyWaiter waiter(fd);
    long long deadline = clock::Now() + timeoutMs * clock::kTicksPerMillisecond;
    auto realDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      unsigned long long stamp = ActivityStamp();
      if (waiter.Done(&answer, &lost)) break;
      if (timeoutMs < 0) {  // no time-out
        Idle(clock::kNever, stamp);
        continue;
      }
      long long left = (deadline - clock::Now() + clock::kTicksPerMillisecond - 1) / clock::kTicksPerMillisecond;
      if (clock::IsFixed()) {
        // The clock stands still unless a test passes the time: real time
        // bounds the wait.
        long long real = std::chrono::duration_cast<std::chrono::microseconds>(
                             realDeadline - std::chrono::steady_clock::now()).count();
        left = std::min(left, std::max(0LL, (real + 999) / 1000));
      }
      if (left <= 0) {
        *timedOut = true;
        break;
      }
      Idle(left, stamp);
    }
  }
  close(fd);
  if (*timedOut) return true;
  if (lost) return false;  // the server ended before it answered: nobody is there now
  *result = answer;
  return true;
}

}  // namespace

bool RemoteDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool post, long long timeoutMs, LRESULT* result,
                          bool* timedOut) {
  *timedOut = false;
  int fd = Connect();
  if (fd < 0) return false;
  if (!WriteMessage(fd, post ? kPost : kSend, msg, wParam, lParam)) {
    close(fd);
    return false;
  }
  if (!post) return AwaitReply(fd, timeoutMs, result, timedOut);
  bool queued = WaitForQueued(fd);
  close(fd);
  if (queued) *result = TRUE;
  return queued;
}

void DispatchIncomingDesktopMessages() {
  for (;;) {
    Incoming in;
    HWND desktop;
    {
      Lock lock(Mutex());
      Server& s = S();
      if (s.incoming.empty() || s.thread != std::this_thread::get_id()) return;
      in = std::move(s.incoming.front());
      s.incoming.pop_front();
    }
    if (in.kind == kMessageBox) {
      // Shown here as this process's own; answered when a person (or this
      // process's script) answers it.
      size_t split = static_cast<size_t>(in.lParam);
      std::u16string caption = in.text.substr(0, split), text = in.text.substr(split);
      int answer = MessageBoxW(nullptr, text.c_str(), caption.c_str(), static_cast<UINT>(in.wParam));
      SendReply(in.fd, kHandled, answer);
      close(in.fd);
      continue;
    }
    desktop = GetDesktopWindow();
    if (in.kind == kPost && !in.hasText) {
      // Queued here as it was there, behind what this process posted.
      PostMessageW(desktop, in.message, in.wParam, in.lParam);
      continue;
    }
    // A text must live until the window is done with it: handled at once.
    LPARAM lParam = in.hasText ? reinterpret_cast<LPARAM>(in.text.c_str()) : in.lParam;
    LRESULT r = SendMessageW(desktop, in.message, in.wParam, lParam);
    if (in.fd >= 0) {
      SendReply(in.fd, kHandled, r);
      close(in.fd);
    }
  }
}

/* How Sleep passes the time on the device: through the sleeper of a test,
 * on a fixed clock by moving it, else in real time. */
void DeviceSleep(DWORD milliseconds) {
  std::function<void(long long)> sleeper = CurrentSleeper();
  if (sleeper && milliseconds) {
    sleeper(milliseconds);
  } else if (clock::IsFixed()) {
    if (milliseconds) clock::Advance(milliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace selenodia::user

namespace selenodia::desktop {

using namespace selenodia::user;

bool Serve(std::string* error) {
  EnsureStarted();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  {
    Lock lock(Mutex());
    Server& s = S();
    if (s.serving && s.folder == device::Folder()) {
      s.thread = std::this_thread::get_id();
      GetDesktopWindow();
      return true;
    }
  }
  StopServing();
  fs::path folder = device::Folder();
  int lockFd = open((folder / "desktop.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return fail("cannot open " + (folder / "desktop.lock").string() + ": " + std::strerror(errno));
  if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd);
    return fail("another Today screen is running on this device");
  }
  sockaddr_un address;
  int dirFd;
  if (!SocketAddress(folder, &address, &dirFd)) {
    close(lockFd);
    return fail("cannot open the device folder " + folder.string());
  }
  // A socket left by a server that ended goes; nobody listens on it.
  std::error_code ec;
  fs::remove(folder / "desktop.socket", ec);
  int listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  mode_t mask = umask(077);
  bool bound = listenFd >= 0 && bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               listen(listenFd, 16) == 0;
  int why = errno;
  umask(mask);
  if (dirFd >= 0) close(dirFd);
  if (!bound) {
    CloseFd(listenFd);
    close(lockFd);
    return fail("cannot listen for the device's desktop window: " + std::string(std::strerror(why)));
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) {
    close(listenFd);
    close(lockFd);
    return fail("cannot serve the device's desktop window");
  }
  GetDesktopWindow();
  Lock lock(Mutex());
  Server& s = S();
  s.serving = true;
  s.folder = folder;
  s.lockFd = lockFd;
  s.listenFd = listenFd;
  s.wake[0] = wake[0];
  s.wake[1] = wake[1];
  s.thread = std::this_thread::get_id();
  s.listener = std::thread(Listen, listenFd, wake[0]);
  return true;
}

void StopServing() {
  std::thread listener;
  std::deque<Incoming> left;
  Server& s = S();
  {
    Lock lock(Mutex());
    if (!s.serving) return;
    s.serving = false;
    listener = std::move(s.listener);
    left.swap(s.incoming);
    if (write(s.wake[1], "x", 1) < 0) {
      // The listener also ends when its end of the pipe closes.
    }
  }
  if (listener.joinable()) listener.join();
  for (Incoming& in : left) CloseFd(in.fd);  // their senders see the server gone
  std::error_code ec;
  fs::remove(s.folder / "desktop.socket", ec);
  CloseFd(s.listenFd);
  CloseFd(s.wake[0]);
  CloseFd(s.wake[1]);
  CloseFd(s.lockFd);  // releases the lock
}

bool Serving() {
  Lock lock(Mutex());
  return S().serving;
}

bool ServedElsewhere() {
  int fd = Connect();
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool AskServer(std::u16string_view caption, std::u16string_view text, unsigned type, int* answer) {
  int fd = Connect();
  if (fd < 0) return false;
  std::u16string carried = BoxText(caption, text);
  size_t captionLength = std::min(caption.size(), carried.size());
  if (!WriteRequest(fd, kMessageBox, 0, type, static_cast<LPARAM>(captionLength), true, carried)) {
    close(fd);
    return false;
  }
  LRESULT result = 0;
  bool timedOut;
  if (!AwaitReply(fd, -1, &result, &timedOut) || result == 0) return false;
  *answer = static_cast<int>(result);
  return true;
}

}  // namespace selenodia::desktop
