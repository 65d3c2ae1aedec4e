/*
 * Keeps an ordered list of assignments, each pairing a variable with its newly computed value, and
 * moves the variables by successive substitution. A pass calls makeAssignment with a running
 * position: at the end of the list it creates an assignment and its scaler, otherwise it refreshes
 * the stored right-hand side. directstep or wegsteinstep then moves the variables, and deltaseq
 * sums up the remaining error. beginGroup and endGroup enclose the creating calls, because
 * directstep scales the step of a group as one.
 */
#include "velta/flowsheet/SequentialAssembly.h"

#include "velta/utility/Assert.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <iterator>
#include <string>

SequentialAssembly::SequentialAssembly() = default;

SequentialAssembly::~SequentialAssembly() {
  VELTA_LOG(verbosity(), 1, "SequentialAssembly::~SequentialAssembly", "Entered");
}

void SequentialAssembly::makeAssignment(Position &position, Value *lhs, const Value &rhs,
                                        const std::string &tag, const std::string &text,
                                        int index, Velta::Utility::ScalingMode mode, double xmin,
                                        double xmax, const Value &scale) {
  static const char *const name = "SequentialAssembly::makeAssignment";
  VELTA_TRACE_BEGIN
  Assignment *assignment = nullptr;
  // Position moves on only in the other branch, so later passes must make their calls in the order
  // of creation to meet the same assignments.
  if (position == ass_.end()) {
    auto created = std::make_unique<Assignment>(lhs, rhs, tag);
    created->oldLHS = rhs;
    std::string replaced = text;
    const std::string indexed = "[" + std::to_string(index) + "]";
    // Each "[i]" becomes the bracketed index: with index 3, "F[i]" turns into "F[3]". The loop
    // ends because digits in brackets never match "[i]" again.
    for (auto at = replaced.find("[i]"); at != std::string::npos; at = replaced.find("[i]"))
      replaced.replace(at, 3, indexed);
    created->text = replaced;
    assignment = created.get();
    // Taken before the push_back, so the index counts from 0, while the log message below counts
    // from 1.
    created->index = ass_.size();
    created->group = openGroup_;
    ass_.push_back(std::move(created));
    // Pushed together with the assignment, so that both containers keep the same order and length.
    scalers_.push_back(std::make_unique<Scaler>(mode, xmin, xmax, 1.0, 10.0));
    lhs->unSetInput();
    lhs->setOutput();
    VELTA_LOG(verbosity(), 2, name,
              "Setting lhs as " << ass_.size() << "-th variable with scaling = "
                                << scalers_.back()->modeName() << "[" << xmin << ", " << xmax
                                << "]");
  } else {
    assignment = position->get();
    // Must come before either branch below overwrites RHS.
    assignment->oldRHS = assignment->RHS;
    if (isActive(position)) {
      VELTA_LOG(verbosity(), 2, name, "Assigning " << rhs << " - was " << assignment->RHS);
      assignment->RHS = rhs;
    } else {
      VELTA_LOG(verbosity(), 2, name,
                "Assigning " << *assignment->LHSP << " since Assignment is inactive");
      // With both sides equal, an inactive assignment asks for no change of its variable.
      assignment->RHS = *assignment->LHSP;
    }
    ++position;
  }
  assignment->scale = scale;
  VELTA_TRACE_END(name)
}

double SequentialAssembly::deltaseq() {
  double sum = 0.0;
  for (const auto &assignment : ass_)
    sum += assignment->delta();
  VELTA_LOG(verbosity(), 2, "SequentialAssembly::deltaseq",
            "Total error of the " << ass_.size() << " Assignments = " << sum);
  return sum;
}

// A group is named by the index of its first assignment; the name only
// matters when the assignments are created.
void SequentialAssembly::beginGroup() { openGroup_ = static_cast<int>(ass_.size()); }

// The value -1 marks assignments outside a group, which directstep limits one by one.
void SequentialAssembly::endGroup() { openGroup_ = -1; }

void SequentialAssembly::directstep() {
  static const char *const name = "SequentialAssembly::directstep";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name,
            "Entered with damping = " << damping_ << " and maximum relative step change = "
                                      << maxRelativeStepChange_);
  stepLimited_ = false;
  for (auto first = ass_.begin(); first != ass_.end();) {
    // A group is a run of neighbours with the same number. Ungrouped neighbours share -1, so
    // without the test for group >= 0 they would be limited together.
    auto last = std::next(first);
    if ((*first)->group >= 0)
      while (last != ass_.end() && (*last)->group == (*first)->group)
        ++last;
    // Found for the whole group before any member moves, since advancing one could change the
    // magnitudes the others are measured against.
    const double factor = groupLimitFactor(first, last);
    stepLimited_ = stepLimited_ || factor < 1.0;
    // One share for the group keeps the proportions of its step: damping 0.2 and a factor of 0.5
    // give each member 0.4 of its step.
    const double share = (1.0 - damping_) * factor;
    for (; first != last; ++first)
      (*first)->advance(share);
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// The smallest share of the step that keeps every member of the group
// within the limit, each measured against the largest member of the same
// units: the trace flows of a stream are limited by its main flows, not by
// their own size.
double SequentialAssembly::groupLimitFactor(Position first, Position last) const {
  double factor = 1.0;
  for (auto a = first; a != last; ++a) {
    // Member a takes part in its own search, so the reference is at least its own magnitude. Flows
    // of 100 and 0.01 in the same units are both measured against 100.
    double reference = 0.0;
    for (auto b = first; b != last; ++b)
      if ((*b)->LHSP->units() == (*a)->LHSP->units())
        reference = std::max(reference, (*b)->magnitude());
    factor = std::min(factor, (*a)->limitFactor(maxRelativeStepChange_, reference));
  }
  return factor;
}

void SequentialAssembly::wegsteinstep() {
  static const char *const name = "SequentialAssembly::wegsteinstep";
  VELTA_TRACE_BEGIN
  for (auto &assignment : ass_)
    assignment->wegsteinstep();
  VELTA_TRACE_END(name)
}

// Accepts the half-open range from 0 up to but not including 1; NaN fails both checks.
void SequentialAssembly::setMaxRelativeStepChange(double c) {
  VELTA_ASSERT_AS(c >= 0.0, "c >= zero", __FILE__, __LINE__);
  VELTA_ASSERT_AS(c < 1.0, "c < one", __FILE__, __LINE__);
  maxRelativeStepChange_ = c;
}

// A tag names one pair: inserting it again destroys the pair stored before.
void SequentialAssembly::insertCut(const std::string &tag, Stream *in, Stream *out) {
  cuts_[tag] = std::make_unique<CutPair>(CutPair{in, out});
}

void SequentialAssembly::eraseCut(const std::string &tag) { cuts_.erase(tag); }
