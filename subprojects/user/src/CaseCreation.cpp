#include "CaseLoading.h"

#include "velta/user/CaseDescriptor.h"
#include "velta/user/DataSource.h"
#include "velta/user/StoreConnection.h"
#include "velta/user/Operations.h"

#include "velta/core/Model.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <system_error>

namespace Velta::User {

namespace {

std::string printed(const Defaults &defaults) {
  std::ostringstream text;
  defaults.print(text);
  return text.str();
}

Handle storedCase(int id, const Node &root) {
  return Handle(id, root.uuid(), root.type(), root.tag(), root.description(), root.createdAt(),
                root.updatedAt());
}

// The drawings that set-up writes into the working directory (the cascades'
// DOT files) belong to the case: a creation that stores nothing removes
// the ones it wrote and leaves those that were there before.
class DrawingsOfRefusal {
public:
  DrawingsOfRefusal() : before_(drawings()) {}
  void remove() const {
    std::error_code ignored;
    for (const std::filesystem::path &file : drawings())
      if (before_.count(file) == 0)
        std::filesystem::remove(file, ignored);
  }

private:
  static std::set<std::filesystem::path> drawings() {
    std::set<std::filesystem::path> files;
    std::error_code failed;
    for (const auto &entry : std::filesystem::directory_iterator(".", failed))
      if (entry.path().extension() == ".dot")
        files.insert(entry.path());
    return files;
  }
  std::set<std::filesystem::path> before_;
};

// A root that lacks what any calculation of it needs is never stored.
void refuseWhatCannotStandAlone(const std::string &type, Model &model, const char *caller) {
  const std::string shortfall = model.standAloneShortfall();
  if (!shortfall.empty())
    throw ErrorRunTime(
        caller, ("a case of type " + type + " cannot be calculated on its own: " + shortfall)
                    .c_str());
}

// The errors filed anywhere in the tree, joined by "; ".
std::string errorTexts(const Model &model) {
  std::string texts;
  for (std::size_t i = 0; i < model.errors.size(); ++i)
    if (!model.errors[i].empty())
      texts += (texts.empty() ? "" : "; ") + model.errors[i];
  for (const auto &[tag, child] : model.children())
    if (const auto *childModel = dynamic_cast<const Model *>(child.get())) {
      const std::string below = errorTexts(*childModel);
      if (!below.empty())
        texts += (texts.empty() ? "" : "; ") + below;
    }
  return texts;
}

// A lone stream is calculated by one flash of the state it was created
// with: a calculation on the copy read back tells, at the cost of that one
// flash, whether any calculation of the case can succeed. Empty when it
// can; else what the calculation ended with.
std::string loneStreamFailure(Model &loaded) {
  if (loaded.category() != static_cast<int>(Velta::Utility::Category::stream))
    return {};
  const Model::ProvisionalErrors quiet;
  try {
    loaded.calculate(0);
  } catch (Error &failure) {
    return "its flash at the state it was created with fails:\n" + failure.message();
  }
  const std::string texts = errorTexts(loaded);
  if (texts.empty())
    return {};
  return "its flash at the state it was created with ends with errors (" + texts + ")";
}

// Whether a case just stored can be read back as every verb on it reads it,
// and, for a lone stream, calculated. One that cannot could never be
// calculated or exported: it is removed, and the reason is written to
// standard error.
bool loadsBack(const std::string &type, const Handle &stored, const char *caller) {
  try {
    const std::unique_ptr<Model> loaded = loadCase(stored, caller);
    const std::string failed = loneStreamFailure(*loaded);
    if (failed.empty())
      return true;
    std::cerr << caller << ": a case of type " << type << " cannot be calculated on its own: "
              << failed << std::endl;
  } catch (Error &failure) {
    failure.append(caller);
    std::cerr << failure.message() << "The new case of type " << type
              << " could not be read back as stored, so it was not kept" << std::endl;
  }
  remove(stored);
  return false;
}

} // namespace

Handle createCase(std::string type, std::string tag, std::string description,
                  std::string descriptorText, int &error) {
  CaseDescriptor descriptor(std::move(type), std::move(tag), std::move(description));
  try {
    if (!parseCaseDescriptor(descriptor, descriptorText)) {
      // Nothing is created from a text the reader could not follow.
      std::cerr << "Velta::User::createCase: the case descriptor is not valid JSON; nothing "
                   "was created"
                << std::endl;
      error = -93;
      return Handle::invalid();
    }
  } catch (const std::exception &exception) {
    std::cerr << "Velta::User::createCase: the case descriptor holds a value that cannot be "
                 "read: "
              << exception.what() << std::endl;
    error = -93;
    return Handle::invalid();
  }
  VELTA_LOG_FREE(-1, "Velta::User::createCase", "Creating a new model " << printed(descriptor));
  const OptionReads reads;
  Handle handle = createCase_(descriptor.type(), descriptor, descriptor.quantities(), error, true);
  if (error == 0)
    warnUnreadOptions(descriptor, reads);
  return handle;
}

Handle createCase_(const std::string &type, const Defaults &defaults,
                   const std::map<std::string, double> &quantities, int &error, bool drawings) {
  const char *const name = "createCase_";
  std::unique_ptr<Node> node;
  // An id and a flag rather than std::optional: GCC's Release build warns that
  // the optional's value may be used uninitialised across the try block.
  int storedId = 0;
  bool stored = false;
  DrawingsOfRefusal setUpDrawings;
  try {
    VELTA_LOG_FREE(-1, name, "Instantiate flowsheet");
    node = NodeFactory().create(type, defaults, 0, nullptr, nullptr, nullptr);
    Model &model = *my_cast<Model *>(node.get(), name);
    VELTA_LOG_FREE(0, name, "Set user inputs");
    // Only the number changes: unit and flags stay as the model set them.
    for (const auto &[path, value] : quantities)
      model.Q(path).activeValue() = value;
    const DescriptorInputs inputs(model, quantities);
    refuseWhatCannotStandAlone(type, model, name);
    VELTA_LOG_FREE(0, name, "Set up inputs and cuts");
    model.setup();
    // A set-up that fixes an input replaces what the descriptor gave: say so.
    inputs.reportSetUp();
    VELTA_LOG_FREE(-1, name, "Creation complete");
    model.reportMessages();
    VELTA_LOG_FREE(-1, name, "Saving to persistent storage");
    {
      StoreConnection persistency;
      storedId = model.insert(*persistency);
      stored = true;
    }
    VELTA_LOG_FREE(-1, name, "Saved to persistent storage");
    if (!loadsBack(type, storedCase(storedId, model), name)) {
      stored = false;
      setUpDrawings.remove();
      std::cerr << name << ": no case of type " << type << " was stored" << std::endl;
      error = -93;
      return Handle::invalid();
    }
    if (drawings) {
      VELTA_LOG_FREE(-1, name, "Dumping all flowheet objects as tiny SVGs");
      std::vector<std::string> files;
      model.printSvgAll(".", true, true, static_cast<unsigned>(storedId), files);
    }
    error = 0;
    return storedCase(storedId, model);
  } catch (Error &failure) {
    failure.append(name);
    std::cerr << failure.message() << std::endl;
    if (stored && node) {
      // The case is stored: its id is reported, not hidden behind a failure.
      std::cerr << "Warning: case " << storedId
                << " was stored, but its drawings could not all be written" << std::endl;
      error = 0;
      return storedCase(storedId, *node);
    }
    setUpDrawings.remove();
    std::cerr << name << ": no case of type " << type << " was stored" << std::endl;
    error = -93;
    return Handle::invalid();
  }
}

} // namespace Velta::User
