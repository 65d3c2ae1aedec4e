#include "velta/persistency/Persistent.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>

#include <pthread.h>
#include <sys/random.h>

namespace {

double now() { return static_cast<double>(std::time(nullptr)); }

// Counts the forks this process is the child of: a forked process seeds its
// generators again, or parent and child would make the same UUIDs.
std::atomic<unsigned> forks{0};
const int forksCounted =
    pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });

// A twister's whole state from the operating system's random source in one
// request, where the generator's own seeding asks for it 4 bytes at a time
// (624 system calls).
boost::random::mt19937 seededTwister() {
  std::array<std::uint32_t, boost::random::mt19937::state_size> words;
  auto *bytes = reinterpret_cast<unsigned char *>(words.data());
  std::size_t filled = 0;
  while (filled < sizeof(words)) {
    const ssize_t got = getrandom(bytes + filled, sizeof(words) - filled, 0);
    if (got > 0)
      filled += static_cast<std::size_t>(got);
    else if (got < 0 && errno != EINTR) {
      // The generator's own seeding, which reports its failure.
      boost::uuids::detail::random_provider provider;
      return boost::random::mt19937(provider);
    }
  }
  auto first = words.begin();
  return boost::random::mt19937(first, words.end());
}

} // namespace

Persistent::Persistent(std::string tag, std::string description, Item *parent, int id)
    : Item(std::move(tag), std::move(description), parent), id_(id), uuid_(generateUuid()),
      createdAt_(now()) {
  if (parent == nullptr)
    setParent(this);
}

Persistent::Persistent(const Persistent &other)
    : Item(other), id_(other.id_), createdAt_(now()) {
  if (other.parent() == &other)
    setParent(this);
}

int Persistent::parentId() const {
  const auto *parent = dynamic_cast<const Persistent *>(this->parent());
  return (parent == nullptr || parent == this) ? id_ : parent->id();
}

std::string Persistent::generateUuid() {
  // One twister per thread, its whole state seeded from the operating
  // system's random source once per thread and process (seeding it per UUID
  // took most of the time of reading a case back). No generator is shared,
  // so no lock is needed.
  (void)forksCounted;
  using Generator = boost::uuids::basic_random_generator<boost::random::mt19937>;
  thread_local std::optional<boost::random::mt19937> twister;
  thread_local std::optional<Generator> generator;
  thread_local unsigned seededAfter = 0;
  const unsigned forked = forks.load(std::memory_order_relaxed);
  if (!generator || seededAfter != forked) {
    generator.reset();
    twister.emplace(seededTwister());
    generator.emplace(*twister);
    seededAfter = forked;
  }
  return boost::uuids::to_string((*generator)());
}
