/*
 * Keeps one bit per lock number in a table of 32-bit words mapped from the operating system.
 * Anonymous pages arrive zeroed, so each lock starts free, and a page takes memory once it is
 * touched. The callers of precedenceLocks() share one table, built on the first call.
 */
#include "velta/persistency/PrecedenceLocks.h"

#include "velta/utility/Assert.h"

#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t bitsPerWord = 32;
// Rounded up to whole words: 33 locks would take 2 words, 8 bytes.
constexpr std::size_t tableBytes = (MAXLOCKS + bitsPerWord - 1) / bitsPerWord * sizeof(std::uint32_t);

std::uint32_t *mapZeroed() {
  void *table = mmap(nullptr, tableBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (table == MAP_FAILED)
    throw std::bad_alloc();
  return static_cast<std::uint32_t *>(table);
}

} // namespace

void PrecedenceLockTable::Unmap::operator()(std::uint32_t *words) const {
  munmap(words, tableBytes);
}

PrecedenceLockTable::PrecedenceLockTable() : words_(mapZeroed()) {}

bool PrecedenceLockTable::isTaken(int lock) const {
  VELTA_ASSERT(lock >= 0 && lock < MAXLOCKS);
  const auto n = static_cast<std::size_t>(lock);
  return (words_[n / bitsPerWord] >> (n % bitsPerWord)) & 1u;
}

void PrecedenceLockTable::take(int lock) {
  VELTA_ASSERT(lock >= 0 && lock < MAXLOCKS);
  const auto n = static_cast<std::size_t>(lock);
  // Lock 70 is bit 6 of word 2. Taking a taken lock changes nothing, so one release frees it.
  words_[n / bitsPerWord] |= 1u << (n % bitsPerWord);
}

void PrecedenceLockTable::release(int lock) {
  VELTA_ASSERT(lock >= 0 && lock < MAXLOCKS);
  const auto n = static_cast<std::size_t>(lock);
  words_[n / bitsPerWord] &= ~(1u << (n % bitsPerWord));
}

PrecedenceLockTable &precedenceLocks() {
  static PrecedenceLockTable table;
  return table;
}
