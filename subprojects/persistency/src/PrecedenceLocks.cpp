#include "velta/persistency/PrecedenceLocks.h"

#include "velta/utility/Assert.h"

#include <new>

namespace {

constexpr std::size_t bitsPerWord = 32;

} // namespace

PrecedenceLockTable::PrecedenceLockTable()
    : words_(static_cast<std::uint32_t *>(std::calloc(MAXLOCKS / bitsPerWord, sizeof(std::uint32_t)))) {
  if (!words_)
    throw std::bad_alloc();
}

bool PrecedenceLockTable::isTaken(int lock) const {
  VELTA_ASSERT(lock >= 0 && lock < MAXLOCKS);
  const auto n = static_cast<std::size_t>(lock);
  return (words_[n / bitsPerWord] >> (n % bitsPerWord)) & 1u;
}

void PrecedenceLockTable::take(int lock) {
  VELTA_ASSERT(lock >= 0 && lock < MAXLOCKS);
  const auto n = static_cast<std::size_t>(lock);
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
