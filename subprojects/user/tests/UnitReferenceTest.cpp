// The committed reference page of the units is the one that its generator
// writes from the committed input and the units' registrations: a change to
// either fails here until the page is written again.
#include "QuietKernelComponents.h"

#include "velta/user/UnitReference.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string fileText(const char *path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The number of the first line where the texts differ, and both versions.
std::string firstDifference(const std::string &written, const std::string &committed) {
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

class UnitReference : public kerneltest::QuietKernel {};

TEST_F(UnitReference, TheCommittedPageIsCurrent) {
  std::ifstream input(VELTA_DOCS_DIR "/units.md.in");
  ASSERT_TRUE(input) << "cannot read " VELTA_DOCS_DIR "/units.md.in";
  std::ostringstream page;
  Velta::User::writeUnitReference(input, page);
  const std::string committed = fileText(VELTA_DOCS_DIR "/units.md");
  EXPECT_TRUE(page.str() == committed)
      << "docs/units.md is not the page that docs/units.md.in and the units' registrations "
         "give; write it again with\n  ninja -C BUILD_DIRECTORY unit_reference_page\nand "
         "commit it. First difference at "
      << firstDifference(page.str(), committed);
}

} // namespace
