// What the column tests share: a fixture that starts the kernel once and
// removes the sections' graph files, and a column fed and calculated from
// its own start-up, quietly.
#pragma once

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/flowsheet/Column.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ColumnTest : public testing::Test {
protected:
  static void SetUpTestSuite() { initializeKernel(); }
  static void TearDownTestSuite() { uninitializeKernel(); }
  // Whatever a test sets, the next starts at the level this one started at.
  const VerbosityScope kept_{verbosityGlobal};
  void TearDown() override {
    for (const char *f : {"ENRICH_Q1.dot", "ENRICH_Q2.dot", "STRIP_Q1.dot", "STRIP_Q2.dot"})
      std::remove(f);
  }
};

// A column "c" of stages stages fed on feedStage, of the vapour-liquid type
// typeU, built through the type factory; its liquid type the listed
// default.
inline std::unique_ptr<Column> newColumn(const std::string &typeU, int stages, int feedStage) {
  Defaults options("c", "column");
  options.setInteger("stages", stages).setInteger("feedStage", feedStage);
  options.setString("typeU", typeU);
  std::unique_ptr<Node> node =
      NodeFactory().create("Column", options, 0, nullptr, nullptr, nullptr);
  return std::unique_ptr<Column>(&dynamic_cast<Column &>(*node.release()));
}

// Sets the column's reflux and boil-up ratios and calculates it quietly
// from where it stands.
inline void recalculate(Column &column, double RR, double BR) {
  column.RR.activeValue() = RR;
  column.BR.activeValue() = BR;
  const VerbosityScope quiet(-20);
  column.calculate(0);
  column.reportMessages();
}

// Feeds the column 0.01 kmol/s at T and 1 atm of the listed fractions (every
// other component 0), sets its reflux and boil-up ratios and sets it up.
// Returns the feed's flow in kmol/s.
inline double feedAndSetUp(Column &column, const std::vector<std::pair<std::string, double>> &feed,
                           double T, double RR, double BR) {
  column.Q("F.T").activeValue() = T;
  column.Q("F.P").activeValue() = 101325.0;
  const double F = 0.01;
  column.Q("F:Tphase.ndot").activeValue() = F;
  for (int i = 0; i < components.count(); ++i)
    column.Q("F:Tphase.x[" + components[i]->name() + "]").activeValue() = 0.0;
  for (const auto &[component, z] : feed)
    column.Q("F:Tphase.x[" + component + "]").activeValue() = z;
  // Set before the set-up, which checks them.
  column.RR.activeValue() = RR;
  column.BR.activeValue() = BR;
  column.setup();
  return F;
}

// The same, then calculated from the column's own start-up.
inline double feedAndCalculate(Column &column,
                               const std::vector<std::pair<std::string, double>> &feed, double T,
                               double RR, double BR) {
  const double F = feedAndSetUp(column, feed, T, RR, BR);
  recalculate(column, RR, BR);
  return F;
}

// The condenser's pressure and the drops across the condenser and across
// the column (Pa).
struct Pressures {
  double P1, dPc, dPcol;
};

// A column of the sweeps' draws: its stream type, stages and feed stage,
// its pressures, and its feed of 0.01 kmol/s at T.
struct DrawnColumn {
  const char *type;
  int stages, feedStage;
  Pressures p;
  std::vector<std::pair<std::string, double>> feed;
  double T, RR, BR;
};

// The column tuned by tune, fed as feedAndSetUp feeds it but at its feed
// stage's pressure, and calculated from its own start-up.
inline std::unique_ptr<Column> calculateDrawn(const DrawnColumn &c,
                                              const std::function<void(ColumnTuning &)> &tune = {}) {
  std::unique_ptr<Column> column = newColumn(c.type, c.stages, c.feedStage);
  if (tune)
    tune(column->tuning());
  column->P1.activeValue() = c.p.P1;
  column->consenserDeltaP.activeValue() = c.p.dPc;
  column->columnDeltaP.activeValue() = c.p.dPcol;
  feedAndSetUp(*column, c.feed, c.T, c.RR, c.BR);
  column->Q("F.P").activeValue() =
      c.p.P1 + c.p.dPc + c.feedStage * c.p.dPcol / (c.stages - 1);
  recalculate(*column, c.RR, c.BR);
  return column;
}

// The column's energy balance as its results show it: the feed's enthalpy
// flow less the products' and the two duties, F H_F - D H_D - DV H_DV -
// B H_B - Q1 - QN, over the largest of those terms.
inline double openEnergyBalance(Column &column) {
  const auto flow = [&column](const std::string &s) {
    return column.Q(s + ":Tphase.ndot").value() * column.Q(s + ":Tphase.H").value();
  };
  const double terms[] = {flow("F"), -flow("D"), -flow("DV"), -flow("B"), -column.Q1.value(),
                          -column.QN.value()};
  double sum = 0.0, largest = 0.0;
  for (const double term : terms) {
    sum += term;
    largest = std::max(largest, std::fabs(term));
  }
  return std::fabs(sum) / largest;
}
