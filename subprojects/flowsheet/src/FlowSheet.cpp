/*
 * Holds a process as a graph whose vertices are units and whose edges are streams, and which can
 * itself be a unit of a larger flowsheet. Two terminators, source and sink, stand for the outside:
 * a stream tied to one of them is also recorded in the port maps as an inlet or outlet of the
 * flowsheet. Those maps serve the port lookups and the balances. The rest checks that streams and
 * units agree on their connections, sums mass and energy over the units, and draws the graph with
 * its recycles turned round.
 */
#include "velta/flowsheet/FlowSheet.h"

#include "velta/core/MyCast.h"
#include "velta/flowsheet/FlowSheetPrivate.h"
#include "velta/flowsheet/SubstitutionAccelerator.h"
#include "velta/flowsheet/Layout.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/utility/CharacterRules.h"
#include "velta/utility/Error.h"
#include "velta/utility/StringEdits.h"

#include <boost/graph/depth_first_search.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string_view>

FlowSheet::FlowSheet(Defaults defaults, int id, Persistency *persistency, Node *parent,
                     Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root), ObjectiveNleAdFlowsheet("FlowSheet"),
      Connectivity(defaults, id, persistency),
      enableAssignment("enableAssignment", "Enable Assignment", 0, 1, nullptr),
      NITER("NITER", "Number of iterations for flowsheet cuts convergence", -1, nullptr),
      seqTol("seqTol", "Tolerance for sequential modular mode", Value(1e-6), nullptr),
      seqErr("seqErr", "Current error for sequential modular mode", Value(1e-6), nullptr),
      private_(std::make_unique<Private>(this)) {
  static const char *const name = "FlowSheet::FlowSheet";
  VELTA_LOG(verbosity(), 1, name,
            "Entered for " << id << " with nAssignments = " << enableAssignment.size());
  addVariable(enableAssignment);
  addVariable(NITER);
  addVariable(seqTol);
  addVariable(seqErr);
  if (persistency != nullptr) {
    // In a constructor this call reaches FlowSheet's version, never that of a derived class, whose
    // part does not exist yet.
    retrieveIntegersAndStrings(persistency);
    VELTA_LOG(verbosity(), 2, name, "Build from persistent storage");
  }
  // Counting starts from zero, as setInputConnection and setOutputConnection each add one. A
  // derived constructor with a fixed number of ports sets its own limits afterwards.
  maxNIn = 0;
  maxNOut = 0;
  if (persistency != nullptr) {
    private_->build();
  } else {
    VELTA_LOG(verbosity(), 1, name,
              "Define dummy unit operations to get inlet and outlet streams to and from "
              "flowsheet");
    // Both terminators must be there before a derived constructor adds streams, since its feeds
    // and products name them as their ends.
    addUnit("Terminator", defaults.relay("source", "Source of all feed streams to the graph"));
    addUnit("Terminator", defaults.relay("sink", "Destination for all streams exiting the graph"));
  }
  setName(ObjectiveNleAdFlowsheet::name() + "/" + fullTag());
  VELTA_LOG(verbosity(), 2, name, "Done");
}

void FlowSheet::retrieveIntegersAndStrings(Persistency *persistency) {
  Object::retrieveIntegersAndStrings(persistency);
  // The port limits count the port maps, which the stored values of a
  // flowsheet restored after new cuts do not.
  maxNIn = static_cast<int>(private_->inletMap_.size());
  maxNOut = static_cast<int>(private_->outletMap_.size());
}

// Defined in this file because destroying private_ needs the complete type Private.
FlowSheet::~FlowSheet() {
  VELTA_LOG(verbosity(), 1, "FlowSheet::~FlowSheet", "Entered");
  VELTA_LOG(verbosity(), 2, "FlowSheet::~FlowSheet", "Done");
}

TaskGraph &FlowSheet::taskGraph() { return *private_->taskGraph_; }
const TaskGraph &FlowSheet::taskGraph() const { return *private_->taskGraph_; }

