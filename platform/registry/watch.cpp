// The file watch that tells the registry when another process has written:
// inotify on the device folder, for the database and its write-ahead log.
//
// One thread blocks on the watch and runs PollForChanges when either file
// changes, so a write of another process reaches the watching windows at
// once and nothing runs while nothing is written. A commit updates the
// log's index (shared memory, which makes no file event) just after the
// last write to the log, so after each burst of events the thread looks
// again a few times, 5, 25 and 125 ms later, and then blocks again.
// PRAGMA data_version stays the test of whether anything was committed:
// the events of this process's own writes find it unchanged.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "registry/registry.h"
#include "selenodia/device.h"
#include "selenodia/registry.h"

namespace selenodia::registry {

namespace {

struct Watch {
  std::mutex mutex;
  bool started = false;
  int inotify = -1;
  int stop = -1;
  int descriptor = -1;
  std::filesystem::path folder;
  std::string database;  // file names that matter
  std::string log;
  std::thread thread;
};

Watch& watch() {
  static Watch* w = new Watch;  // outlives static destructors
  return *w;
}

// Watches the folder of the device in use (after a change of device).
void Retarget(Watch& w) {
  std::filesystem::path db = DatabasePath();
  std::lock_guard lock(w.mutex);
  if (w.inotify < 0 || (w.descriptor >= 0 && db.parent_path() == w.folder)) return;
  if (w.descriptor >= 0) inotify_rm_watch(w.inotify, w.descriptor);
  w.folder = db.parent_path();
  w.database = db.filename().string();
  w.log = w.database + "-wal";
  w.descriptor = inotify_add_watch(w.inotify, w.folder.c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
}

// Reads every pending event (the descriptor does not block); true when one
// names the database or its log.
bool Relevant(Watch& w) {
  alignas(inotify_event) char buffer[4096];
  bool relevant = false;
  for (;;) {
    ssize_t n = read(w.inotify, buffer, sizeof buffer);
    if (n <= 0) break;
    std::lock_guard lock(w.mutex);
    for (ssize_t at = 0; at < n;) {
      auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->wd == w.descriptor && e->len) {
        std::string name = e->name;
        relevant = relevant || name == w.database || name == w.log;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return relevant;
}

void Run(Watch* w) {
  static const int kLookAgainMs[] = {5, 25, 125};
  int again = -1;  // index into kLookAgainMs, -1 while only an event can come
  for (;;) {
    pollfd fds[2] = {{w->inotify, POLLIN, 0}, {w->stop, POLLIN, 0}};
    int n = poll(fds, 2, again < 0 ? -1 : kLookAgainMs[again]);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (fds[1].revents & POLLIN)) return;
    if (n > 0 && (fds[0].revents & POLLIN)) {
      if (!Relevant(*w)) continue;
      PollForChanges();
      again = 0;
    } else if (n == 0) {
      PollForChanges();
      again = again + 1 < 3 ? again + 1 : -1;
    }
  }
}

void Stop() {
  Watch& w = watch();
  uint64_t one = 1;
  if (w.stop >= 0 && write(w.stop, &one, sizeof one) == sizeof one && w.thread.joinable()) w.thread.join();
}

}  // namespace

void StartWatching() {
  Watch& w = watch();
  {
    std::lock_guard lock(w.mutex);
    if (w.started) return;
    w.started = true;
    w.inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    w.stop = eventfd(0, EFD_CLOEXEC);
    if (w.inotify < 0 || w.stop < 0) return;
  }
  Retarget(w);
  device::OnDeviceChange([] { Retarget(watch()); });
  w.thread = std::thread(Run, &w);
  std::atexit(Stop);
}

}  // namespace selenodia::registry
