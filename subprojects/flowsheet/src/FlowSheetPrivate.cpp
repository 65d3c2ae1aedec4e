/*
 * Keeps the inside of a flowsheet consistent: the task graph of units and streams, the ports they
 * are attached to, the record of cut streams and the transfer of stream states across the
 * flowsheet boundary. Child objects carry the connectivity as tags and port names; build() turns
 * these into graph edges and attachments, and postMakeEdge_ does the reverse for a new edge,
 * writing them back to the stream. The port-to-stream maps are shared: the connection checks guard
 * them, and copyInlets and copyOutlets walk them to exchange states with the outer streams.
 * Streams from "source" and to "sink" form that boundary, and the halves of a cut stream end there
 * too.
 */
#include "velta/flowsheet/FlowSheetPrivate.h"

#include "velta/core/MyCast.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/utility/StringEdits.h"

FlowSheet::Private::Private(FlowSheet *q)
    : q_(q), taskGraph_(std::make_unique<TaskGraph>()), solver_(0, q) {}

FlowSheet::Private::~Private() = default;

// Makes two passes over the children, because an edge names its end vertices by tag: every vertex
// has to be in the graph before the first addEdge, whatever the order of the children. Tags and
// ports are read from the edges and not written back. A throw on a bad port name leaves what was
// connected up to then in place.
void FlowSheet::Private::build() {
  static const char *const name = "FlowSheet::Private::build";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_LOG(verbosity(), 2, name, "Restoring Vertexes");
  for (const auto &[tag, child] : q_->children()) {
    VELTA_LOG(verbosity(), 2, name, "Looking at " << tag << " of type " << child->type());
    if (auto *vertex = dynamic_cast<VertexBase *>(child.get())) {
      VELTA_LOG(verbosity(), 2, name, "Restoring vertex " << tag);
      taskGraph_->addVertex(vertex);
      VELTA_LOG(verbosity(), 2, name, "Restored " << tag);
    }
  }
  VELTA_LOG(verbosity(), 2, name, "Connecting Edges");
  for (const auto &[tag, child] : q_->children()) {
    VELTA_LOG(verbosity(), 2, name, "Looking at " << tag << " of type " << child->type());
    auto *edge = dynamic_cast<EdgeBase *>(child.get());
    if (edge == nullptr)
      continue;
    const std::string fromTAG = edge->fromTAG.value(), toTAG = edge->toTAG.value();
    VELTA_LOG(verbosity(), 2, name, "Connecting edge " << tag);
    VELTA_LOG(verbosity(), 2, name,
              "fromTAG = " << fromTAG << " fromPort = " << edge->fromPort.value());
    VELTA_LOG(verbosity(), 2, name, "toTAG = " << toTAG << " toPort = " << edge->toPort.value());
    taskGraph_->addEdge(fromTAG, toTAG, edge);
    // A local copy, since the replacement below edits it in place; edge->fromPort keeps the name
    // as seen from "source".
    std::string fromPort = edge->fromPort.value();
    my_cast<VertexBase *>(&q_->child(fromTAG), name)->attach(edge, fromPort);
    if (fromTAG == "source") {
      VELTA_LOG(verbosity(), 2, name, "Setting as input stream");
      // An outlet of "source" is an inlet of the flowsheet, so the port changes its name on the
      // way out: "out2" of "source" becomes "in2" of the flowsheet. A name without "out" has no
      // such counterpart and ends the build.
      if (!replaceFirst(fromPort, "out", "in"))
        throw ErrorConnectivity(name, q_->tag().c_str(), "the from port does not contain out");
      q_->setInputConnection(fromPort, tag);
    }
    std::string toPort = edge->toPort.value();
    my_cast<VertexBase *>(&q_->child(toTAG), name)->attach(edge, toPort);
    if (toTAG == "sink") {
      VELTA_LOG(verbosity(), 2, name, "Setting as output stream");
      // The mirror case: "in1" of "sink" becomes "out1" of the flowsheet.
      if (!replaceFirst(toPort, "in", "out"))
        throw ErrorConnectivity(name, q_->tag().c_str(), "the to port does not contain in");
      q_->setOutputConnection(toPort, tag);
    }
    VELTA_LOG(verbosity(), 2, name, "Connected " << tag);
  }
  VELTA_LOG(verbosity(), 2, name, "build complete");
}