// The end position refers to no assignment and must be caught before it is dereferenced. Otherwise
// the assignment's index picks its entry in enableAssignment, where 1 means active.
bool FlowSheet::isActive(Position position) {
  if (position == ass_.end())
    return false;
  return enableAssignment.at((*position)->index) == 1;
}

// The result is an iteration limit, not a yes or no.
int FlowSheet::sequential() { return private_->maxIterations_; }

// ------------------------------------------------------------ building

namespace {

// Checked here, before the child is made, so that a refusal names the child
// and the call that adds it: deep in its construction it named neither.
void requireChildName(const Defaults &options, const char *function, const char *kind) {
  const std::string child = std::string(kind) + " " + options.tag();
  if (!checkTagStrict(options.tag()))
    throw ErrorInvalidCharacter(function, ("tag of the " + child).c_str(), options.tag().c_str());
  if (!checkDescription(options.description()))
    throw ErrorInvalidCharacter(function, ("description of the " + child).c_str(),
                                options.description().c_str());
}

} // namespace

// The name is checked before addChild, so a refused tag or description leaves no half-added unit.
// The new child then becomes a vertex of the task graph, where streams can attach to it.
void FlowSheet::addUnit(const std::string &type, const Defaults &options) {
  static const char *const name = "FlowSheet::addUnit";
  VELTA_LOG(verbosity(), 1, name, "Making " << options.tag());
  requireChildName(options, name, "unit");
  Node &child = addChild(type, options);
  taskGraph().addVertex(my_cast<VertexBase *>(&child, name));
  VELTA_LOG(verbosity(), 2, name, "Done " << options.tag());
}

// Makes the stream, attaches it to its two units, and then exports it if an end is a terminator.
// The end units have to be added first. A flowsheet port takes its name from the terminator's port
// with the direction swapped: out1 of source becomes inlet in1, and in2 of sink becomes outlet
// out2.
void FlowSheet::addStream(const std::string &type, const Defaults &options,
                          const std::string &fromTAG, const std::string &fromPort,
                          const std::string &toTAG, const std::string &toPort) {
  static const char *const name = "FlowSheet::addStream";
  VELTA_LOG(verbosity(), 1, name, "Making " << options.tag());
  if (fromTAG == toTAG)
    throw ErrorConnectivity(name, tag().c_str(), "can not attach to self");
  requireChildName(options, name, "stream");
  Node &stream = addChild(type, options);
  // Copies, because the names are edited below. The edge is made first, while they still are the
  // terminator's own port names.
  std::string from = fromPort, to = toPort;
  private_->postMakeEdge_(stream, fromTAG, from, toTAG, to);
  if (fromTAG == "source") {
    VELTA_LOG(verbosity(), 2, name, "Setting as input stream");
    if (!replaceFirst(from, "out", "in"))
      throw ErrorConnectivity(name, tag().c_str(), "the from port does not contain out");
    setInputConnection(from, options.tag());
  }
  // Not an else: a stream that runs straight from source to sink is both an inlet and an outlet.
  if (toTAG == "sink") {
    VELTA_LOG(verbosity(), 2, name, "Setting as output stream");
    if (!replaceFirst(to, "in", "out"))
      throw ErrorConnectivity(name, tag().c_str(), "the to port does not contain in");
    setOutputConnection(to, options.tag());
  }
  VELTA_LOG(verbosity(), 2, name, "Added " << options.tag());
}

void FlowSheet::addStreams(std::span<const StreamRow> rows, const Defaults &defaults) {
  for (const StreamRow &row : rows)
    addStream(std::string(row.type), defaults.relay(row.tag, row.description), row.from,
              row.fromPort, row.to, row.toPort);
}

