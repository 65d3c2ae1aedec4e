// The operations of Stream that units call (phase lookups, mixing and
// scaling of streams) and the totals over the phases that the flash asks
// for.

#include "velta/streams/Stream.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/phases/Generic.h"
#include "velta/persistency/CommonTags.h"
#include "velta/phases/MassMolar.h"
#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

using Velta::Utility::phaseIndexName;
using Velta::Utility::PhaseType;

// ---------------------------------------------------------------- lookups

Phase::Mass *Stream::findPhase(int phaseIndex) {
  // The sign is tested before the cast: -1 turned into an unsigned position would be a huge index.
  // Callers must expect nullptr for an index the stream does not have.
  const int position = findPhaseIndex(phaseIndex);
  return position < 0 ? nullptr : phases_[static_cast<std::size_t>(position)];
}

// A phase index names a phase, while the result is its position in phases_; phasesmap links the
// two. An absent index gives -1 and no exception.
int Stream::findPhaseIndex(int phaseIndex) {
  static const char *const name = "Stream::findPhaseIndex";
  VELTA_LOG(streamVerbosity(), 1, name,
            "Entered for " << fullTag() << " of type " << type() << " with " << phases_.size()
                           << " phases, looking for " << phaseIndexName(phaseIndex));
  VELTA_LOG(streamVerbosity(), 3, name, "Print out phasesmap");
  for (const auto &[index, position] : phasesmap)
    VELTA_LOG(streamVerbosity(), 3, name,
              "phasesmap[" << phaseIndexName(index) << "] = " << position);
  const auto found = phasesmap.find(phaseIndex);
  if (found == phasesmap.end()) {
    VELTA_LOG(streamVerbosity(), 2, name, "not found");
    return -1;
  }
  VELTA_LOG(streamVerbosity(), 2, name, "found: " << found->second);
  return static_cast<int>(found->second);
}

// Puts the whole stream into one phase. With total fractions 0.3 and 0.7, the chosen phase gets
// fraction 1 and the composition 0.3 and 0.7, and the others get zeros throughout. An unknown
// index is reported only after the loop, when all phases have been zeroed.
void Stream::setphase(int phaseIndex) {
  static const char *const name = "Stream::setphase";
  VELTA_LOG(streamVerbosity(), 1, name,
            "Entered for " << fullTag() << " looking for " << phaseIndexName(phaseIndex));
  bool chosen = false;
  std::vector<Quantity> &total = Tphase->fracs();
  for (Phase::Mass *phase : phases_) {
    VELTA_LOG(streamVerbosity(), 2, name,
              "indexintegers_ it this one: " << phaseIndexName(phase->phaseIndex()));
    std::vector<Quantity> &fractions = phase->fracs();
    // Only the first match is chosen; a second phase with the same index is zeroed, so the phase
    // fractions still add up to 1.
    const bool choose = !chosen && phase->phaseIndex() == phaseIndex;
    phase->fraction = Value(choose ? 1.0 : 0.0);
    for (std::size_t i = 0; i < fractions.size(); ++i)
      fractions[i] = choose ? static_cast<const Value &>(total[i]) : Value(0.0);
    VELTA_LOG(streamVerbosity(), 2, name, (choose ? "Yes, set it" : "No, set to zero"));
    chosen = chosen || choose;
  }
  if (!chosen)
    throw ErrorBrowsing(name, tag().c_str(), type().c_str(), "PhaseIndex",
                        phaseIndexName(phaseIndex).c_str());
}

Stream &Stream::assign(const Stream &other) {
  Object::operator=(static_cast<const Node &>(other));
  // A one-phase stream holds its whole in its total phase. The phases
  // other has not kept their construction defaults (a liquid of equal
  // fractions of every component at 10000 kg/h beside the copied total),
  // which were stored, exported and read by the units: the liquid fed to a
  // column section gave it a surface tension of that made-up liquid.
  const Phase::Mass *whole = other.phases_.size() == 1 ? other.Tphase : nullptr;
  // Lets one phase at most take over the whole. If a one-phase liquid is assigned to a stream with
  // vapour and liquid phases it lacks, the liquid gets fraction 1 and the vapour 0; a second
  // liquid would be emptied too, or the material would count twice.
  bool held = false;
  for (Phase::Mass *phase : phases_) {
    if (phase == nullptr || phase == Tphase || other.hasChild(phase->tag()))
      continue;
    if (whole != nullptr && !held && phase->phaseType() == whole->phaseType()) {
      phase->Object::operator=(static_cast<const Node &>(*whole));
      phase->fraction = Value(1.0);
      held = true;
    } else {
      *phase *= Value(0.0);
      phase->fraction = Value(0.0);
    }
  }
  return *this;
}

