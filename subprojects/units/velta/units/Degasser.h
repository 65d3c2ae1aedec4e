#pragma once
// The degasser (type "Degasser"): the inlet's vapour phase goes to outlet 1
// ("vapor"), its liquid and solid phases to outlet 2 ("condensate"), both
// at the inlet's temperature and pressure. revert composes the inlet back
// from the two outlets.

#include "velta/units/SimpleUnit.h"

class Degasser : public SimpleUnit {
public:
  Degasser(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~Degasser() override;

  // Missing streams, an inlet or vapour outlet without a vapour phase, or
  // a condensate without the phases of the inlet's non-vapour phases are
  // errors of the unit and nothing is calculated.
  void go(SolutionMode mode, int level) override;
  void revert();
  // "out1" north, "out2" south, every other port west.
  int locationFromPort(std::string port) override;

  static const char *const typeName;

private:
  // The three streams, or false with an error filed.
  bool streams_(const char *caller, Stream *&in, Stream *&vapor, Stream *&condensate);
  // The inlet's vapour phase; ErrorBrowsing without one.
  Phase::Mass &inletVapor_(Stream &in);
  // The inlet's phases into the outlets (its vapour fraction f): the vapour
  // outlet's other phases emptied, the vapour phase to it, every other
  // phase to the condensate, whose total phase follows them.
  void splitPhases_(Stream &in, Stream &vapor, Stream &condensate, const Value &f);
  // The inlet's vapour phase p into the vapour outlet, with fraction 1; the
  // condensate's vapour phase cleared.
  void toVaporOutlet_(const Phase::Mass &p, Stream &vapor, Stream &condensate, bool vaporTotal);
  // The inlet's phase p into the condensate's phase of its index, with its
  // share of the inlet's non-vapour part.
  void toCondensate_(const Phase::Mass &p, Stream &condensate, bool condensateTotal,
                     const Value &f);
};