// Keeps the two maps as inverses of each other: inletMap_ finds the stream of a port,
// reverseInletMap_ the port of a stream. The check comes first, so that a refused connection
// changes neither map nor the count.
void FlowSheet::setInputConnection(const std::string &port, const std::string &streamTag) {
  VELTA_LOG(verbosity(), 2, "FlowSheet::setInputConnection",
            "Connecting internal stream [" << streamTag << "] to external inlet port " << port);
  private_->checkInputConnection_(port, streamTag);
  private_->inletMap_[port] = streamTag;
  private_->reverseInletMap_[streamTag] = port;
  maxNIn = maxNIn.value() + 1;
}

void FlowSheet::setOutputConnection(const std::string &port, const std::string &streamTag) {
  VELTA_LOG(verbosity(), 2, "FlowSheet::setOutputConnection",
            "Connecting internal stream [" << streamTag << "] to external outlet port " << port);
  private_->checkOutputConnection_(port, streamTag);
  private_->outletMap_[port] = streamTag;
  private_->reverseOutletMap_[streamTag] = port;
  maxNOut = maxNOut.value() + 1;
}

// The id counts from zero: a stream recorded at port in2 gives 1. A tag that is not that of an
// inlet stream throws.
int FlowSheet::inletConnection(const std::string &streamTag) const {
  const auto found = private_->reverseInletMap_.find(streamTag);
  if (found == private_->reverseInletMap_.end())
    throw ErrorConnectivity("FlowSheet::inletConnection", tag().c_str(),
                            "the supplied tag does not correspond to an inlet stream");
  return inletIdFromPort(found->second);
}

namespace {

// The streams a depth-first walk meets against its direction: reversing
// them leaves a drawable acyclic graph (the drawing only, nothing is torn).
struct BackEdgeCollector : boost::default_dfs_visitor {
  // A pointer, because Boost takes the visitor by value: the copies it makes all append to the
  // caller's vector.
  std::vector<std::string> *tags;
  explicit BackEdgeCollector(std::vector<std::string> *found) : tags(found) {}
  template <class E, class G> void back_edge(E e, const G &g) { tags->push_back(g[e]->tag()); }
};

std::vector<std::string> backEdges(const Graph &drawn) {
  std::vector<std::string> tags;
  if (drawn.nVertices() == 0)
    return tags;
  // One colour for each vertex, found by vertex index. Value initialisation makes them white, the
  // mark of a vertex not yet visited.
  std::vector<boost::default_color_type> colors(drawn.nVertices());
  const Graph::AdjacencyList &g = drawn.graph();
  boost::depth_first_search(
      g, BackEdgeCollector(&tags),
      boost::make_iterator_property_map(colors.begin(), boost::get(boost::vertex_index, g)));
  // Sorted by tag, so that the caller handles the streams in an order that does not hang on the
  // walk.
  std::sort(tags.begin(), tags.end());
  return tags;
}

// True just when something follows the prefix: "in1" passes for "in", while "in" alone does not.
bool hasPrefix(const std::string &port, std::string_view prefix) {
  return port.size() > prefix.size() && port.compare(0, prefix.size(), prefix) == 0;
}

// The port number k of "<prefix><k>" less one. The digits must follow the
// prefix at once; a name may go on after them (in2x is inlet 2). No digits
// there, a number below 1 or one beyond int is no id: nullopt, never a
// silent 0.
std::optional<int> portNumber(const std::string &port, std::string_view prefix) {
  if (!hasPrefix(port, prefix))
    return std::nullopt;
  int k = 0;
  const char *digits = port.data() + prefix.size();
  // from_chars skips no blanks and reports an overflow as an error. A minus sign is read, but the
  // value then fails the test k < 1. So in12 gives 11, while in0, in-1 and inlet give nullopt.
  if (const auto read = std::from_chars(digits, port.data() + port.size(), k);
      read.ec != std::errc() || k < 1)
    return std::nullopt;
  return k - 1;
}

// portNumber, or ErrorConnectivity naming what is wrong with the port.
int portId(const std::string &port, std::string_view prefix, const char *function,
           const std::string &subject) {
  // Tested apart from the number to tell two mistakes apart: for an inlet, "feed" has an invalid
  // name, while "inlet" has the prefix but an invalid id.
  if (!hasPrefix(port, prefix))
    throw ErrorConnectivity(function, subject.c_str(), "port name is invalid");
  const std::optional<int> k = portNumber(port, prefix);
  if (!k)
    throw ErrorConnectivity(function, subject.c_str(), "port id is invalid");
  return *k;
}

} // namespace