// The port names are passed by reference and may change: attaching to a unit can number a generic
// name. The caller's strings therefore hold the final names on return. FlowSheet::removeCut uses
// this to join the two ends of a torn stream again, after detaching both halves.
void FlowSheet::Private::postMakeEdge_(Node &node, const std::string &fromTAG,
                                       std::string &fromPort, const std::string &toTAG,
                                       std::string &toPort) {
  static const char *const name = "FlowSheet::Private::postMakeEdge_";
  VELTA_LOG(verbosity(), 1, name,
            "Entered for edge " << node.tag() << " from = " << fromTAG << "[" << fromPort
                                << "] to = " << toTAG << "[" << toPort << "]");
  auto *edge = my_cast<EdgeBase *>(&node, name);
  taskGraph_->addEdge(fromTAG, toTAG, edge);
  auto *from = my_cast<VertexBase *>(&q_->child(fromTAG), name);
  from->translate(fromPort);
  attachAt(*from, edge, fromPort);
  auto *to = my_cast<VertexBase *>(&q_->child(toTAG), name);
  to->translate(toPort);
  attachAt(*to, edge, toPort);
  // Written after both attachments, so that the edge stores the ports it really occupies and not
  // the ones asked for.
  edge->fromTAG = fromTAG;
  edge->toTAG = toTAG;
  edge->fromPort = fromPort;
  edge->toPort = toPort;
  VELTA_LOG(verbosity(), 2, name, "from = " << fromTAG << " from.id = " << from->id());
  VELTA_LOG(verbosity(), 2, name, "Done");
}

void FlowSheet::Private::attachAt(VertexBase &vertex, EdgeBase *edge, std::string &port) {
  // Units number generic port names in place; other vertices keep the name.
  if (auto *unit = dynamic_cast<Connectivity *>(&vertex))
    unit->attach(edge, port);
  else
    vertex.attach(edge, port);
}

// sin is the half that starts at "source", sout the stream that was torn: cutting "S3" gives sin =
// "S3bis" and sout = "S3". The cut is filed under sout. Only the cutsource side of the link is set
// here; FlowSheet::addCut sets cutdest itself. Both streams must already be children.
void FlowSheet::Private::addCut_(const std::string &sin, const std::string &sout) {
  static const char *const name = "FlowSheet::Private::addCut_";
  VELTA_LOG(verbosity(), 1, name, "Adding sin = " << sin << " sout = " << sout);
  auto *in = my_cast<Stream *>(&q_->child(sin), name);
  auto *out = my_cast<Stream *>(&q_->child(sout), name);
  q_->insertCut(sout, in, out);
  in->cutsource = sout;
}

// Checks everything before it changes anything. FlowSheet::removeCut calls this first, so a stream
// that is not cut is refused while graph and ports are still untouched.
void FlowSheet::Private::removeCut_(const std::string &sin, const std::string &sout) {
  static const char *const name = "FlowSheet::Private::removeCut_";
  VELTA_LOG(verbosity(), 1, name, "Removing sin = " << sin << " sout = " << sout);
  // Tested before the lookups, so that a missing half is reported as "is not cut".
  if (!q_->hasChild(sin) || !q_->hasChild(sout))
    throw ErrorConnectivity(name, sout.c_str(), "is not cut");
  auto *in = my_cast<Stream *>(&q_->child(sin), name);
  auto *out = my_cast<Stream *>(&q_->child(sout), name);
  VELTA_LOG(verbosity(), 2, name, "sout[cutdest] = " << out->cutdest.value());
  VELTA_LOG(verbosity(), 2, name, "sin[cutsource] = " << in->cutsource.value());
  // A stream that is not cut: nothing changes.
  if (out->cutdest.value() != sin || in->cutsource.value() != sout)
    throw ErrorConnectivity(name, sout.c_str(), "is not cut");
  // An empty tag means not cut. A second removal of the same cut then fails the test above,
  // because the empty cutdest differs from sin.
  out->cutdest = std::string();
  in->cutsource = std::string();
  q_->eraseCut(sout);
  VELTA_LOG(verbosity(), 2, name, "Done");
}

void FlowSheet::Private::checkConnection_(const std::map<std::string, std::string> &map,
                                          const std::string &port) {
  if (map.count(port) > 0)
    throw ErrorRunTime("FlowSheet::Private::checkConnection_",
                       ("port " + port + " already connected").c_str());
}

// Keeps the inlet maps one to one: a port takes one stream, and a stream serves one port. The
// stream must also start at "source", which makes it a boundary stream. The checks only throw;
// they record nothing.
void FlowSheet::Private::checkInputConnection_(const std::string &port,
                                               const std::string &streamTag) {
  static const char *const name = "FlowSheet::Private::checkInputConnection_";
  checkConnection_(inletMap_, port);
  if (reverseInletMap_.count(streamTag) > 0)
    throw ErrorRunTime(name, ("stream " + streamTag + " already connected").c_str());
  if (my_cast<EdgeBase *>(&q_->child(streamTag), name)->fromTAG.value() != "source")
    throw ErrorRunTime(name, ("stream " + streamTag + " is not coming from source").c_str());
}

