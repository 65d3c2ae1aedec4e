/*
 * Loads the model a handle names and runs calculations on it, reporting the outcome as a status
 * code: 0 for success, -81 or -84 otherwise. The constructor does the loading and catches a load
 * Error, so a case can exist without a model; calculateSync() and check() then return the code
 * kept in the record. calculateSync() writes its results back to the store, while check() only
 * recalculates the copy in memory. The two loadModel() overloads do the rebuilding and can be used
 * without a Case.
 */
#include "velta/user/Case.h"

#include "CaseLoading.h"

#include "velta/core/Model.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/user/DataSource.h"
#include "velta/user/StoreConnection.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <iostream>
#include <sstream>

namespace Velta::User {

struct Case::Record {
  std::unique_ptr<Model> model;
  bool test = false;
  bool check = false;
  // The result of an operation on the case without a model: -81 when the
  // id names no stored object, -84 when the store or the case could not be
  // read (the verb fails; the case is not said to be missing).
  int withoutModel = -81;
  // The id and the case that holds it, when that is another object.
  int id = -1;
  int heldBy = -1;
};

namespace {

const std::string rule(80, '=');
const std::string thinRule(80, '-');

std::string json(const Model &model) {
  std::ostringstream text;
  text << model;
  return text.str();
}

// Number of errors filed anywhere in the tree.
std::size_t errorsInTree(const Model &model) {
  // Counts the node's own errors first, then recurses; children that are not Models are skipped
  // along with whatever lies below them.
  std::size_t count = model.errors.size();
  for (const auto &[tag, child] : model.children())
    if (const Model *childModel = dynamic_cast<const Model *>(child.get()))
      count += errorsInTree(*childModel);
  return count;
}

// The calculation of a check: at verbosity + 10, so that the models and
// solvers write their detailed lines.
void calculateVerbosely(Model &model) {
  // The raised verbosity is tied to this local object, so it must be declared before the
  // calculation and stay alive until it returns.
  const VerbosityScope verbose(verbosityGlobal + 10);
  model.calculate(0);
}

// Returns the failure status itself, so that callers can return its result directly; they call it
// only with a count above zero.
int reportErrors(const char *function, std::size_t errors) {
  std::cerr << function << ": the calculation ended with " << errors << " error"
            << (errors == 1 ? "" : "s") << " in the model" << std::endl;
  return -84;
}

} // namespace

std::unique_ptr<Model> loadModel(Persistency &persistency, int id, const std::string &type,
                                 const char *logName) {
  std::unique_ptr<Node> node =
      NodeFactory().create(type, Defaults(), id, &persistency, nullptr, nullptr);
  // Ownership passes in two steps: node keeps the object while my_cast runs, so a throw there
  // still frees it, and it lets go only once model holds the pointer.
  std::unique_ptr<Model> model(my_cast<Model *>(node.get(), logName));
  node.release();
  // The cut table is not stored: a flowsheet rebuilds it from its streams.
  if (auto *flowsheet = dynamic_cast<FlowSheet *>(model.get())) {
    VELTA_LOG_FREE(2, logName, "Define cut streams convergence");
    flowsheet->restoreCuts();
  }
  VELTA_LOG_FREE(2, logName, "initializeNonPersistents");
  model->initializeNonPersistents();
  VELTA_LOG_FREE(2, logName, "Done");
  return model;
}

// Looks up the stored type for callers that have only an id; the other retrieved columns are not
// used.
std::unique_ptr<Model> loadModel(Persistency &persistency, int id) {
  std::string uuid, tag, description, type;
  int parent = 0, root = 0;
  double createdAt = 0, updatedAt = 0;
  persistency.retrieveObject(id, uuid, tag, description, type, parent, root, createdAt,
                             updatedAt);
  return loadModel(persistency, id, type);
}

Case::Case(const Handle &handle) : record_(std::make_unique<Record>()) {
  const char *const name = "Velta::User::Case::Case";
  record_->id = handle.id();
  // An object with id 7 in case 3 gets heldBy 3; a root, whose case id equals its own id, or a
  // negative case id leaves it at -1.
  if (handle.caseId() >= 0 && handle.caseId() != handle.id())
    record_->heldBy = handle.caseId();
  if (!handle.isValid()) {
    record_->withoutModel = handle.namesNoObject() ? -81 : -84;
    return;
  }
  try {
    record_->model = loadCase(handle, name);
  } catch (Error &error) {
    record_->model.reset();
    record_->withoutModel = -84;
    error.append(name);
    std::cerr << error.message() << std::endl
              << name << ": case " << handle.id() << " could not be loaded" << std::endl;
  }
}

Case::~Case() = default;

int Case::setTest() {
  record_->test = true;
  return 0;
}

int Case::setCheck() {
  record_->check = true;
  return 0;
}

bool Case::hasModel() const { return record_->model != nullptr; }

const Model *Case::model() const { return record_->model.get(); }

Model *Case::mutableModel() const { return record_->model.get(); }

int Case::withoutModel() const { return record_->withoutModel; }

// True means refused, with the reason already written to standard error. The caller must ask
// before it calculates or stores anything.
bool Case::refusedInsideCase(const char *caller) const {
  if (record_->heldBy < 0)
    return false;
  std::cerr << "Error was thrown by function: " << caller << std::endl
            << "object " << record_->id << " is not the root of a case, it belongs to the case at "
            << record_->heldBy << ": calculated alone, its state would be stored into that case"
            << std::endl;
  return true;
}

int Case::calculateSync() {
  const char *const name = "Velta::User::Case::calculateSync";
  Model *model = record_->model.get();
  if (!model)
    return withoutModel();
  if (refusedInsideCase(name))
    return -81;
  try {
    // The report covers this calculation, not the messages stored before.
    model->resetErrors();
    model->calculate(0);
    model->reportMessages();
    // Counted before the optional verbose calculation below, so the status returned at the end
    // reflects the calculation whose results were stored.
    const std::size_t errors = model->errors.size();
    VELTA_LOG_FREE(-1, name,
                   "Computation complete with " << errors << " errors and "
                                                << model->warnings.size() << " warnings");
    VELTA_LOG_FREE(-1, name, "Updating results to persistent storage");
    {
      // Results are stored even when errors were counted. The inner block ends the connection's
      // life before success is logged.
      StoreConnection persistency;
      model->update(*persistency);
    }
    VELTA_LOG_FREE(-1, name, "Updated results to persistent storage");
    if (record_->test) {
      VELTA_LOG_FREE(-1, name, rule);
      VELTA_LOG_FREE(-1, name, json(*model));
      VELTA_LOG_FREE(-1, name, rule);
    }
    // Runs after the update, so what this second calculation changes in the model is not written
    // to the store by this call.
    if (record_->check) {
      VELTA_LOG_FREE(-1, name, rule);
      VELTA_LOG_FREE(-1, name, json(*model));
      VELTA_LOG_FREE(-1, name, thinRule);
      calculateVerbosely(*model);
      VELTA_LOG_FREE(-1, name, rule);
    }
    if (record_->test)
      VELTA_LOG_FREE(-1, name, "Now verifying solution");
    return errors > 0 ? reportErrors(name, errors) : 0;
  } catch (Error &error) {
    error.append(name);
    std::cerr << error.message() << std::endl;
    return -84;
  }
}

// Recalculates without touching the store and without asking refusedInsideCase(), so an object
// inside a case can be checked too. Errors are counted over the whole tree.
int Case::check() {
  const char *const name = "Velta::User::Case::check";
  Model *model = record_->model.get();
  if (!model)
    return withoutModel();
  try {
    VELTA_LOG_FREE(-1, name, rule);
    VELTA_LOG_FREE(-1, name, json(*model));
    VELTA_LOG_FREE(-1, name, thinRule);
    // Comes after the dump, which therefore shows the model as it stood before this calculation.
    model->resetErrors();
    calculateVerbosely(*model);
    VELTA_LOG_FREE(-1, name, rule);
    const std::size_t errors = errorsInTree(*model);
    return errors > 0 ? reportErrors(name, errors) : 0;
  } catch (Error &error) {
    error.append(name);
    std::cerr << error.message() << std::endl;
    return -84;
  }
}

} // namespace Velta::User
