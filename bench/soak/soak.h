// The soak run: the real Selenodia.dll in the real Today host on a
// temporary device whose clock is moved on one minute at a time, with the
// user's and the system's changes in between, checked every simulated day.
//
// Between the minute ticks (UT times of each simulated day):
//   every 3 hours   a page switch, by a tap on the Moon or from the menu
//   every hour      a tap or hold on one area in turn (the date, the time or
//                   the rise/set bars, the menu with an action or
//                   dismissed, the action key, the Today screen outside the
//                   item), each question answered in turn OK and Cancel
//   every hour      a selection change
//   03:00, 03:30    the user's skin, then the default skin again, through the
//                   Today settings screen and the item's options (the file
//                   chooser, or Reset; OK saves, and the settings screen's OK
//                   makes the Today screen reload its items)
//   05:00 weekly    one of the locale's formats changed (long date, time,
//                   short date, calendar; alternately away and back), and
//                   three days later the user's text size (the screen metric
//                   change the shell announces)
//   06:00 monthly   another time zone; the observer moves there with the next
//                   reload
//   04:00 weekly    two installer runs of one small package started
//                   together (the second waits for the device's installer
//                   lock), then its removal: each succeeds, and the device
//                   holds the package once, then nothing of it
// Every minute: the item gets exactly one clock message, and on the time
// page it invalidates its digits (the time moved).
// Every day at 21:00, and after the warm-up as the baseline: the item is
// brought to its rise/set page and selected; the GDI objects, the process's
// heap and the item's own heap blocks are taken; its pixels on both pages
// are compared with those of a freshly loaded item brought to the same
// state at the same instant (the five-day cache, the date, the time and the
// Moon as a fresh computation makes them), and so are the objects and the
// item's heap; the unloaded item must have left no heap block; nothing
// may be left in the message queue, no scripted answer unused and no
// question or menu unanswered by its script.
#ifndef SELENODIA_SOAK_H
#define SELENODIA_SOAK_H

#include <cstddef>
#include <string>
#include <vector>

#include "heap.h"

namespace soak {

struct Options {
  int days = 365;
  /* The first instant, UT midnight (ISO 8601). */
  std::string start = "2010-12-27T00:00:00Z";
  /* Prints every day's sample. */
  bool verbose = false;
};

/* GDI objects by kind. */
struct Objects {
  int dcs = 0, bitmaps = 0, pens = 0, brushes = 0, fonts = 0;
  int Total() const { return dcs + bitmaps + pens + brushes + fonts; }
  bool operator==(const Objects&) const = default;
};

/* What one daily check measured. */
struct Sample {
  int day = 0;                /* 0: the baseline after the warm-up */
  char when[32] = {};         /* the device's UT instant (no heap: samples must not grow it) */
  Objects objects;            /* live GDI objects of the process */
  size_t processHeap = 0;     /* bytes in use (mallinfo2) */
  Blocks item;                /* the running item's own blocks */
  Blocks fresh;               /* a freshly loaded item's, in the same state */
};

struct Report {
  std::vector<Sample> samples;
  std::vector<std::string> faults;  /* the first ones, with their instants */
  size_t faultCount = 0;
  long long minutes = 0;
  double seconds = 0;
  /* What happened. */
  long long pixelComparisons = 0, pixelsCompared = 0;
  long long pageSwitches = 0, taps = 0, holds = 0, keys = 0, selections = 0;
  long long questions = 0, menus = 0, starts = 0, fileChoosers = 0;
  long long skinChanges = 0, zoneChanges = 0, formatChanges = 0, metricChanges = 0, reloads = 0;
  long long installerRuns = 0, installerWaits = 0;
  long long positionsSkipped = 0;
  /* The process heap's growth a year, from checks a cycle of the weekly
   * changes apart. */
  bool heapTrendKnown = false;
  double heapTrendPerYear = 0;
};

/* Runs the soak; faults are in the report. */
Report Run(const Options& options);

/* The report as Markdown. */
std::string FormatReport(const Options& options, const Report& report);

}  // namespace soak

#endif
