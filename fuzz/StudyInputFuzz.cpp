// The study files "SensitivityInput.xml" and "Homotopy.xml": each input is
// written to a file and read by both readers (its root element decides which
// one gets past it). A reader either refuses the file with ErrorRunTime or
// gives a study that a run can honour.

#include "FuzzCheck.h"

#include "velta/core/HomotopyInput.h"
#include "velta/core/SensitivityInput.h"
#include "velta/utility/Error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// One file for the whole process, removed at its end.
class InputFile {
public:
  InputFile() {
    const std::string folder = std::filesystem::temp_directory_path().string();
    std::string name = folder + "/velta-fuzz-study-XXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
      std::perror("mkstemp");
      std::abort();
    }
    close(descriptor);
    name_ = name;
  }
  ~InputFile() { std::remove(name_.c_str()); }
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  const std::string &write(const std::uint8_t *data, std::size_t size) {
    FILE *file = std::fopen(name_.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
      std::abort();
    return name_;
  }

private:
  std::string name_;
};

void checkPoints(int points, int lowest, std::string_view text) {
  fuzzCheck(points >= lowest && points <= 999, "points within the bounds a run honours", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static InputFile file;
  const std::string &name = file.write(data, size);
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  try {
    const SensitivityInputXml input(name);
    for (const ControlledVariable &variable : input.controlled) {
      fuzzCheck(!variable.path.empty(), "a controlled variable with a path", text);
      checkPoints(variable.points, 0, text);
      fuzzCheck(std::isfinite(variable.start) && std::isfinite(variable.end),
                "finite start and end", text);
    }
    for (const MonitoredVariable &variable : input.monitored)
      fuzzCheck(!variable.path.empty(), "a monitored variable with a path", text);
  } catch (const Error &) {
  }
  try {
    const HomotopyInputXml input(name);
    checkPoints(input.points, 1, text);
    for (const HomotopyVariable &variable : input.controlled) {
      fuzzCheck(!variable.path.empty(), "a controlled variable with a path", text);
      fuzzCheck(std::isfinite(variable.start) && std::isfinite(variable.end),
                "finite start and end in SI", text);
    }
  } catch (const Error &) {
  }
  return 0;
}
