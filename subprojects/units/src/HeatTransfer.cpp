/*
 * Couples a flash drum, the second side, with another drum found by its path, the process or first
 * side, and works out the heat exchange between them. A calculation flashes its own side first,
 * then binds the four streams, derives duties, temperature changes and approaches, and averages
 * the approaches into MTD. The embedded ratings receive the second side's duty and MTD last. The
 * process side is read as its own calculation left it; it is not run from here.
 */
#include "velta/units/HeatTransfer.h"

#include "velta/core/ValueHelpers.h"
#include "velta/streams/Stream.h"
#include "velta/units/RatingHeat.h"
#include "velta/units/TemperatureRounding.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <climits>
#include <cmath>
#include <locale>
#include <sstream>

const char *const HeatTransfer::typeName = "HeatTransfer";

HeatTransfer::HeatTransfer(Defaults defaults, int id, Persistency *persistency, Node *parent,
                           Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlashDrum(defaults, id, persistency, parent, root),
      eta("eta", "Heat transfer efficiency process duty divided by utility duty", Value(1.0),
          nullptr),
      T1("T1", "Temperature of outlet for first side", 298.15, "K", nullptr),
      T2("T2", "Temperature of outlet for second side", 298.15, "K", nullptr),
      duty1("duty1", "First side duty", 0.0, "W", nullptr),
      duty2("duty2", "Second side duty", 0.0, "W", nullptr),
      heat_losses("heat_losses", "Heat losses to environment dutyhot minus dutycold", 0.0, "W",
                  nullptr),
      deltaT1("deltaT1", "Temperature difference for first side positive if cooling", 0.0, "K",
              nullptr),
      deltaT2("deltaT2", "Temperature difference for second side positive if cooling", 0.0, "K",
              nullptr),
      MTD("MTD", "Mean temperature difference", 0.0, "K", nullptr),
      approach1("approach1",
                "Temperature approach at exit of first side positive if second side is hotter",
                0.0, "K", nullptr),
      approach2("approach2",
                "Temperature approach at exit of second side positive if second side is hotter",
                0.0, "K", nullptr),
      factor("factor", "Factor to multiply the inlet feed so that the heat balance holds",
             Value(1.0), nullptr),
      processSide("processSide", "Full path to the process side FlashDrum unit",
                  defaults.getString("processSide"), nullptr),
      flowoption1("flowoption1", "Flow Direction option first side", "forward", nullptr),
      flowoption2("flowoption2", "Flow Direction option second side", "backward", nullptr),
      MTDoption("MTDoption", "MTD calculation mode", "LmtdClipped", nullptr),
      nRatings("nRatings", "Number of RatingHeat subobjects", 0, nullptr) {
  static const char *const name = "HeatTransfer::HeatTransfer";
  VELTA_TRACE_BEGIN
  setType(typeName);
  // The count must be known first, since it sizes the vector of rating types and sets how many
  // ratings are built. The stored strings are likewise read before addSubObjects, which looks up
  // the type of each rating.
  nRatings = retrieveInteger(defaults, id, persistency, "nRatings", -1, INT_MAX, 0);
  for (Quantity *q : {&eta, &T1, &T2, &duty1, &duty2, &heat_losses, &deltaT1, &deltaT2, &MTD,
                      &approach1, &approach2, &factor})
    addVariable(*q);
  for (String *s : {&processSide, &flowoption1, &flowoption2, &MTDoption})
    addVariable(*s);
  addVariable(nRatings);
  addVector(embeddedTypeRatings, "embeddedTypeRatings", "type of the embedded rating",
            static_cast<unsigned>(nRatings.value()), " ");
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  addSubObjects<RatingHeat>(0, defaults, persistency, nRatings.value(), "embeddedTypeRatings",
                            "RatingHeat", "ratings", "embedded heat-exchanger rating", ratings);
  // One inlet: a second one is refused when it is attached.
  maxNIn = 1;
  VELTA_TRACE_END(name)
}

HeatTransfer::~HeatTransfer() = default;

void HeatTransfer::setup() {
  static const char *const name = "HeatTransfer::setup";
  VELTA_TRACE_BEGIN
  // The flash drum's set-up binds the outlet and attaches the reactions.
  FlashDrum::setup();
  // Of the quantities marked here eta is the one input; the others are overwritten by each
  // completed calculation. It divides the process duty, so it must not be zero.
  eta.setInput();
  for (Quantity *q : {&duty1, &duty2, &T1, &T2, &heat_losses, &deltaT1, &deltaT2, &approach1,
                      &approach2, &MTD, &factor})
    q->setOutput();
  for (RatingHeat *rating : ratings)
    rating->setup();
  VELTA_TRACE_END(name)
}

// Looks up the process side anew in each calculation, so a changed path or a reconnected stream
// takes effect at the next one. The path is resolved from the flowsheet holding this unit, which
// is why a unit without a parent is refused. All pointers set here are borrowed.
void HeatTransfer::bindStreams_(const char *caller) {
  Node *container = parentNode();
  if (!container)
    throw ErrorRunTime(caller, ("no flowsheet holds " + tag() + " to find the process side " +
                                processSide.value())
                                   .c_str());
  Object &found = my_cast<Object *>(container, caller)->at(processSide.value());
  process_ = my_cast<FlashDrumBase *>(&found, caller);
  in2_ = inletStream(0, caller);
  out2_ = myout_;
  // The approaches need a single inlet temperature for the first side, so a process unit with no
  // inlet or with several is refused.
  auto *ports = dynamic_cast<Connectivity *>(process_);
  if (!ports || ports->nIn.value() != 1)
    throw ErrorDynamicCast(caller, found.type().c_str(), "Many*", found.tag().c_str());
  in1_ = my_cast<Stream *>(ports->inlet(0), caller);
  out1_ = process_->myout();
  if (!out1_)
    throw ErrorRunTime(caller, ("the process side " + found.tag() + " has no outlet stream yet")
                                   .c_str());
}

void HeatTransfer::go(SolutionMode mode, int level) {
  static const char *const name = "HeatTransfer::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  // Must precede everything below: duty, the outlet temperature T2 and the reset of old results
  // all come from this flash.
  FlashDrum::go(mode, level);
  // Without its inlet the drum has recorded the error and done nothing.
  if (nIn.value() != 1)
    return;
  bindStreams_(name);
  // The process duty is the given one and the utility duty follows with the opposite sign: 900 W
  // at an eta of 0.9 gives a duty2 of -1000 W.
  duty1 = process_->duty;
  duty2 = -duty1 / eta;
  const Value &Tin1 = in1_->T;
  const Value &Tin2 = in2_->T;
  // Here duty is what this drum's own flash found for the present feed, while duty1 and duty2 are
  // what the exchange asks for. With the second side hotter, a duty2 of -1000 W against a flash
  // duty of -500 W gives 2: twice the feed would be needed.
  factor = Tin2 > Tin1 ? fabs(duty2 / duty) : fabs(duty1 / duty);
  T1 = out1_->T;
  T2 = out2_->T;
  heat_losses = duty2 + duty1;
  deltaT1 = Tin1 - T1;
  deltaT2 = Tin2 - T2;
  // Reads T1 and T2 as well as the bound inlet streams, so it has to follow their assignment; the
  // mean below then needs both approaches.
  calculateApproaches_();
  calculateAverage(MTDoption.value(), approach1, approach2, MTD);
  // With the approaches of opposite signs (or one of them zero, give or
  // take a flash's rounding) heat would flow from the colder side
  // somewhere: the clipped mean still gives a finite, meaningless area, the
  // plain one an unbounded area (8.4e19 m2) or, linear, an infinite one.
  const bool crossed = duty1.value() != 0.0 &&
                       (closedApproach(approach1.value()) || closedApproach(approach2.value()) ||
                        !(approach1.value() * approach2.value() > 0.0));
  // Approaches of 20 K and -5 K multiply to -100 and count as crossed; -20 K and -5 K give 100 and
  // do not, the second side being the colder one at both ends. The negated comparison also takes a
  // NaN approach as crossed. A process duty of exactly zero is exempt.
  if (crossed) {
    std::ostringstream message;
    // The classic locale keeps the decimal point the same whatever the global locale.
    message.imbue(std::locale::classic());
    message << "Temperature cross in " << tag() << ": approach1 = " << approach1
            << ", approach2 = " << approach2
            << "; no exchanger transfers this duty, so its rating means nothing: its required "
               "area is left as it was";
    setError(message.str());
  }
  // The order is fixed for each rating: preCalculate, then rate with the duty and mean temperature
  // difference, then calculate. A crossed duty leaves out rate alone, so the other results of the
  // rating are still refreshed.
  for (RatingHeat *rating : ratings) {
    rating->preCalculate();
    // No finite area transfers a crossed duty.
    if (!crossed)
      rating->rate(duty2, MTD);
    rating->calculate(0);
    // Whatever the area, it is none of the unbounded one a crossed duty
    // needs: the kept required area made the available one look like a
    // share of it (1 on a first calculation, from the 10 m2 both start
    // with).
    if (crossed)
      rating->excessArea = Value(0.0);
    const bool finite = std::isfinite(rating->U.value()) && std::isfinite(rating->Areq.value());
    // Reports a non-finite result on the rating itself, and only if the rating has not already
    // recorded an error, which would be closer to the cause. Crossed duties have their message
    // above.
    if (!crossed && !finite && rating->errors.value().empty()) {
      std::ostringstream message;
      message << "The rating " << rating->tag() << " of " << tag()
              << " gives no finite overall coefficient and required area (U = "
              << rating->U.value() << " W/(m2*K), Areq = " << rating->Areq.value()
              << " m2): check its geometry, that both sides flow and that a boiling side does not "
                 "vaporise whole";
      rating->setError(message.str());
    }
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
  incrementCalculations();
  VELTA_TRACE_END(name)
}

// Both approaches are second side minus first side, so they are positive where the second side is
// hotter. The flow options decide which end temperatures face each other. The examples below use a
// first side heated from 300 to 340 K and a second side cooled from 400 to 350 K.
void HeatTransfer::calculateApproaches_() {
  const std::string &first = flowoption1.value();
  const std::string &second = flowoption2.value();
  const auto straight = [](const std::string &option) {
    return option == "forward" || option == "backward";
  };
  const Value &Tin1 = in1_->T;
  const Value &Tin2 = in2_->T;
  if (straight(first) && straight(second)) {
    // Only the relative direction matters, so forward with forward equals backward with backward.
    // In the example, counter-current flow gives 400 - 340 = 60 K and 350 - 300 = 50 K, co-current
    // flow 350 - 340 = 10 K and 400 - 300 = 100 K.
    if (first != second) { // counter-current
      approach1 = Tin2 - T1;
      approach2 = T2 - Tin1;
    } else { // co-current
      approach1 = T2 - T1;
      approach2 = Tin2 - Tin1;
    }
  } else if (first == "mixed" && straight(second)) {
    // A mixed first side is at its outlet temperature throughout, so both ends are measured
    // against T1: 10 K and 60 K in the example.
    approach1 = T2 - T1;
    approach2 = Tin2 - T1;
  } else if (straight(first) && second == "mixed") {
    // The mirror of the first-mixed case: the second side sits at its
    // outlet temperature, the first runs from its inlet to its outlet.
    approach1 = T2 - T1;
    // In the example this is 350 - 300 = 50 K, beside an approach1 of 10 K.
    approach2 = T2 - Tin1;
  } else if (first == "mixed" && second == "mixed") {
    // With both sides mixed there is one temperature difference everywhere, 10 K in the example,
    // and any mean of the two equal approaches should return it.
    approach1 = T2 - T1;
    approach2 = approach1;
  } else {
    // An unknown word in either option ends here with an error, so no approach is computed from a
    // guessed arrangement.
    throw ErrorBrowsing("HeatTransfer::calculateApproaches_", tag().c_str(),
                        flowoption2.description().c_str(), second.c_str());
  }
}
