/*
 * Runs the boundary vertex of a flowsheet, where streams begin or end. The tag, "source" or
 * "sink", fixes in the constructor which side may carry streams, and go() checks the attached
 * streams against it before calculating anything. A source then calculates its outlet streams,
 * leaving out those that an enclosing flowsheet already feeds; a sink that passes the checks has
 * no outlets, so the loop does nothing.
 */
#include "velta/flowsheet/Terminator.h"

#include "velta/core/EdgeBase.h"
#include "velta/core/MyCast.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

const char *const Terminator::typeName = "Terminator";

Terminator::Terminator(Defaults defaults, int id, Persistency *persistency, Node *parent,
                       Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      Connectivity(defaults, id, persistency) {
  static const char *const name = "Terminator::Terminator";
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered");
  // Any other tag throws here, which lets go() treat whatever is not "source" as a sink.
  if (tag() == "source") {
    maxNIn = 0;
    maxNOut = -1;
  } else if (tag() == "sink") {
    maxNIn = -1;
    maxNOut = 0;
  } else {
    throw ErrorConnectivity(name, tag().c_str(),
                            "invalid tag for Terminator: only source or sink allowed");
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
}

Terminator::~Terminator() = default;

// Inlet minus outlet, so a net inflow counts as positive.
Value Terminator::massBalance() { return mdotin - mdotout; }

Value Terminator::energyBalance() { return cduty; }

void Terminator::go(SolutionMode mode, int level) {
  static const char *const name = "Terminator::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  // The streams attached and their count come from a stored case, whose
  // ports can disagree: an error of the case, not a fatal assertion.
  const auto refuse = [&](const std::string &fault) {
    throw ErrorConnectivity(name, fullTag().c_str(), fault.c_str());
  };
  if (tag() == "source" && !inlets_.empty())
    refuse("has " + std::to_string(inlets_.size()) + " streams entering it, as a source");
  if (tag() != "source" && !outlets_.empty())
    refuse("has " + std::to_string(outlets_.size()) + " streams leaving it, as a sink");
  VELTA_ASSERT_AS(parent() != nullptr, "parent() != nullptr", __FILE__, __LINE__);
  VELTA_LOG(verbosity(), 2, name, "outlets = " << outlets_.size() << " nOut = " << nOut.value());
  // Empty places count in the size too: three places with nOut = 2 are refused before any stream
  // is calculated. The cast keeps the comparison signed.
  if (static_cast<long long>(outlets_.size()) != nOut.value())
    refuse("has " + std::to_string(outlets_.size()) + " outlet places for the " +
           std::to_string(nOut.value()) +
           " streams it counts (nOut): the ports of its streams do not fit together");
  for (EdgeBase *edge : outlets_) {
    // An empty place passes the count check above, so it has to be skipped here before it is
    // dereferenced.
    if (edge == nullptr)
      continue;
    VELTA_LOG(verbosity(), 2, name, "Processing outlet stream " << edge->fullTag());
    auto *stream = my_cast<Calculatable *>(static_cast<Node *>(edge), name);
    const bool isCut = !edge->cutsource.value().empty();
    VELTA_LOG(verbosity(), 2, name, "stream " << edge->tag() << (isCut ? " is cut" : " is not cut"));
    // Cut streams keep this value even inside a nested flowsheet; only an uncut stream can lose
    // its flash.
    bool flash = true;
    if (!isCut) {
      auto *flowsheetNode = dynamic_cast<Node *>(parent());
      if (flowsheetNode->isRoot()) {
        VELTA_LOG(verbosity(), 2, name, "not inside flowsheet-in-flowsheet");
      } else {
        VELTA_LOG(verbosity(), 2, name, "inside flowsheet-in-flowsheet");
        auto *flowsheet = dynamic_cast<FlowSheet *>(flowsheetNode);
        // The null test comes first because the lookup needs a FlowSheet; a parent that is neither
        // root nor a FlowSheet also skips the flash. Otherwise the stream's own tag finds the
        // outer inlet, and a connected inlet means the state comes from outside.
        if (flowsheet == nullptr ||
            flowsheet->inletConnected(
                static_cast<unsigned>(flowsheet->inletConnection(edge->tag())))) {
          VELTA_LOG(verbosity(), 2, name, "skip flash for stream " << edge->tag());
          flash = false;
        }
      }
    }
    if (flash)
      stream->go(mode, level + 1);
    VELTA_LOG(verbosity(), 2, name, "Processed outlet stream " << edge->tag());
  }
  // Counted once per completed call, even if each outlet was skipped; a refusal throws before
  // reaching this.
  incrementCalculations();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}