void Stream::clearComposition() {
  VELTA_LOG(streamVerbosity(), 1, "Stream::clearComposition", "Entered for " << fullTag());
  Tphase->clearComposition(
      static_cast<MassBalanceMode>(Velta::Utility::massBalanceModeIndex(flowoption.value())));
}

// ---------------------------------------------------------------- arithmetic

Stream &Stream::operator+=(const Stream &rhs) {
  // Mixing keeps the lower pressure: 300000 Pa plus 200000 Pa gives 200000 Pa. Only P and the
  // total phase are combined here, and no new phase split is worked out.
  static const char *const name = "Stream::operator +=";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name, "Entered for " << fullTag() << " with rhs = " << rhs.tag());
  VELTA_LOG(streamVerbosity(), 2, name, "rhs.P = " << rhs.P << " lhs.P = " << P);
  // An empty stream carries no pressure into the sum: its P is only a
  // default (101325 Pa) and would lower the mixture's.
  if (rhs.Tphase->mdot.value() > 0.0) {
    if (P > rhs.P) {
      P = rhs.P;
      VELTA_LOG(streamVerbosity(), 2, name, "lhs.P set to rhs.P = " << P);
    }
    *Tphase += *rhs.Tphase;
  }
  return *this;
  VELTA_TRACE_END(name)
}

Stream &Stream::operator*=(const Value &factor) {
  VELTA_TRACE_BEGIN
  *Tphase *= factor;
  // A one-phase stream keeps its whole in the total phase, which is already scaled. Scaling it
  // again through phases_ would apply the factor twice, so 0.5 would act as 0.25.
  if (phases_.size() > 1)
    for (Phase::Mass *phase : phases_)
      *phase *= factor;
  return *this;
  VELTA_TRACE_END("Stream::operator *=")
}

namespace {

// The values of the quantities of to that from has under the same tags; the
// type and the tree of to stay.
void copyQuantities(Object &to, const Object &from) {
  forEachSharedTag(to.quantities(), from.quantities(),
                   [](Quantity *target, const Quantity *source) { *target = *source; });
}

} // namespace

// Sums the inlets into the outlet's total phase and returns the lowest pressure and a
// flow-weighted mean temperature through P and T. Inlets with mdot 1 at 300 K and 3 at 340 K give
// (300 + 1020) / 4 = 330 K. This is a plain mean and not an enthalpy balance.
void gather(int verbosity, Node *outlet, const std::vector<Node *> &inlets, Value &P, Value &T) {
  static const char *const name = "gather";
  Stream *out = my_cast<Stream *>(outlet, name);
  VELTA_LOG(verbosity, 1, name, "Entered for " << out->tag());
  Phase::Mass &total = *out->Tphase;
  T = Value(0.0, "K");
  // The outlet may hold an earlier flow. With no flowing inlet nothing else would overwrite it,
  // and the zero test after the loop would miss that case.
  Stream::totalFlowOf(total).setZero();
  bool first = true;
  for (Node *node : inlets) {
    Stream *in = my_cast<Stream *>(node, name);
    VELTA_LOG(verbosity, 2, name, "Looking at " << in->tag());
    // Checked before empty inlets are skipped, so even an inlet without flow must use the outlet's
    // representation.
    if (in->representation() != out->representation())
      throw ErrorRunTime(name, ("inlet " + in->tag() + " keeps its balance as " +
                                Velta::Utility::massBalanceModeName(in->representation()) +
                                ", the outlet " + out->tag() + " as " +
                                Velta::Utility::massBalanceModeName(out->representation()))
                                   .c_str());
    // An empty inlet must not take part in the search for the lowest pressure, nor supply the
    // composition that is copied first.
    if (in->Tphase->totalFlow().value() == 0.0)
      continue;
    VELTA_LOG(verbosity, 2, name,
              "Gathering " << in->tag() << " with P = " << in->P << " T = " << in->T
                           << " ndot = " << in->Tphase->mdot);
    if (first) {
      // The first flowing inlet is copied, not added, so no old composition of the outlet enters
      // the mixture. P likewise starts from this inlet and not from the value the caller passed
      // in.
      copyQuantities(total, *in->Tphase);
      P = in->P;
      first = false;
    } else {
      total += *in->Tphase;
      if (in->P < P)
        P = in->P;
    }
    // Until the division after the loop, T holds the sum of temperature times flow. Plain numbers
    // are multiplied so that its unit stays K.
    T += Value(in->T.value() * in->Tphase->mdot.value(), "K");
  }
  if (total.totalFlow().value() != 0.0) {
    T /= total.mdot.value();
  } else {
    // Without any flow there is no weight to divide by, so both results fall back to the reference
    // state.
    T = referenceTemperature;
    P = referencePressure;
  }
}

