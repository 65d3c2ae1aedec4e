/*
 * Keeps a calculation count and lists of errors and warnings in each node of a model tree, and
 * passes resets and reports down through the children. Messages filed during a computation stay
 * with the node that raised them until reportMessages runs; it works from the leaves up and
 * appends located copies to each parent, so the root ends up holding the messages of the whole
 * tree. While ProvisionalErrors::depth_ is above zero, a message is marked by its list index as
 * unlogged, and the root logs the marked ones when it reports. Call resetErrors between two
 * reports, because gathering appends without looking for copies already there.
 */
#include "velta/core/Model.h"

#include "velta/core/SolverNleInterface.h"

#include "velta/components/ListComponents.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/QuantityMatrix.h"
#include "velta/persistency/QuantityVector.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Marks the location part of a gathered message: "e @ U1:S01".
const std::string messageMarker = " @ ";

// Whether path is a ":"-joined run of tags that leads from node down to one
// of its descendants.
bool isDescendantPath(const Node &node, const std::string &path) {
  if (path.empty())
    return false;
  // For "U1:S01" the first pass takes "U1" and steps into that child, the second finds no further
  // colon, takes "S01" and ends with true. A single unknown tag makes the whole path invalid.
  const Node *current = &node;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    const std::string tag =
        path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!current->hasChild(tag))
      return false;
    current = &current->child(tag);
    if (colon == std::string::npos)
      return true;
    start = colon + 1;
  }
}

// The copy of a message of child for its parent. A message that child
// gathered from below ends with the marker and a tag path into child's
// subtree: child's tag and ":" go in front of that path. Any other message,
// whatever "@" it may hold, gets the marker and child's tag appended.
std::string gatheredCopy(const std::string &message, const Node &child) {
  // The search runs from the end because the path is the last thing appended, while the text
  // before it may hold the marker too. An "e" from S01 arrives in U1 as "e @ S01"; one level up
  // the path starts at 4, and inserting "U1:" there gives "e @ U1:S01".
  const std::size_t marker = message.rfind(messageMarker);
  if (marker != std::string::npos) {
    const std::size_t pathStart = marker + messageMarker.size();
    if (isDescendantPath(child, message.substr(pathStart))) {
      std::string copy = message;
      copy.insert(pathStart, child.tag() + ":");
      return copy;
    }
  }
  return message + messageMarker + child.tag();
}

// Copies the child's messages into an ancestor's list without logging them:
// each message is logged once, when it is filed, or, recorded without being
// logged, by the root when it reports; the copies keep that mark.
void gatherMessages(const std::vector<std::string> &from, const std::vector<std::size_t> &unlogged,
                    const Node &child, std::vector<std::string> &to,
                    std::vector<std::size_t> &toUnlogged) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    // The mark is taken before the copy is appended, so it equals the copy's index: with two
    // messages already in the parent's list, the child's first one is marked as 2.
    if (std::find(unlogged.begin(), unlogged.end(), i) != unlogged.end())
      toUnlogged.push_back(to.size());
    to.push_back(gatheredCopy(from[i], child));
  }
}

// notComputed finds a filed warning by comparing the full text, so filing and searching must both
// build it through notComputedWarning. The warning for vectors and matrices is worded differently
// and does not match.
const std::string notComputedPrefix = "value not computed (NaN), stored as 0: ";

// Number of NaN elements of a vector or matrix of quantities.
template <class Vector> std::size_t nanElements(const Vector &vector) {
  return static_cast<std::size_t>(
      std::count_if(vector.value().begin(), vector.value().end(),
                    [](const Value &element) { return std::isnan(element.value()); }));
}

// Files a warning for each registered vector or matrix with NaN elements.
template <class Registry> void reportNanElements(Model &model, const Registry &registry) {
  for (const auto &[tag, vector] : registry)
    if (const std::size_t count = nanElements(*vector); count > 0)
      model.reportWarning("values not computed (NaN), stored as 0: " + std::to_string(count) +
                          " of the " + std::to_string(vector->size()) + " elements of " + tag);
}

} // namespace

