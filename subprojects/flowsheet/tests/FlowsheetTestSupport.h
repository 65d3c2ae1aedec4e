/*
 * Flowsheets for the tests are built here by type name, through the same factory that creates
 * their units and streams. makeFlowSheet registers the types on first use, has NodeFactory
 * construct the named flowsheet as a root, and hands it over as the type asked for. The
 * constructors then connect units by tag, so a unit has to be added before the streams that name
 * it. Tests reach a stream afterwards by its tag through streamOf.
 */
#pragma once
// Test support of the flowsheets: the flowsheet types registered for the
// tests, and a feed -> mixer -> divider flowsheet whose divider returns
// part of its flow to the mixer (the recycle R).

#include "UnitTestSupport.h"

#include "velta/flowsheet/FlowSheet.h"
#include "velta/flowsheet/FlowsheetTypes.h"
#include "velta/flowsheet/Terminator.h"

#include <memory>
#include <string>

namespace flowsheettest {

using namespace unittest;

inline Defaults gasOptions(const std::string &tag) {
  Defaults options(tag, "test stream");
  options.setString("embeddedTypePhase", "PhaseIdeal<vapor>");
  return options;
}

// Only the structure: no design equations.
class PlainFlowSheet : public FlowSheet {
public:
  // Object, Model and VertexBase are virtual bases, so the most derived class must initialise them
  // itself. A class derived from this one has to repeat the list, and the initialisers given here
  // for those three are then ignored.
  PlainFlowSheet(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Object(defaults, id, persistency, parent, root),
        Model(defaults, id, persistency, parent, root),
        VertexBase(defaults, id, persistency, parent, root),
        FlowSheet(defaults, id, persistency, parent, root) {
    // Runs before the body of a derived constructor, which calls setType again with its own name.
    setType("PlainFlowSheet");
  }
  void pre(SolutionMode, int) override {}
  void post(SolutionMode, int) override {}
  void makeUserEquations(Position &) override {}
};

// F (source -> M), S1 (M -> D), P (D -> sink), R (D out2 -> M in2); the
// divider sends recycleShare of its inlet back.
class RecycleFlowSheet : public PlainFlowSheet {
public:
  RecycleFlowSheet(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Object(defaults, id, persistency, parent, root),
        Model(defaults, id, persistency, parent, root),
        VertexBase(defaults, id, persistency, parent, root),
        PlainFlowSheet(defaults, id, persistency, parent, root) {
    setType("RecycleFlowSheet");
    // Children are added only to a new flowsheet. With a persistency they are to come from the
    // store, so only the type is set here.
    if (persistency != nullptr)
      return;
    addUnit("Mixer", Defaults("M", "mixer"));
    addUnit("Divider", Defaults("D", "divider"));
    addStream("StreamOne", gasOptions("F"), "source", "out", "M", "in");
    addStream("StreamOne", gasOptions("S1"), "M", "out", "D", "in");
    addStream("StreamOne", gasOptions("P"), "D", "out", "sink", "in");
    // P and R both leave by D's "out", and F and R both enter by M's "in". R is added after the
    // other two and so takes the second place at each.
    addStream("StreamOne", gasOptions("R"), "D", "out", "M", "in");
  }
};

// F (source -> IN), P (IN -> sink) around a RecycleFlowSheet "IN".
class NestedFlowSheet : public PlainFlowSheet {
public:
  NestedFlowSheet(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Object(defaults, id, persistency, parent, root),
        Model(defaults, id, persistency, parent, root),
        VertexBase(defaults, id, persistency, parent, root),
        PlainFlowSheet(defaults, id, persistency, parent, root) {
    setType("NestedFlowSheet");
    if (persistency != nullptr)
      return;
    // The inner flowsheet is created from its type name, so RecycleFlowSheet must be registered
    // before a NestedFlowSheet is constructed.
    addUnit("RecycleFlowSheet", Defaults("IN", "inner flowsheet"));
    addStream("StreamOne", gasOptions("F"), "source", "out", "IN", "in");
    addStream("StreamOne", gasOptions("P"), "IN", "out", "sink", "in");
  }
};

inline void registerFlowsheetTypes() {
  // The initialiser of a static local runs once, so each test may call this function without
  // registering the types again.
  static const bool registered = [] {
    registerUnitTypes();
    registerStreamTypes();
    Velta::Flowsheet::registerFlowsheetTypes();
    // A local factory is enough: the registrations are shared, and makeFlowSheet finds them
    // through another NodeFactory object.
    NodeFactory f;
    f.registerType<PlainFlowSheet>("PlainFlowSheet", "Flowsheet of the tests", "flowsheet",
                                   true, {}, {}, {}, "", 100, 100);
    f.registerType<RecycleFlowSheet>("RecycleFlowSheet", "Recycle flowsheet of the tests",
                                     "flowsheet", true, {}, {}, {}, "", 100, 100);
    f.registerType<NestedFlowSheet>("NestedFlowSheet", "Nested flowsheet of the tests",
                                    "flowsheet", true, {}, {}, {}, "", 100, 100);
    return true;
  }();
  (void)registered;
}

template <class F> std::unique_ptr<F> makeFlowSheet(const std::string &type,
                                                    const std::string &tag = "FS") {
  registerFlowsheetTypes();
  // Null persistency, parent and root make this a new root flowsheet. The null persistency is also
  // what lets the constructors above add their units and streams.
  std::unique_ptr<Node> node =
      NodeFactory().create(type, Defaults(tag, "test flowsheet"), 0, nullptr, nullptr, nullptr);
  return std::unique_ptr<F>(dynamic_cast<F *>(node.release()));
}

// The cast to a reference throws std::bad_cast when the child of that tag is no stream, so a wrong
// tag cannot yield a null stream.
inline Stream &streamOf(FlowSheet &fs, const std::string &tag) {
  return dynamic_cast<Stream &>(fs.child(tag));
}

} // namespace flowsheettest
