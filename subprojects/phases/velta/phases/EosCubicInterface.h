#pragma once
// Common part of the cubic equations of state
//     P = R T / (v - b) - a(T) / ((v + d1 b)(v + d2 b))   (van der Waals: a / v^2)
// in the packing fraction beta = b / v. Mixture parameters follow the
// one-fluid rules with the geometric mean for the attraction and no binary
// interaction parameters:
//     A_ = sum_ij x_i x_j sqrt(a_i a_j),   B_ = sum_i x_i b_i,
// both for the amount sumx (A_ quadratic, B_ linear in x); per mole
// a = A_ / sumx^2, b = B_ / sumx, and V = B_ / beta is the volume of sumx.
// Sums skip the components whose x_i is exactly 0 and carries no
// derivatives; every component still gets its pure parameters.
//
// The heirs provide a_i(T) with its first two T derivatives, b_i, the
// pressure and its derivatives as functions of (T, v, a, b), and the
// attraction integral I = (1/R) int_v^inf dv' / ((v' + d1 b)(v' + d2 b)),
// from which the reduced residual Helmholtz energy is
//     F = n ln(V / (V - B_)) - A_ I(V, B_) / T.
//
// Square roots of attraction parameters are taken of a_i times 1 kg/m3
// (unitDensity_) so that the result has integral unit exponents.
//
// Two ways through the same formulas: precompute, the pressure step, the
// residual properties and the fugacity coefficients run on unit-free
// numbers (CubicTerms.h), with the units of their inputs checked and those
// of their results attached; the way on physical values writes the log
// lines. While the object logs (level 1 and up), each of those operations
// first runs on values for its lines only, from the engine's state, which
// is put back afterwards, and then silently on numbers, so that logging
// never changes a result. The mixture parameters A_, dAdT_, d2AdT2_ and B_
// are values after either, so the single operations (eos, deosdv,
// helmholtz, ...) serve both; the per-component values are made from the
// numbers when a valued operation needs them.
//
// Without interaction parameters the geometric mean factorises,
//     sum_i x_i sqrt(a_k a_i) = sqrt(a_k) sum_i x_i sqrt(a_i),
// so precompute forms four sums over the mixture once and then each
// component's share (and its T derivatives) in O(1): precompute is O(N), as
// are preparefugacity_eos and the mixing rules; everything else is O(1).

#include "velta/phases/CubicTerms.h"
#include "velta/phases/EosInterface.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Phase::EosCubic {

class Interface : public virtual Diagnostic, public virtual EosInterface {
public:
  // Stores the two constants; betac as given, betamax 1.2 betac and betamin
  // 0.8 betac.
  Interface(double OmegaA, double OmegaB, double betac);
  ~Interface() override;

  // --- the engine interface
  Value &betac(const Value &sumx) override;
  // Vapour: the ideal-gas beta at P and T. Other phase types (without
  // precompute): 2 / (2 + Tr), Tr = T sumx / sum x_i Tc_i. An empty phase
  // (no x_i > 0) is estimated as the equimolar mixture.
  void estimate(const Value &P, const Value &T, Vector x, int phaseType) override;
  void precompute(const Value &T, Vector x) override;
  Value rho_(const Value &beta, const Value &sumx) override;
  Value eos(const Value &T, const Value &beta, const Value &sumx) override;
  Value deosdbeta(const Value &T, const Value &beta, const Value &sumx) override;
  Value deosdv(const Value &T, const Value &beta, const Value &sumx) override;
  Value deosdT(const Value &T, const Value &beta, const Value &sumx) override;
  // A_ OmegaB / (R B_ OmegaA sumx).
  Value Tcm(const Value &sumx) override;
  // The engine interface's pressure step (precompute, then the pressure
  // from beta with its corrections) on the unit-free numbers unless the
  // object logs.
  void calculatePressureEos_(const Value &T, Vector x, const Value &sumx, int phaseType, Value &P);
  // The pressure calculatePressureEos_ gives at the packing fraction beta
  // for the T and x of the last precompute, on plain numbers and without
  // touching the engine's state; false where the last precompute carried
  // derivatives or was made on values.
  bool plainPressureEos_(double T, double beta, double sumx, int phaseType, double &P);
  // The engine interface's residual properties, likewise.
  void calculateResiduals(const Value &P, const Value &T, const Value &sumx) override;
  // ln phi_i = dF/dn_i (T, V) - ln Z; a liquid whose uncorrected pressure
  // exceeds P also carries ln(Pcalc_ / P).
  void preparefugacity_eos(const Value &P, const Value &T, Vector x, const Value &sumx,
                           int phaseType, std::vector<Value> &lnphi) override;
  Value helmholtz(const Value &n, const Value &T, const Value &beta) override;
  Value helmholtzi(const Value &n, const Value &T, const Value &beta, int i) override;
  // These two reuse integral_ of the last helmholtz or helmholtzi.
  Value helmholtzT(const Value &n, const Value &T, const Value &beta) override;
  Value helmholtzT2(const Value &n, const Value &T, const Value &beta) override;

