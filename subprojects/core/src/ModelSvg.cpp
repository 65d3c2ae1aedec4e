// SVG drawings of the objects of a tree: the walk that writes one file per
// model and the icon document of models that do not draw themselves, which
// embeds the artwork of their category's icon.

#include "velta/core/Model.h"

#include "velta/persistency/Icon.h"
#include "velta/utility/StringEdits.h"
#include "velta/utility/Error.h"

#include <cstdint>
#include <fstream>
#include <ostream>

namespace {

// Icon of a category in the default drawing.
const char *iconName(int category) {
  // The returned name selects the artwork that Model::printSvg embeds. Categories other than 1, 2
  // and 5 share the icon "other", so a new category is drawn without a change here.
  switch (category) {
  case 1:
    return "phase";
  case 2:
    return "stream";
  case 5:
    return "option";
  default:
    return "other";
  }
}

} // namespace

// Draws this model first and then its descendants, appending the name of each written file to the
// caller's list, which is not cleared here.
void Model::printSvgAll(const char *directory, bool tiny, bool raster, unsigned idOffset,
                        std::vector<std::string> &names) const {
  VELTA_LOG(logVerbosity(), 1, "Model::printSvgAll",
            "Entered with tiny = " << (tiny ? "true" : "false")
                                   << " raster = " << (raster ? "true" : "false"));
  VELTA_LOG(logVerbosity(), 2, "Model::printSvgAll", "Print current model");
  // The sum is unsigned and wraps at 32 bits. Id 7 with offset 1000 gives the file "1007.svg".
  const std::uint32_t storedId = static_cast<std::uint32_t>(id()) + idOffset;
  const std::string name = std::to_string(storedId) + ".svg";
  const std::string path = std::string(directory) + "/" + name;
  printSvg(path.c_str(), tiny, raster, idOffset);
  // Added only after printSvg has returned, so a drawing that threw is not listed. The name
  // carries no directory.
  names.push_back(name);
  for (const auto &[tag, child] : children()) {
    VELTA_LOG(logVerbosity(), 2, "Model::printSvgAll",
              "Looking at: " << child->tag() << " type = " << child->type());
    // A child that is not a Model is skipped together with what lies below it, and raises no
    // error.
    if (const auto *model = dynamic_cast<const Model *>(child.get())) {
      VELTA_LOG(logVerbosity(), 2, "Model::printSvgAll", "Print model " << model->fullTag());
      model->printSvgAll(directory, tiny, raster, idOffset, names);
    }
  }
  VELTA_LOG(logVerbosity(), 2, "Model::printSvgAll", "Done");
}

// The default drawing depends on the category alone; the raster flag and the id offset have no
// effect on it.
void Model::printSvg(const char *fileName, bool tiny, bool, unsigned) const {
  writeSvgIcon("Model::printSvg", fileName, Icon(iconName(category()), 100, 100), tiny);
}

void Model::writeSvgIcon(const char *function, const char *fileName, const Icon &icon,
                         bool tiny) {
  std::ofstream file(fileName, std::ios::out | std::ios::trunc);
  if (!file)
    throw ErrorRunTime(function, (std::string("can not write to ") + fileName).c_str());
  printSvgIcon(file, icon, tiny);
  // Closing flushes the buffer, so the second check also catches a write that failed late.
  file.close();
  if (!file)
    throw ErrorRunTime(function, (std::string("can not write to ") + fileName).c_str());
}

std::ostream &Model::printSvgIcon(std::ostream &stream, const Icon &icon, bool tiny) {
  stream << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  // The document type comes without its closing bracket, which is added here.
  stream << svgDocumentType(tiny) << ">\n";
  // The drawing takes its size from the icon. With tiny set, the baseProfile attribute goes along
  // with the document type chosen above.
  stream << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
         << " width=\"" << sixDigits(icon.width()) << "\" height=\"" << sixDigits(icon.height())
         << "\" version=\"1.1\"" << (tiny ? " baseProfile=\"tiny\"" : "") << ">\n";
  icon.printSvg(stream, 0.0, 0.0, "  ");
  stream << "</svg>\n";
  return stream;
}
