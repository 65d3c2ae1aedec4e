// Cuts of a flowsheet: tearing a recycle stream S (A -> B) into S (A ->
// "sink") and S + "bis" ("source" -> B), undoing it, and rebuilding the
// record of the cuts of a restored flowsheet.

#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/flowsheet/FlowSheetPrivate.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

bool anyInput(const Object &object) {
  for (const auto &[tag, quantity] : object.quantities())
    if (quantity->input())
      return true;
  return false;
}

// The components that the feeds of the flowsheet bring, by the flows of
// each feed's own representation; none where a feed's representation does
// not fit its phase (its own calculation reports that). The feeds are
// looked for among the streams at the flowsheet's inlets, in tag order: a
// look at every unit and stream for each cut made tearing a chain of
// recycles grow with the square of its units.
std::vector<bool> fedComponents(FlowSheet &flowsheet,
                                const std::map<std::string, std::string> &inletPortOfStream) {
  std::vector<bool> fed(static_cast<std::size_t>(NCOMPONENTS), false);
  try {
    for (const auto &[tag, port] : inletPortOfStream) {
      auto *feed =
          flowsheet.hasChild(tag) ? dynamic_cast<Stream *>(&flowsheet.child(tag)) : nullptr;
      if (feed == nullptr || feed->fromTAG.value() != "source" || !feed->cutsource.value().empty())
        continue;
      feed->Tphase->calculateX(static_cast<Velta::Utility::MassBalanceMode>(
          Velta::Utility::massBalanceModeIndex(feed->flowoption.value())));
      for (std::size_t i = 0; i < fed.size(); ++i)
        fed[i] = fed[i] || feed->Tphase->mdotcomps[i].value() > 0.0;
    }
  } catch (const Error &) {
    fed.assign(fed.size(), false);
  }
  return fed;
}

// An estimate that nobody gave (the plain one of a new stream: every
// component in equal shares) holding a component that the feeds do not
// bring, while they bring some.
bool holdsUnfedComponents(FlowSheet &flowsheet,
                          const std::map<std::string, std::string> &inletPortOfStream,
                          const Stream &estimate) {
  if (anyInput(*estimate.Tphase))
    return false;
  const std::vector<bool> fed = fedComponents(flowsheet, inletPortOfStream);
  if (std::find(fed.begin(), fed.end(), true) == fed.end())
    return false;
  for (std::size_t i = 0; i < fed.size(); ++i)
    if (!fed[i] && estimate.Tphase->mdotcomps[i].value() > 0.0)
      return true;
  return false;
}

} // namespace

void FlowSheet::addCut(const std::string &s) {
  static const char *const name = "FlowSheet::addCut";
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag() << " with s = " << s);
  auto *S = my_cast<Stream *>(&child(s), name);
  VELTA_LOG(verbosity(), 2, name, "Calculating " << S->tag());
  const std::size_t known = S->errors.value().size();
  {
    const ProvisionalErrors provisional;
    S->calculate(0);
  }
  // An estimate that the stream cannot hold is no start. A recycle of
  // Peng-Robinson streams left at the plain estimate (all eleven
  // components, whose solids and the fluid's liquid are two liquids)
  // filled the loop with solids that no feed brings: every flash of the
  // loop failed, and Newton's method with them. Nor is the plain estimate
  // where the stream holds it: its solids made a drum's dew point
  // impossible, its salt went into a packed column, and those loops failed
  // too. The recycle starts empty; the first pass fills it with what the
  // feeds bring.
  if (S->errors.value().size() > known ||
      holdsUnfedComponents(*this, private_->reverseInletMap_, *S)) {
    VELTA_LOG(verbosity(), 0, name,
              "The estimate of " << S->tag() << " is no start of the recycle: starting it empty");
    S->resetErrors();
    *S *= Value(0.0);
    S->calculate(0);
  }
  S->unSetInput();
  VELTA_LOG(verbosity(), 2, name, "Adding cut " << S->tag());
  VELTA_LOG(verbosity(), 2, name, "stream->fromTAG = " << S->fromTAG.value());
  VELTA_LOG(verbosity(), 2, name, "stream->toTAG = " << S->toTAG.value());
  VELTA_ASSERT(S->fromTAG.value() != "source");
  VELTA_ASSERT(S->toTAG.value() != "sink");
  const std::string bisTag = s + "bis";
  const std::string description = S->description().empty() ? "cut" : S->description() + " cut";
  auto *T = my_cast<Stream *>(&addChild(S->type(), S->defaults().relay(bisTag, description)),
                              name);
  T->assign(*S);
  S->cutdest = bisTag;
  const std::string B = S->toTAG.value();
  VELTA_LOG(verbosity(), 2, name, "Adding edge source -> " << B);
  taskGraph().addEdge("source", B, T);
  auto *source = my_cast<Connectivity *>(&child("source"), name);
  auto *sink = my_cast<Connectivity *>(&child("sink"), name);
  auto *b = my_cast<Connectivity *>(&child(B), name);
  std::string p = "out";
  source->attach(T, p);
  std::string bPort = S->toPort.value();
  b->detach(bPort);
  b->attach(T, bPort);
  S->toPort = bPort;
  std::string q = "in";
  sink->attach(S, q);
  VELTA_LOG(verbosity(), 2, name, "Removing edge " << S->fromTAG.value() << " -> " << B);
  // Only the edge of S: other streams from A to B keep their precedence.
  taskGraph().removeEdge(s);
  T->fromTAG = std::string("source");
  T->toTAG = B;
  T->fromPort = p;
  T->toPort = S->toPort.value();
  S->toTAG = std::string("sink");
  S->toPort = q;
  taskGraph().addEdge(S->fromTAG.value(), "sink", S);
  private_->addCut_(bisTag, s);
}