  // --- A search over compositions at one T and P on plain numbers: the
  // tangent-plane test runs millions of fugacity evaluations in a column's
  // flashes. The numbers are those that prepare, estimate, the pressure and
  // preparefugacity give on values (with sumx 1), from terms of the
  // search's own: the engine's state stays as it was.
  // Whether the search runs for a phase of this type: nothing carries
  // derivatives, the object does not log, and the pressure is the phase
  // type's own (not a liquid on the one fluid root). An engine that
  // replaces the cubic's operations has no such search.
  virtual bool searchesOnPlainNumbers(int phaseType) const;
  // Readies a search: the components' pure parameters as they are now,
  // which each of its compositions then takes. False where the search
  // cannot run, or a critical temperature is in other units than K.
  bool searchBegin(int phaseType);
  // The mixture of x (dimensionless) at T (K).
  void searchPrecompute(double T, Vector x);
  // estimate's packing fraction of x at P (Pa) and T (K) after
  // searchPrecompute; none for an empty x, which estimate takes as the
  // equimolar mixture.
  std::optional<double> searchEstimate(double P, double T, Vector x, int phaseType);
  // The pressure of the phase at beta and its uncorrected pressure (Pa).
  void searchPressure(double T, double beta, int phaseType, double &P, double &Pcalc);
  // ln phi of every component at beta, P the specified pressure.
  void searchLnphi(double P, double Pcalc, double T, double beta, int phaseType,
                   std::vector<double> &lnphi);

  // --- the engine operations of each equation
  // a_i at T (Pa*m6/kmol2); writes da_i/dT and d2a_i/dT2.
  virtual Value a(int i, const Value &T, Value &da, Value &d2a) = 0;
  // b_i = OmegaB R Tc_i / Pc_i (m3/kmol), the same for every cubic.
  virtual Value b(int i);
  // Pressure, dP/dv at constant T and dP/dT at constant v; ap is da/dT per mole.
  virtual Value eos(const Value &T, const Value &v, const Value &a, const Value &b) = 0;
  virtual Value deosdv(const Value &T, const Value &v, const Value &a, const Value &b) = 0;
  virtual Value deosdT(const Value &T, const Value &v, const Value &ap, const Value &b) = 0;
  // I(v, b) and dI/dv; I is homogeneous of degree -1 in (v, b).
  virtual Value integral(const Value &v, const Value &b) = 0;
  virtual Value dintegraldv(const Value &v, const Value &b) = 0;

  // The slope m(omega) of the temperature function (0: a independent of T).
  virtual double temperatureSlope(double omega);

  // Mixture parameters of the last precompute.
  const Value &A() const { return A_; }
  const Value &B() const { return B_; }
  double OmegaA() const { return OmegaA_; }
  double OmegaB() const { return OmegaB_; }

protected:
  // The mixing rules. Amixi gives sum_i x_i sqrt(a_k a_i) from the sums
  // over x that precompute formed, and writes damixi_[k] and d2amixi_[k];
  // Amix writes A_, dAdT_, d2AdT2_; Bmix writes B_ and every b_i.
  Value Amixi(Vector x, int k);
  void Amix(Vector x);
  void Bmix(Vector x);

  Value unitDensity_;
  std::vector<Value> sqrtai_;  // sqrt(a_i * unitDensity_)
  std::vector<Value> dai_;     // da_i/dT
  std::vector<Value> d2ai_;    // d2a_i/dT2
  std::vector<Value> amixi_;   // sum_j x_j sqrt(a_i a_j)
  std::vector<Value> damixi_;  // its first T derivative
  std::vector<Value> d2amixi_; // its second T derivative
  Value lnphiCommon_;          // share of ln phi common to all components
  Value integral_;             // I of the last helmholtz or helmholtzi
  Value A_;
  Value dAdT_;
  Value d2AdT2_;
  double OmegaA_;
  double OmegaB_;
  Value B_;

