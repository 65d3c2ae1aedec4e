#pragma once
// What a fuzz target expects of a parser besides not crashing: a broken
// expectation aborts, so that libFuzzer keeps the input and the corpus
// replay fails on it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

inline void fuzzCheck(bool holds, const char *expectation, std::string_view input) {
  if (holds)
    return;
  std::fprintf(stderr, "fuzz expectation broken: %s\ninput: %.*s\n", expectation,
               static_cast<int>(input.size()), input.data());
  std::abort();
}