int FlowSheet::inletIdFromPort(const std::string &port) const {
  return portId(port, "in", "FlowSheet::inletIdFromPort", tag());
}

int FlowSheet::outletIdFromPort(const std::string &port) const {
  return portId(port, "out", "FlowSheet::outletIdFromPort", tag());
}

// Reads the port as inletIdFromPort does, but returns nullopt where that one throws. Neither asks
// whether the flowsheet has such a port.
std::optional<int> FlowSheet::findInletId(const std::string &port) const {
  return portNumber(port, "in");
}

std::optional<int> FlowSheet::findOutletId(const std::string &port) const {
  return portNumber(port, "out");
}

// Stops at the first unit that reports a lack and puts the unit's tag before its message. An empty
// string means that no unit reported one.
std::string FlowSheet::standAloneShortfall() {
  for (const auto &[tag, child] : children())
    if (auto *unit = dynamic_cast<VertexBase *>(child.get()))
      if (const std::string lack = unit->standAloneShortfall(); !lack.empty())
        return "unit " + tag + ": " + lack;
  return {};
}

// i counts from zero and port names from one, so i = 0 names the port portInlet(1).
std::string FlowSheet::unconnectedInletShortfall(unsigned i) const {
  if (inletConnected(i))
    return {};
  return "its calculation reads the stream at its inlet " + portInlet(static_cast<int>(i) + 1) +
         ", which only an enclosing flowsheet can connect";
}

// Throws on the first stream whose record of its ends differs from what the units there hold. The
// return value is true if checkConnections gave true here or in a flowsheet nested at any depth.
bool FlowSheet::checkFlowsheet() {
  static const char *const name = "FlowSheet::check";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_LOG(verbosity(), 2, name, "Now checking Edges");
  for (const auto &[tag, child] : children()) {
    auto *edge = dynamic_cast<EdgeBase *>(child.get());
    if (edge == nullptr)
      continue;
    for (const auto &[unitTag, port] : {std::pair{edge->fromTAG.value(), edge->fromPort.value()},
                                        std::pair{edge->toTAG.value(), edge->toPort.value()}}) {
      // this-> is needed, as the loop variable child hides the method. Both directions are
      // compared: the port must lead to this stream, and the stream back to this port.
      auto *unit = my_cast<VertexBase *>(&this->child(unitTag), name);
      if (unit->edgeFromPort(port) != tag || unit->portFromEdge(tag) != port)
        throw ErrorConnectivity(name, tag.c_str(), "connectivity mismatch");
    }
  }
  VELTA_LOG(verbosity(), 2, name, "Now checking Vertexes");
  bool result = false;
  // The nested call stands to the left of ||, so it runs even when result is already true. In the
  // other order, the flowsheets after the first true would go unchecked.
  for (const auto &[tag, child] : children())
    if (auto *nested = dynamic_cast<FlowSheet *>(child.get()))
      result = nested->checkFlowsheet() || result;
  return checkConnections() || result;
}

