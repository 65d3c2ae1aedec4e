#pragma once

// The flowsheets the tests build: a layout names the type
// (Layout::type) and adds the units and streams (Layout::build, given the
// defaults the flowsheet is created with, so that a test can choose its
// streams' type by a string option). They have no design equations and
// nothing to do before or after their passes; read back from a store they
// restore their units and streams instead of adding them.

#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"

#include <utility>
#include <vector>

namespace kerneltest {

template <class Layout> class TestFlowSheet : public FlowSheet {
public:
  TestFlowSheet(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Object(defaults, id, persistency, parent, root),
        Model(defaults, id, persistency, parent, root),
        VertexBase(defaults, id, persistency, parent, root),
        FlowSheet(defaults, id, persistency, parent, root) {
    setType(Layout::type);
    if (persistency == nullptr)
      Layout::build(*this, defaults);
  }
  void pre(SolutionMode, int) override {}
  void post(SolutionMode, int) override {}
  void makeUserEquations(Position &) override {}
};

// Registers the layout's flowsheet under Layout::type, once per process.
template <class Layout>
void registerTestFlowSheet(const char *description, std::vector<StringOption> options = {}) {
  static const bool registered = [&] {
    NodeFactory().registerType<TestFlowSheet<Layout>>(Layout::type, description, "flowsheet",
                                                      true, {}, std::move(options), {}, "", 100,
                                                      100);
    return true;
  }();
  (void)registered;
}

} // namespace kerneltest