// Averages the components' heats of vaporization at the given T over the part that can evaporate.
// For fractions 0.5 and 0.3 with 40 and 20 MJ/kmol beside 0.2 of a solid, the result is (20 + 6) /
// 0.8 = 32.5 MJ/kmol.
Value Stream::dhvl(const Value &T) {
  static const char *const name = "Stream::dhvl";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name, "Entered for " << fullTag());
  auto *molar = my_cast<Phase::MassMolar *>(Tphase, name);
  Value sum(0.0, "J/kmol");
  Value xsum(0.0);
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Value &x = molar->x[static_cast<std::size_t>(i)];
    // Solids are left out of both sums; counting them in xsum alone would dilute the mean.
    if (x.value() > 0.0 && !components[i]->isSolid()) {
      sum += x * components[i]->dhvl(T);
      xsum += x;
    }
  }
  VELTA_LOG(streamVerbosity(), 2, name, "Done");
  // Nothing to vaporize: no heat of vaporization.
  if (xsum.value() == 0.0)
    return Value(0.0, "J/kmol");
  return sum / xsum;
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- totals

Phase::Generic *Stream::takingPart(Phase::Mass *phase) {
  // The filter shared by the totals below. A null phase or one without a property model fails the
  // cast and is dropped before Fraction is asked, and a phase with zero fraction never has its
  // model evaluated.
  auto *generic = dynamic_cast<Phase::Generic *>(phase);
  if (generic && Fraction(phase->phaseIndex(), false).value() > 0.0)
    return generic;
  return nullptr;
}

const Value &Stream::calculateTotalRho() {
  VELTA_LOG(streamVerbosity(), 1, "Stream::calculateTotalRho", "Entered");
  // Volumes add up, densities do not. Halves at 40 and 10 kmol/m3 give 0.0125 + 0.05 = 0.0625
  // m3/kmol, hence 16 kmol/m3 and not the mean of 25.
  v_ = Value(0.0, "m3/kmol");
  for (Phase::Mass *phase : phases_)
    if (Phase::Generic *generic = takingPart(phase)) {
      const int pi = phase->phaseIndex();
      v_ += Fraction(pi, false) /
            generic->model().calculate_rho_(FlashBase::P, FlashBase::T, X(pi));
    }
  // Without a phase with properties (the simple streams) the density is
  // zero like the other totals, not the reciprocal of a zero volume.
  if (v_.value() == 0.0)
    rho_ = Value(0.0, "kmol/m3");
  else
    rho_ = dimensionlessOne / v_;
  return rho_;
}