void FlowSheet::Private::checkOutputConnection_(const std::string &port,
                                                const std::string &streamTag) {
  static const char *const name = "FlowSheet::Private::checkOutputConnection_";
  checkConnection_(outletMap_, port);
  if (reverseOutletMap_.count(streamTag) > 0)
    throw ErrorRunTime(name, ("stream " + streamTag + " already connected").c_str());
  if (my_cast<EdgeBase *>(&q_->child(streamTag), name)->toTAG.value() != "sink")
    throw ErrorRunTime(name, ("stream " + streamTag + " is not going to sink").c_str());
}

// The order matters: P and T are read from the receiving stream after the assignment, and the
// phases are reinitialized before the residuals and the flash estimate that build on them. The
// stream is left in PH flash mode, whatever mode it had before.
void FlowSheet::Private::takeOver(Stream &to, const Stream &from) {
  to.assign(from);
  to.setFlash(static_cast<int>(Velta::Utility::FlashMode::PH));
  to.estimate(to.P, to.T);
  // The copy carries densities and enthalpies only: an equation-of-state
  // phase restarts its packing fraction from the copied density, so that
  // its residual properties are those of the state taken over, not of the
  // stream's previous one.
  for (Phase::Mass *phase : to.phases())
    phase->initializeNonPersistents();
  to.prepare_residuals();
  to.estimateFlash();
}

void FlowSheet::Private::copyInlets() {
  static const char *const name = "FlowSheet::Private::copyInlets";
  if (inletMap_.empty())
    throw ErrorRunTime(name, "no inlets connected");
  VELTA_LOG(verbosity(), 2, name, "Copying inlet streams");
  for (const auto &[port, streamTag] : inletMap_) {
    // Empty when the port has no inlet id. The test below asks whether there is an id, not whether
    // it is nonzero, so id 0 counts as an inlet.
    const std::optional<int> i = q_->findInletId(port);
    auto *internal = my_cast<Stream *>(&q_->child(streamTag), name);
    if (i && q_->inletConnected(static_cast<unsigned>(*i))) {
      auto *external = my_cast<Stream *>(static_cast<Node *>(q_->inlet(static_cast<unsigned>(*i))), name);
      VELTA_LOG(verbosity(), 2, name,
                "Now copying external stream " << external->fullTag() << " to internal stream "
                                               << internal->fullTag());
      takeOver(*internal, *external);
    } else if (internal->cutsource.value().empty()) {
      // Only a warning: the stream keeps its present state and the loop goes on. A cut stream gets
      // none, as it starts at "source" without needing an outer stream.
      q_->setWarning("source stream " + streamTag +
                     " is not connected to any external inlet stream nor is it a cut stream");
    }
  }
}

// The counterpart of copyInlets with the direction reversed: here the inner stream is the origin
// and the outer one is overwritten.
void FlowSheet::Private::copyOutlets() {
  static const char *const name = "FlowSheet::Private::copyOutlets";
  if (outletMap_.empty())
    throw ErrorRunTime(name, "no outlets connected");
  VELTA_LOG(verbosity(), 2, name, "Copying outlet streams");
  for (const auto &[port, streamTag] : outletMap_) {
    const std::optional<int> i = q_->findOutletId(port);
    auto *internal = my_cast<Stream *>(&q_->child(streamTag), name);
    if (i && q_->outletConnected(static_cast<unsigned>(*i))) {
      auto *external = my_cast<Stream *>(static_cast<Node *>(q_->outlet(static_cast<unsigned>(*i))), name);
      VELTA_LOG(verbosity(), 2, name,
                "Now copying internal stream " << internal->fullTag() << " to external stream "
                                               << external->fullTag());
      takeOver(*external, *internal);
    } else if (internal->cutdest.value().empty()) {
      // A torn stream ends at "sink" with cutdest set, so it passes without a warning.
      q_->setWarning("destination stream " + streamTag +
                     " is not connected to any external inlet stream nor is it a cut stream");
    }
  }
}

// Stores the pointer without taking ownership, so the objective has to outlive its use here. It
// must not be null, as it is dereferenced. Duplicates are not filtered: an objective included
// twice is stored and counted twice.
void FlowSheet::Private::include(ObjectiveNleAd *objective) {
  VELTA_LOG(verbosity(), 1, "FlowSheet::Private::include", "Entered for " << objective->name());
  objectives_.push_back(objective);
  q_->encloseObjectiveFunction(*objective);
  ++nObjectives_;
}
