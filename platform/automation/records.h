/*
 * automation/records.h: the bounded logs that keep what automation records
 * (menus, message boxes, file choosers, program starts), for the platform
 * folders that keep them: the newest kMaxRecords of each, so a long run
 * (one record per context menu shown) does not grow without end.
 */
#ifndef SELENODIA_AUTOMATION_RECORDS_H
#define SELENODIA_AUTOMATION_RECORDS_H

#include <cstddef>
#include <deque>
#include <vector>

#include "selenodia/automation.h"

namespace selenodia::automation {

/* Records in the order added, the oldest dropped past kMaxRecords. Each
 * record keeps the number Add gave it, so a window that is still open
 * finds its own record (or learns it was dropped). Not locked: its owner
 * keeps it under its own lock. */
template <class R>
class RecordLog {
 public:
  size_t Add(R record) {
    records_.push_back(std::move(record));
    if (records_.size() > kMaxRecords) {
      records_.pop_front();
      ++dropped_;
    }
    return dropped_ + records_.size() - 1;
  }
  /* The record numbered `number`; null once it was dropped or cleared. */
  R* Find(size_t number) {
    return number >= dropped_ && number - dropped_ < records_.size() ? &records_[number - dropped_] : nullptr;
  }
  std::vector<R> All() const { return std::vector<R>(records_.begin(), records_.end()); }
  /* Forgets every record; numbers given before find nothing. */
  void Clear() {
    dropped_ += records_.size();
    records_.clear();
  }

 private:
  std::deque<R> records_;
  size_t dropped_ = 0;  // records before the first one kept
};

}  // namespace selenodia::automation

#endif