const Value &Stream::calculateTotalH() {
  static const char *const name = "Stream::calculateTotalH";
  VELTA_LOG(streamVerbosity(), 1, name,
            "Entered for " << fullTag() << " with T = " << FlashBase::T);
  // The sum is built in the member that is returned by reference, so a later call changes what an
  // earlier caller still refers to.
  H_ = Value(0.0, "J/kmol");
  for (Phase::Mass *phase : phases_)
    if (Phase::Generic *generic = takingPart(phase)) {
      const int pi = phase->phaseIndex();
      const Value &f = Fraction(pi, false);
      const Value &h = generic->model().calculate_H_(FlashBase::P, FlashBase::T, X(pi));
      VELTA_LOG(streamVerbosity(), 2, name,
                Velta::Utility::phaseTypeName(phase->phaseType())
                    << " fraction = " << f << " H = " << h);
      H_ += f * h;
    }
  VELTA_LOG(streamVerbosity(), 2, name, "H_ = " << H_ << " " << H_.activeValue().toString());
  return H_;
}

const Value &Stream::calculateTotalS() {
  static const char *const name = "Stream::calculateTotalS";
  VELTA_LOG(streamVerbosity(), 1, name, "Entered");
  S_ = Value(0.0, "J/(kmol*K)");
  for (Phase::Mass *phase : phases_)
    if (Phase::Generic *generic = takingPart(phase)) {
      const int pi = phase->phaseIndex();
      // Weighted by phase fraction like the enthalpy; if no phase takes part, S_ stays zero.
      S_ += Fraction(pi, false) *
            generic->model().calculate_S_(FlashBase::P, FlashBase::T, X(pi));
    }
  VELTA_LOG(streamVerbosity(), 2, name, "S_ = " << S_ << " " << S_.activeValue().toString());
  return S_;
}

// Finds the pressure that belongs to a total density. The condensed phases' volumes are taken from
// the total volume, and the vapour fills the rest. For rho = 2 the volume is 0.5; a liquid
// fraction of 0.4 at density 20 takes 0.02, so a vapour fraction of 0.6 has density 0.6 / 0.48 =
// 1.25.
const Value &Stream::calculateTotalP(const Value &rho) {
  static const char *const name = "Stream::calculateTotalP";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name, "Entered for " << fullTag());
  Value v = dimensionlessOne / rho;
  Phase::Mass *vapor = nullptr;
  Phase::Generic *condensedEos = nullptr;
  for (Phase::Mass *phase : phases_) {
    // The vapour is set aside before the fraction test, so it is remembered even at zero fraction.
    // Its volume is the unknown here and must not be subtracted.
    if (phase->phaseType() == static_cast<int>(PhaseType::vapor)) {
      vapor = phase;
      continue;
    }
    if (Phase::Generic *generic = takingPart(phase)) {
      const int pi = phase->phaseIndex();
      v -= Fraction(pi, false) /
           generic->model().calculate_rho_(FlashBase::P, FlashBase::T, X(pi));
      // The search goes on until a condensed phase yields an equation-of-state phase; the first
      // one found is kept.
      if (!condensedEos)
        condensedEos = eosPhase(phase);
    }
  }
  // From here on v is only the volume left for the vapour. P_ is set on every path, while the
  // caller receives the pressure that a phase model returns below.
  P_ = 0.01 * gasConstant * FlashBase::T / v;
  auto *vaporGeneric = dynamic_cast<Phase::Generic *>(vapor);
  // The cast also gives null for a vapour without a property model, and the condensed phases are
  // then tried instead.
  if (vaporGeneric) {
    const int pi = vapor->phaseIndex();
    return vaporGeneric->model().calculate_P_(Fraction(pi, false) / v, FlashBase::T, X(pi),
                                              sumx(pi));
  }
  // Without a vapour only an equation of state relates the condensed
  // phases' density to their pressure; the left-over volume does not.
  if (condensedEos) {
    const int pi = condensedEos->phaseIndex();
    // The full rho is passed, because v has already lost the condensed volume and no longer
    // describes this phase.
    return condensedEos->model().calculate_P_(rho, FlashBase::T, X(pi), sumx(pi));
  }
  throw ErrorRunTime(name, ("stream " + fullTag() +
                            " has no vapour phase and no equation-of-state phase whose pressure "
                            "follows from a density: the flash modes RH and RT do not apply")
                               .c_str());
  VELTA_TRACE_END(name)
}
