// The types listing of the library's registration: the modules' blocks in
// the order flowsheet, unit, stream, phase and reaction types.

#include "velta/flowsheet/FlowsheetTypes.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/PhaseTypes.h"
#include "velta/streams/StreamTypes.h"
#include "velta/units/UnitTypes.h"
#include "velta/user/KernelInitialization.h"
#include "velta/user/Operations.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <sstream>
#include <string>

namespace {

TEST(LibraryTypes, ModulesListedInOrder) {
  registerLibraryTypes();
  int error = 1;
  const std::string listing = Velta::User::types(error);
  EXPECT_EQ(error, 0);
  // The first entry of each block and the last of the module before it.
  const char *const order[] = {
      R"({"name":"Terminator",)",
      R"({"name":"MultiCompressorIntercooled3",)",
      R"({"name":"Divider",)",
      R"({"name":"MultiReactionTransfer",)",
      R"("category":"stream")",
      R"("category":"phase")",
      R"({"name":"ReactionYield",)",
  };
  std::size_t previous = 0;
  for (const char *entry : order) {
    const std::size_t at = listing.find(entry);
    ASSERT_NE(at, std::string::npos) << entry;
    EXPECT_GT(at, previous) << entry;
    previous = at;
  }
  // No stream entry after the first phase entry, no phase entry after the
  // reactions.
  EXPECT_LT(listing.rfind(R"("category":"stream")"), listing.find(R"("category":"phase")"));
  EXPECT_LT(listing.rfind(R"("category":"phase")"), listing.find(R"({"name":"ReactionYield",)"));
}

// Every enumerator that a listed string option names offers only what can
// be built: registered type names (for the column's vapour+condensate types
// also the flash unit "FlashDegasser<...>" the column builds from them), or
// for the phase kinds the kinds a phase knows.
TEST(LibraryTypes, ListedEnumeratorsOfferWhatCanBeBuilt) {
  registerLibraryTypes();
  int error = 1;
  Json::Value root;
  std::string errors;
  std::istringstream text(Velta::User::types(error));
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &root, &errors)) << errors;
  const struct Offer {
    Velta::Core::Enumerator enumerator;
    const char *unitPrefix; // the unit type built from each option, if any
    bool typeNames;
  } offers[] = {
      {Velta::Flowsheet::streamVCEnumerator(), "FlashDegasser<", true},
      {Velta::Flowsheet::streamCEnumerator(), nullptr, true},
      {Velta::Units::streamEnumerator(), nullptr, true},
      {Velta::Streams::phaseEnumerator(), nullptr, true},
      {Phase::phaseTypeEnumerator(true), nullptr, false},
      {Phase::phaseTypeEnumerator(false), nullptr, false},
  };
  std::map<std::string, const Offer *> byName;
  for (const Offer &offer : offers)
    byName[offer.enumerator.name()] = &offer;
  const NodeFactory factory;
  int checked = 0;
  for (const Json::Value &type : root["types"])
    for (const Json::Value &option : type["stringOptions"]) {
      const std::string name = option["enumerator"].asString();
      if (name.empty())
        continue;
      const std::string where = type["name"].asString() + " " + option["name"].asString();
      const auto found = byName.find(name);
      ASSERT_NE(found, byName.end()) << where << " names the unknown enumerator " << name;
      const Offer &offer = *found->second;
      for (const EnumeratorOption &offered : offer.enumerator) {
        if (!offer.typeNames) {
          EXPECT_TRUE(offered.name == "vapor" || offered.name == "liquid" ||
                      offered.name == "solid")
              << where << ": " << offered.name;
          continue;
        }
        EXPECT_TRUE(factory.isRegistered(offered.name)) << where << ": " << offered.name;
        if (offer.unitPrefix) {
          EXPECT_TRUE(factory.isRegistered(offer.unitPrefix + offered.name + ">"))
              << where << ": " << offered.name;
        }
      }
      ++checked;
    }
  EXPECT_GT(checked, 0);
}

} // namespace