// Adds up the balances of the units, leaving out the terminators. In a nested flowsheet, the
// streams at ports that the enclosing flowsheet has not connected are then taken out: one of 2
// kg/s at an open inlet lowers the total by 2, at an open outlet it raises it by 2. A root gets no
// such correction.
Value FlowSheet::balance(bool energy) {
  const char *const name = energy ? "FlowSheet::energyBalance" : "FlowSheet::massBalance";
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  Value total(0.0, energy ? "W" : "kg/s");
  for (const auto &[tag, child] : children()) {
    auto *unit = dynamic_cast<VertexBase *>(child.get());
    if (unit == nullptr || unit->type() == "Terminator")
      continue;
    const Value term = energy ? unit->energyBalance() : unit->massBalance();
    VELTA_LOG(verbosity(), 2, name, "Adding " << unit->fullTag() << " = " << term);
    total += term;
  }
  if (!isRoot()) {
    const auto flow = [&](const std::string &streamTag) {
      auto *stream = my_cast<Stream *>(&child(streamTag), name);
      if (!energy)
        return Value(stream->Tphase->mdot);
      // A phase without these properties has no enthalpy to offer and counts as 0 W, so its stream
      // leaves the energy total as it is.
      auto *properties = dynamic_cast<Phase::MassMolarProperties *>(stream->Tphase);
      if (properties == nullptr)
        return Value(0.0, "W");
      return Value(stream->Tphase->mdot * properties->h);
    };
    for (const auto &[port, streamTag] : private_->inletMap_)
      if (!inletConnected(static_cast<unsigned>(inletIdFromPort(port))))
        total -= flow(streamTag);
    for (const auto &[port, streamTag] : private_->outletMap_)
      if (!outletConnected(static_cast<unsigned>(outletIdFromPort(port))))
        total += flow(streamTag);
  }
  VELTA_LOG(verbosity(), 2, name,
            (energy ? "Done with ebtot = " : "Done with mbtot = ") << total);
  return total;
}

void FlowSheet::calculateBalance() {
  // A nested flowsheet is balanced over its outer connections like any other unit; a root has
  // none, so its terminators are read instead.
  if (!isRoot()) {
    Connectivity::calculateBalance();
    return;
  }
  static const char *const name = "FlowSheet::calculateBalance";
  auto &source = *my_cast<VertexBase *>(&child("source"), name);
  auto &sink = *my_cast<VertexBase *>(&child("sink"), name);
  // The source's outlets are the process's feeds, the sink's inlets its
  // products; either terminator leaves the halves of torn streams out.
  source.calculateBalance();
  // The terminators have to be up to date before their totals are read below.
  sink.calculateBalance();
  resetBalances();
  mdotin = source.mdotout;
  mdotout = sink.mdotin;
  // Both signs are turned because the terminators see the process from outside. Where a balance is
  // in less out, a feed of 5 is -5 at source and a product of 3 is 3 at sink, which gives 5 - 3 =
  // 2, the same sense as cmdot. The index runs over this flowsheet's components, so the
  // terminators need entries for as many.
  for (std::size_t k = 0; k < mdotcomps.size(); ++k)
    mdotcomps[k] = -source.mdotcomps[k] - sink.mdotcomps[k];
  cduty = -source.cduty - sink.cduty;
  cmdot = mdotin - mdotout;
}

Value FlowSheet::massBalance() { return balance(false); }
Value FlowSheet::energyBalance() { return balance(true); }

void FlowSheet::printDot(const std::string &fileName, unsigned idOffset) const {
  taskGraph().printDot(fileName, idOffset);
}

bool FlowSheet::isDag() const { return taskGraph().isDag(); }

