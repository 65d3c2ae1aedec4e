#pragma once
// The liquid-ring vacuum pump (type "LiquidRingVacuumPump"): the vacuum
// vapours S01 (inlet 1) meet the cool ring liquid in "MIX1"; "DRUM1"
// separates them, "COMPRV" brings the vapour and the pump "COMPRL" the
// liquid to the discharge pressure P; "MIX2" joins them with the makeup
// liquid S00 (inlet 2) and "DRUM2" separates the recompressed vapours S04
// (outlet 1) from the liquids, of which "TEE" purges the fraction purge as
// the liquid discharge S06 (outlet 2) and sends the rest through the
// cooler "HX" back to MIX1 as the ring liquid S08, the torn stream.
//
// Solved sequentially only, with up to 100 passes.
//
// A new pump is built of ideal vapour-liquid streams and drums; its
// set-up builds them anew in the model of the streams at its ports, so
// that no stream changes model (and enthalpy reference) at its boundary.

#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/Quantity.h"

#include <string>
#include <vector>

class Compressor;
class FlashDrum;
class FlashDrumBase;
class Pump;
class Stream;

class LiquidRingVacuumPump : public FlowSheet {
public:
  LiquidRingVacuumPump(Defaults defaults, int id, Persistency *persistency, Node *parent,
                       Node *root);
  ~LiquidRingVacuumPump() override;

  // The pump's inputs onto the torn ring liquid, the machines, the cooler
  // and the purge split; a warning for each stream at the ports of another
  // model than the pump's own.
  void pre(SolutionMode mode, int level) override;
  // cr and We from the pass.
  void post(SolutionMode mode, int level) override;
  void makeUserEquations(Position &) override {}
  int sequential() override { return 100; }
  bool supportsSimultaneous() override { return false; }
  // Builds a new pump's children anew where the streams at its ports are
  // of another model; starts the ring liquid as 5000 kg/h of the first
  // component, fixes the drums, the compressor and the cooler and tears
  // the ring at S08.
  void setup() override;
  // post reads the suction pressure at inlet 1.
  std::string standAloneShortfall() override { return unconnectedInletShortfall(0); }

  static const char *const typeName;

  Quantity P;
  Quantity T;
  Quantity purge;
  Quantity cr;
  Quantity We;

private:
  // The children the passes and the set-up use, bound at their first use
  // and again after the set-up has built them anew: a renamed or missing
  // child fails there, and the passes look up no tag. The torn ring liquid
  // S08bis is bound apart, as it exists only once the set-up has torn the
  // ring.
  struct Parts {
    Stream *vacuumVapors = nullptr;        // S01
    Stream *recompressedVapors = nullptr;  // S04
    Stream *recompressedLiquids = nullptr; // S05
    Compressor *vaporCompressor = nullptr; // COMPRV
    Pump *liquidPump = nullptr;            // COMPRL
    FlashDrumBase *drums[2] = {nullptr, nullptr}; // DRUM1, DRUM2
    FlashDrum *cooler = nullptr;           // HX
    Value *purgedShare = nullptr;          // TEE.outSplit[0]
    Stream *ringLiquid = nullptr;          // S08bis
  };
  const Parts &parts(const char *caller);
  // S08bis, looked up at its first use: a pump whose set-up did not tear
  // the ring fails the lookup.
  Stream &ringLiquid_(const char *caller);

  // The units and streams, the streams (and the drums' flashes) of the
  // vapour-liquid stream type given; name is the caller for errors.
  void build(const Defaults &defaults, const std::string &type, const char *name);
  // The streams connected at the pump's inlets, then its outlets.
  std::vector<const Stream *> portStreams() const;
  // The vapour-liquid stream type of the model that every stream at the
  // ports fits (its phases are the model's), else of the first stream that
  // fits one; null where none does.
  const char *portModel() const;
  // A new pump whose streams are of another model than portModel: its
  // children built anew in that model.
  void followPortModel(const char *name);
  // A warning for each stream at the ports of another model than the
  // pump's own streams.
  void warnOfOtherModels();

  // The options a new pump was built with, relayed to its children when
  // they are built anew.
  Defaults options_;
  Parts parts_;
};
