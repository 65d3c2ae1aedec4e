#pragma once
// The process-wide table of precedence locks of the flowsheet graph: one bit
// per lock number, 1 when the lock is taken. Nothing waits on a lock; the
// table only records which ones are taken. Every bit is clear at start.

#include <cstdint>
#include <memory>

// Number of lock numbers the table holds.
constexpr int MAXLOCKS = 100000000;

class PrecedenceLockTable {
public:
  PrecedenceLockTable();

  int capacity() const { return MAXLOCKS; }
  // A lock number outside 0 .. MAXLOCKS - 1 is a broken invariant.
  bool isTaken(int lock) const;
  void take(int lock);
  void release(int lock);

private:
  struct Unmap {
    void operator()(std::uint32_t *words) const;
  };
  // Mapped from the system, not taken from the heap: the 12.5 MB come as
  // untouched zero pages, so a process pays only for the pages of the locks
  // it hands out. (From the heap, which the program may keep and back with
  // large pages, the allocator would clear all of it and the process would
  // fault in all of it, at every start.)
  std::unique_ptr<std::uint32_t[], Unmap> words_;
};

// The one table of the process, allocated on first use and released at exit.
PrecedenceLockTable &precedenceLocks();
