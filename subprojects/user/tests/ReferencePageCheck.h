#pragma once
// Whether a committed reference page is the one that its generator writes
// from the committed input: a change to either fails the test until the
// page is written again.

#include <gtest/gtest.h>

#include <fstream>
#include <iosfwd>
#include <sstream>
#include <string>

namespace referencepage {

inline std::string fileText(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The number of the first line where the texts differ, and both versions.
inline std::string firstDifference(const std::string &written, const std::string &committed) {
  std::istringstream a(written), b(committed);
  std::string lineA, lineB;
  for (int n = 1;; ++n) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB)
      return "the last line break";
    if (!moreA || !moreB || lineA != lineB)
      return "line " + std::to_string(n) + ", written:\n  " + (moreA ? lineA : "(end)") +
             "\ncommitted:\n  " + (moreB ? lineB : "(end)");
  }
}

// page (as "units.md", in the docs folder) against what write makes of its
// input page + ".in"; target is the build's target that writes it.
inline void expectCurrent(const std::string &page, void (*write)(std::istream &, std::ostream &),
                          const std::string &source, const std::string &target) {
  const std::string folder = VELTA_DOCS_DIR "/";
  std::ifstream input(folder + page + ".in");
  ASSERT_TRUE(input) << "cannot read " << folder << page << ".in";
  std::ostringstream written;
  write(input, written);
  const std::string committed = fileText(folder + page);
  EXPECT_TRUE(written.str() == committed)
      << "docs/" << page << " is not the page that docs/" << page << ".in and " << source
      << " give; write it again with\n  ninja -C BUILD_DIRECTORY " << target
      << "\nand commit it. First difference at " << firstDifference(written.str(), committed);
}

} // namespace referencepage