void FlowSheet::removeCut(const std::string &s) {
  static const char *const name = "FlowSheet::removeCut";
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag() << " with s = " << s);
  const std::string bisTag = s + "bis";
  private_->removeCut_(bisTag, s);
  auto *S = my_cast<Stream *>(&child(s), name);
  VELTA_ASSERT_AS(S->tag() == s, "stream->tag() == s", __FILE__, __LINE__);
  VELTA_LOG(verbosity(), 2, name, "Removing edge " << S->fromTAG.value() << "-> sink");
  taskGraph().removeEdge(s);
  VELTA_LOG(verbosity(), 2, name,
            "Detaching port " << S->fromPort.value() << " in " << S->fromTAG.value());
  my_cast<VertexBase *>(&child(S->fromTAG.value()), name)->detach(S->fromPort.value());
  VELTA_LOG(verbosity(), 2, name, "Detaching port " << S->toPort.value() << " in sink");
  my_cast<VertexBase *>(&child("sink"), name)->detach(S->toPort.value());
  auto *T = my_cast<Stream *>(&child(bisTag), name);
  VELTA_ASSERT_AS(T->tag() == bisTag, "stream_bis->tag() == s + \"bis\"", __FILE__, __LINE__);
  VELTA_LOG(verbosity(), 2, name, "Removing edge source -> " << T->toTAG.value());
  taskGraph().removeEdge(bisTag);
  VELTA_LOG(verbosity(), 2, name, "Detaching port " << T->fromPort.value() << " in source");
  my_cast<VertexBase *>(&child("source"), name)->detach(T->fromPort.value());
  VELTA_LOG(verbosity(), 2, name,
            "Detaching port " << T->toPort.value() << " in " << T->toTAG.value());
  my_cast<VertexBase *>(&child(T->toTAG.value()), name)->detach(T->toPort.value());
  std::string fromPort = S->fromPort.value(), toPort = T->toPort.value();
  private_->postMakeEdge_(*S, S->fromTAG.value(), fromPort, T->toTAG.value(), toPort);
  prune(bisTag);
  VELTA_LOG(verbosity(), 2, name, "Done");
}

void FlowSheet::restoreCuts() {
  static const char *const name = "FlowSheet::restoreCuts";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  for (const auto &[tag, child] : children()) {
    if (auto *stream = dynamic_cast<Stream *>(child.get());
        stream != nullptr && !stream->cutsource.value().empty()) {
      VELTA_LOG(verbosity(), 2, name,
                "Restoring cut(" << tag << ", " << stream->cutsource.value() << ")");
      private_->addCut_(tag, stream->cutsource.value());
      VELTA_LOG(verbosity(), 2, name, "Estimating cut");
      stream->setFlash(0);
      stream->estimate(stream->P, stream->T);
    }
    if (auto *nested = dynamic_cast<FlowSheet *>(child.get()))
      nested->restoreCuts();
  }
}