  // The equation's constants for the unit-free terms.
  virtual CubicConstants equation() const = 0;

public:
  // Whether an operation runs on values for its log lines only.
  bool linesRun() const { return linesRun_; }
  // While the object logs, writes the lines of precompute at (T, x) and
  // leaves the engine as it was (for a model that kept that precompute).
  void writePrecomputeLines(const Value &T, Vector x);
  // The results computed on values too, as the lines are (to check the two
  // ways against each other).
  void computeOnValues(bool onValues) { onValues_ = onValues; }

private:
  // Whether operations run on values: while the object logs (in a run for
  // the lines; the numbers run is quiet), or when asked to.
  bool traced() const;
  // Whether an operation is to run once for its lines and once for its
  // numbers: the object logs and is not already in a run for the lines.
  bool runsForLines() const;
  // Runs the operation on values for its lines, from a copy of the engine's
  // state put back afterwards (an error there is left to the numbers run),
  // then without logging for the result.
  template <class Operation> auto linesThenNumbers(Operation operation);
  template <class Operation> void linesOnly(Operation operation);
  struct KeptState;
  KeptState keep() const;
  void restore(const KeptState &kept);
  // estimate on plain numbers where nothing carries derivatives or logs
  // and the units are the usual ones; false otherwise.
  bool estimatePlain(const Value &P, const Value &T, Vector x, int phaseType);
  // estimatePlain's packing fraction of x at P (Pa) and T (K), a vapour's
  // from the mixture's covolume (m3/kmol), a liquid's from the components'
  // critical temperatures: those of pure_ (a search's), or the components'
  // own, none where one is in other units than K.
  std::optional<double> plainEstimate(double P, double T, Vector x, int phaseType,
                                      double covolume, bool fromPure) const;
  // The pressure of the phase and the uncorrected pressure from terms on
  // plain numbers (false for terms with directions).
  bool plainPressureOf(CubicTerms &terms, double T, double beta, double sumx, int phaseType,
                       double &P, double &Pcalc);
  // precompute on values, writing its log lines.
  void precomputeValues(const Value &T, Vector x);
  // Tc, Pc, omega, m and b of every component, refreshed where they changed.
  void refreshPureParameters();
  // The per-component values (sqrtai_ ... d2amixi_, bi_) from the terms of
  // the last precompute, for an operation on values.
  void valuesFromTerms();

  // The sums over the present components that the geometric means share:
  // sum x_i s_i, sum x_i a_i'/s_i, sum x_i a_i''/s_i and sum x_i a_i'^2/s_i^3
  // with s_i = sqrtai_[i] (the unit factor applied where they are used).
  void mixtureSums(Vector x);
  // The parts of helmholtzi common to all components at (n, T, beta):
  // dF/dn_i = repulsion_ + b_i covolumeFactor_ - attractionFactor_ amixi_[i].
  void helmholtziCommon(const Value &n, const Value &T, const Value &beta);

  std::vector<Value> bi_; // b_i of the last Bmix
  Value sumRoot_, sumSlope_, sumCurvature_, sumSlopeSquared_;
  Value repulsion_, covolumeFactor_, attractionFactor_;

  std::vector<PureParameters> pure_;
  std::vector<char> pureKnown_; // pure_[i] filled
  unsigned pureVersion_ = 0;    // counts the changes of pure_
  // Terms for each kind of derivative context (no directions, 1 to 5 dense,
  // sparse), made when first needed; current_ holds the last precompute's
  // numbers, or is null after a precompute on values.
  std::array<std::unique_ptr<CubicTerms>, 7> terms_;
  CubicTerms *current_ = nullptr;
  std::unique_ptr<CubicTerms> searchTerms_; // the plain search's, made when first needed
  Value plainSumx_{0.0}; // sumx of the last plainPressureEos_ (dimensionless)
  bool valuesCurrent_ = false; // the per-component values belong to current_
  bool linesRun_ = false;      // running on values for the log lines only
  bool onValues_ = false;      // results computed on values
};

} // namespace Phase::EosCubic
