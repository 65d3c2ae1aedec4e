// The kernel program: one verb per run on the cases of the data source
// "persistency". On success the exit status is 0 and, for the verbs that
// concern a case, its id is the last line of standard output; a failure
// exits with its negative code (status 255 usage, 175 no case, 172
// calculation or export, 163 store). 175 is for an id that names no case;
// a store or a case that cannot be read fails the verb like any failure.
#include "velta/user/CommandLine.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Error.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A run builds some tens of MB of objects and frees little before it ends.
// Faulted in page by page that is thousands of page faults, which on a
// virtual machine cost tens of microseconds each: a third of a calculate,
// paid again by every kernel process. So the heap grows once by a block
// that the system may back with large pages (transparent huge pages on
// request), freed memory stays with the process for reuse instead of being
// handed back and faulted in again, and large buffers come from the heap
// too. Runs first, before the start-up registration allocates.
__attribute__((constructor(101))) void prepareHeap() {
  constexpr std::size_t largePage = std::size_t{2} << 20;
  constexpr std::size_t first = std::size_t{16} << 20;
  constexpr std::size_t pad = std::size_t{48} << 20;
  if (!mallopt(M_MMAP_THRESHOLD, static_cast<int>(first * 2)) ||
      !mallopt(M_TRIM_THRESHOLD, static_cast<int>(pad * 4)) ||
      !mallopt(M_TOP_PAD, static_cast<int>(pad)))
    return;
  void *block = std::malloc(first);
  if (!block)
    return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + largePage - 1) & ~(largePage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(largePage - 1);
  // Only when the block lies in the program break's heap (an instrumented
  // build's allocator keeps its own).
  if (begin < end && end - begin <= first + pad)
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
  std::free(block);
}

} // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  Velta::User::Outcome outcome;
  try {
    initializeKernel();
    outcome = Velta::User::runVerb(arguments);
  } catch (const Error &error) {
    std::cerr << error.message() << std::endl;
    outcome = {Velta::User::failureCode(arguments), std::nullopt};
  } catch (const std::exception &exception) {
    std::cerr << "kernel: " << exception.what() << std::endl;
    outcome = {Velta::User::failureCode(arguments), std::nullopt};
  } catch (...) {
    std::cerr << "kernel: unknown exception" << std::endl;
    outcome = {Velta::User::failureCode(arguments), std::nullopt};
  }
  if (outcome.code >= 0 && outcome.id)
    std::cout << *outcome.id << std::endl;
  std::cout.flush();
  uninitializeKernel();
  std::exit(outcome.code);
}