// The three members are registered in the body, once they have been constructed.
Model::Model(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(std::move(defaults), id, persistency, parent, root),
      nCalculations("nCalculations", "Number of times the model has been calculated", 0, this),
      errors("errors", "Errors from the last computation", 0, std::string(), this),
      warnings("warnings", "Warnings from the last computation", 0, std::string(), this) {
  addVariable(nCalculations);
  addVariable(errors);
  addVariable(warnings);
}

Model::~Model() = default;

// ---------------------------------------------------------------- counter

void Model::incrementCalculations() {
  // The count starts at 0 and is raised by one or set back to 0 here, so a negative value points
  // to the stored data. The check comes before any change to the node.
  if (nCalculations.value() < 0)
    throw ErrorRunTime("Model::incrementCalculations",
                       (fullTag() + " holds nCalculations = " +
                        std::to_string(nCalculations.value()) +
                        ", below zero: the stored case is damaged")
                           .c_str());
  // Filing the text once keeps a long run at the limit from adding the same warning at each
  // calculation.
  if (nCalculations.isAtLimit())
    setWarningOnce("nCalculations stays at " + std::to_string(nCalculations.value()) +
                   ", the most it can count");
  nCalculations += 1;
}

void Model::setPristine() {
  VELTA_LOG(logVerbosity(), 1, "Model::setPristine",
            "Now setting pristine for block " << fullTag());
  nCalculations = 0;
}

void Model::setPristineRecursive() {
  VELTA_LOG(logVerbosity(), 1, "Model::setPristineRecursive",
            "Now setting pristine for block " << fullTag() << " and for all its contained objects");
  setPristine();
  // The children are held as nodes, and the recursion needs each of them to be a Model; the other
  // tree walks below rely on the same.
  for (const auto &[tag, child] : children())
    my_cast<Model *>(child.get(), "Model::setPristineRecursive")->setPristineRecursive();
}

// ---------------------------------------------------------------- messages

void Model::reportError(std::string message) {
  // A provisional message is filed like any other, but its index is remembered. That index is the
  // list size before the append, so the mark must be set ahead of the push_back, and the log line
  // must come before the text is moved away.
  if (ProvisionalErrors::depth_ > 0) {
    VELTA_LOG(verbosity(), 2, "Model::reportError",
              "===== Recording provisional error " << message << " in " << fullTag());
    unloggedErrors_.push_back(errors.size());
  } else
    VELTA_LOG(verbosity() + 9, 2, "Model::reportError",
              "===== Logging error " << message << " in " << fullTag());
  errors.value().push_back(std::move(message));
}

void Model::reportWarning(std::string message) {
  if (ProvisionalErrors::depth_ > 0) {
    VELTA_LOG(verbosity(), 2, "Model::reportWarning",
              "===== Recording provisional warning " << message << " in " << fullTag());
    unloggedWarnings_.push_back(warnings.size());
  } else
    VELTA_LOG(verbosity() + 9, 0, "Model::reportWarning",
              "===== Logging warning " << message << " in " << fullTag());
  warnings.value().push_back(std::move(message));
}

// An empty text means there is nothing to report and is dropped, which lets recordSolve pass on
// texts without checking them.
void Model::setError(std::string message) {
  if (!message.empty())
    reportError(std::move(message));
}

void Model::setErrorOnce(std::string message) {
  // The whole text is compared, so a copy gathered from a child, which carries a location, does
  // not hide the same message raised by this node itself.
  const std::vector<std::string> &held = errors.value();
  if (std::find(held.begin(), held.end(), message) == held.end())
    setError(std::move(message));
}

void Model::setWarningOnce(std::string message) {
  const std::vector<std::string> &held = warnings.value();
  if (std::find(held.begin(), held.end(), message) == held.end())
    setWarning(std::move(message));
}

void Model::setWarning(std::string message) {
  if (!message.empty())
    reportWarning(std::move(message));
}

// The sign of the status picks the list, and 0 files nothing. Convergence is tested separately, so
// a solve with a positive status that also did not converge can file two errors.
void Model::recordSolve(const SolverNleInterface &solver, int status, const std::string &failure) {
  if (status < 0)
    setWarning(solver.statusText(status));
  else if (status > 0)
    setError(solver.statusText(status));
  if (solver.notConverged())
    setError(failure);
}

std::string Model::notComputedWarning(const std::string &tag) { return notComputedPrefix + tag; }

bool Model::notComputed(const Quantity &quantity) const {
  if (std::isnan(quantity.value()))
    return true;
  // A value that was NaN may since have become a plain number, such as the 0 the warning mentions;
  // the warning filed under its tag then still tells. This works until resetErrors empties the
  // list. A child's quantity with the same tag does not interfere, since its copy ends with the
  // child's location.
  const std::vector<std::string> &filed = warnings.value();
  return std::find(filed.begin(), filed.end(), notComputedWarning(quantity.tag())) != filed.end();
}

void Model::reportMessages() {
  VELTA_LOG(logVerbosity(), 1, "Model::reportMessages", "Entered for " << fullTag());
  for (const auto &[tag, quantity] : quantities())
    if (std::isnan(quantity->value()))
      reportWarning(notComputedWarning(tag));
  reportNanElements(*this, quantityVectors());
  reportNanElements(*this, quantityMatrices());
  for (const auto &[tag, node] : children()) {
    Model *child = my_cast<Model *>(node.get(), "Model::reportMessages");
    // The child must report before its lists are copied: only then do they hold its own NaN
    // warnings and all that it gathered from below. The child keeps its messages; the parent
    // receives copies.
    child->reportMessages();
    gatherMessages(child->errors.value(), child->unloggedErrors_, *child, errors.value(),
                   unloggedErrors_);
    gatherMessages(child->warnings.value(), child->unloggedWarnings_, *child, warnings.value(),
                   unloggedWarnings_);
  }
  // By now the marks from the whole tree have been carried up, so the logged texts name the place
  // of origin. On a node that is not the root the marks stay, ready for its parent to gather.
  if (isRoot()) {
    for (std::size_t i : unloggedErrors_)
      if (i < errors.size())
        VELTA_LOG(verbosity() + 9, 2, "Model::reportError",
                  "===== Logging error " << errors.value()[i] << " in " << fullTag());
    for (std::size_t i : unloggedWarnings_)
      if (i < warnings.size())
        VELTA_LOG(verbosity() + 9, 0, "Model::reportWarning",
                  "===== Logging warning " << warnings.value()[i] << " in " << fullTag());
    unloggedErrors_.clear();
    unloggedWarnings_.clear();
  }
  VELTA_LOG(logVerbosity(), 2, "Model::reportMessages",
            "errors = " << errors.size() << " warnings = " << warnings.size() << " for "
                        << fullTag());
}

void Model::resetErrors() {
  VELTA_LOG(logVerbosity(), 1, "Model::resetErrors",
            "Now resetting errors for block " << fullTag());
  // The marks are indices into these lists, so both must be emptied together; a mark left behind
  // would later point at an unrelated message.
  errors.value().clear();
  warnings.value().clear();
  unloggedErrors_.clear();
  unloggedWarnings_.clear();
  for (const auto &[tag, child] : children())
    my_cast<Model *>(child.get(), "Model::resetErrors")->resetErrors();
  VELTA_LOG(logVerbosity(), 2, "Model::resetErrors",
            "errors = " << errors.size() << " warnings = " << warnings.size() << " for "
                        << fullTag());
}

// ---------------------------------------------------------------- input flags

void Model::unSetInput() {
  for (const auto &[tag, quantity] : quantities())
    quantity->unSetInput();
  for (const auto &[tag, child] : children())
    my_cast<Model *>(child.get(), "Model::unSetInput")->unSetInput();
}

// ---------------------------------------------------------------- components

Value &Model::componentQ(const std::string &tag, int i, std::string component) {
  // The name is turned into an index at each call and not kept, so the result follows the current
  // order of the component list.
  return Q(tag, i, components.lookup(component));
}

Value &Model::componentQ(const std::string &tag, std::string component) {
  return Q(tag, components.lookup(component));
}