// Draws a copy of the task graph made free of cycles. The two halves of each cut are replaced by
// one stream drawn backwards, and recycles that nobody cut are turned round as well. The layout is
// told which streams were reversed, so that it can treat them apart from the others.
void FlowSheet::printSvg(const char *fileName, bool tiny, bool, unsigned) const {
  static const char *const name = "FlowSheet::printSvg";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  // Opened before the layout work, so that a bad path fails at once. Truncation also means that an
  // existing drawing is lost if a later step throws.
  std::ofstream file(fileName, std::ios::out | std::ios::trunc);
  if (!file)
    throw ErrorRunTime(name, (std::string("can not write to ") + fileName).c_str());
  for (const auto &[tag, child] : children()) {
    VELTA_LOG(verbosity(), 2, name, "Looking at: " << tag << " type = " << child->type());
    if (dynamic_cast<const EdgeBase *>(child.get()) != nullptr)
      VELTA_LOG(verbosity(), 2, name, "Looking at edge: " << tag);
  }
  // The halves of each cut, by the tag of the "bis" half, as the cut table
  // records them: no tag is taken for a cut half by its spelling.
  std::map<std::string, const CutPair *> cutsByHalf;
  // Used just for lookup by address, so its order has no effect. cutsByHalf is walked further
  // down, and there the order by tag keeps the drawing the same from run to run.
  std::set<const EdgeBase *> halves;
  for (const auto &[torn, pair] : cuts()) {
    cutsByHalf[pair->in->tag()] = pair.get();
    halves.insert(pair->in);
    halves.insert(pair->out);
  }
  const TaskGraph &graph = taskGraph();
  const Graph::AdjacencyList &g = graph.graph();
  // Reversals are made in this graph and leave the edges of taskGraph() alone. Vertices go in
  // first because addEdge names its end units by tag.
  TaskGraph drawn;
  for (auto [v, end] = boost::vertices(g); v != end; ++v)
    drawn.addVertex(g[*v]);
  for (auto [e, end] = boost::edges(g); e != end; ++e)
    if (halves.count(g[*e]) == 0)
      drawn.addEdge(g[boost::source(*e, g)]->tag(), g[boost::target(*e, g)]->tag(), g[*e]);
  Layout::PortHolders holders;
  std::vector<std::string> reversed;
  for (const auto &[half, pair] : cutsByHalf) {
    // If recycle R leaves unit B and its cut half enters unit A, the edge drawn is A to B under
    // the tag R. This follows the forward path from A to B and closes no cycle.
    const std::string &torn = pair->out->tag();
    VELTA_LOG(verbosity(), 2, name, "Drawing cut " << torn);
    // The torn stream runs from the unit that its cut half feeds back to
    // the unit it leaves, and is drawn at the cut half's port there.
    drawn.addEdge(graph.targetOf(half), graph.sourceOf(torn), pair->out);
    // Tells the layout which half holds the port for the torn stream, whose own record does not
    // name the unit that the half feeds.
    holders[torn] = half;
    reversed.push_back(torn);
  }
  // Cycles can remain where a recycle has no cut. backEdges returns its own list of tags, so
  // turning edges round inside the loop does not disturb the iteration.
  if (!drawn.isDag())
    for (const std::string &stream : backEdges(drawn)) {
      VELTA_LOG(verbosity(), 2, name, "Drawing recycle " << stream << " without a cut");
      drawn.revertEdge(stream);
      reversed.push_back(stream);
    }
  VELTA_LOG(verbosity(), 2, name, "Instantiating Layout");
  Layout layout(drawn, holders);
  // Every stream drawn against its flow is marked, from cuts and uncut recycles alike, and before
  // run(), which does the placing.
  for (const std::string &stream : reversed)
    layout.setReversed(stream);
  VELTA_LOG(verbosity(), 2, name, "Setting options");
  layout.setP(20.0);
  layout.setDebug(true);
  layout.setBalance(false);
  layout.setVmvs(10.0);
  layout.setMcs(20.0);
  layout.setSvs(10.0);
  VELTA_LOG(verbosity(), 2, name, "Performing actual layout");
  layout.run();
  VELTA_LOG(verbosity(), 2, name, "Printing to SVG");
  if (tiny)
    layout.printSvgTiny(file);
  else
    layout.printSvg(file);
  // Closing flushes what is still buffered, so the test after it also catches a late write failure
  // such as a full disk.
  file.close();
  if (!file)
    throw ErrorRunTime(name, (std::string("can not write to ") + fileName).c_str());
  VELTA_LOG(verbosity(), 2, name, "Done");
}
