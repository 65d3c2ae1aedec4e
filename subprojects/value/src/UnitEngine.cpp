#include "velta/value/UnitEngine.h"

#include "velta/value/ErrorUnit.h"

#include "velta/utility/StringEdits.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

std::string trimmed(std::string_view text) {
  std::string copy(text);
  trimSpaces(copy);
  return copy;
}

constexpr std::string_view invalidUnitText = "[invalid unit]";

// Values are made from a handful of literal unit texts in inner loops, so
// the process-wide engine remembers recent texts per thread by their address,
// checked by their characters, before it searches its table. One remembered
// text: where it was read, its characters (texts up to this length are
// remembered), and the entry it resolved to.
constexpr std::size_t rememberedLength = 31;
struct RememberedUnit {
  const char *address = nullptr;
  std::size_t size = 0;
  char text[rememberedLength] = {};
  const void *entry = nullptr;
};

// Direct-mapped by address: one probe, no hashing of the characters.
constexpr std::size_t rememberedSlots = 256;
thread_local std::array<RememberedUnit, rememberedSlots> remembered;

std::size_t slotOf(const char *address) {
  const auto bits = reinterpret_cast<std::uintptr_t>(address);
  return (bits ^ (bits >> 8) ^ (bits >> 16)) % rememberedSlots;
}

// The entry of unit in table, null when absent; remembered when remember
// holds (only for the process-wide engine, which lives as long as the
// process, and only for found texts, as units can be added later).
template <class Table>
const typename Table::mapped_type *findUnitEntry(const Table &table, std::string_view unit,
                                                 bool remember) {
  using Entry = typename Table::mapped_type;
  const auto inTable = [&]() -> const Entry * {
    const auto position = table.find(unit);
    return position == table.end() ? nullptr : &position->second;
  };
  if (!remember || unit.size() > rememberedLength || unit.data() == nullptr)
    return inTable();
  RememberedUnit &slot = remembered[slotOf(unit.data())];
  if (slot.address == unit.data() && slot.size == unit.size() &&
      std::memcmp(slot.text, unit.data(), unit.size()) == 0)
    return static_cast<const Entry *>(slot.entry);
  const Entry *entry = inTable();
  if (entry != nullptr) {
    slot.address = unit.data();
    slot.size = unit.size();
    std::memcpy(slot.text, unit.data(), unit.size());
    slot.entry = entry;
  }
  return entry;
}

} // namespace

// ---------------------------------------------------------------- Dimension

Dimension::Dimension(std::string_view name, std::string_view siUnit, const UnitArray &units)
    : units_(units), name_(name), siUnit_(siUnit) {}

const Dimension::Conversion &Dimension::addUnit(std::string_view unit, double factor,
                                                double offset) {
  const auto [position, inserted] =
      unitMap_.try_emplace(std::string(unit), Conversion{offset, factor});
  if (!inserted)
    throw ErrorUnit("Dimension::addUnit", "Duplicate unit", std::string(unit).c_str());
  return position->second;
}

const Dimension::Conversion &Dimension::findUnit(std::string_view unit) const {
  const auto position = unitMap_.find(unit);
  if (position == unitMap_.end())
    throw ErrorUnit("Dimension::findUnit", std::string(unit).c_str());
  return position->second;
}

double Dimension::toSI(double x, std::string_view unit) const {
  const Conversion &conversion = findUnit(unit);
  return x * conversion.factor + conversion.offset;
}

double Dimension::fromSI(double x, std::string_view unit) const {
  const Conversion &conversion = findUnit(unit);
  return (x - conversion.offset) / conversion.factor;
}

// --------------------------------------------------------------- UnitEngine

void UnitEngine::addDimension(std::string_view untrimmedName, std::string_view siUnit,
                              const UnitArray &units) {
  const std::string name = trimmed(untrimmedName);
  if (dimensionsByName_.find(name) != dimensionsByName_.end())
    throw ErrorUnit("UnitEngine::addDimension", "duplicate dimension", name.c_str());
  dimensions_.push_back(std::make_unique<Dimension>(name, siUnit, units));
  dimensionsByName_.emplace(name, dimensions_.back().get());
  addUnit(name, siUnit, 1.0, 0.0);
  std::string text;
  units.print(text);
  if (text != siUnit)
    addUnit(name, text, 1.0, 0.0);
}

void UnitEngine::addUnit(std::string_view untrimmedDimension, std::string_view unit, double factor,
                         double offset) {
  const std::string dimensionName = trimmed(untrimmedDimension);
  const auto position = dimensionsByName_.find(dimensionName);
  if (position == dimensionsByName_.end())
    throw ErrorUnit("UnitEngine::addUnit", dimensionName.c_str());
  Dimension &dimension = *position->second;
  const Dimension::Conversion &conversion = dimension.addUnit(unit, factor, offset);
  // The first dimension to register a unit name keeps it.
  units_.try_emplace(std::string(unit), UnitEntry{&dimension, &conversion});
}

double UnitEngine::toSI(double x, std::string_view unit, UnitArray &units) const {
  if (unit == invalidUnitText) {
    units = UnitArray(invalidUnitExponent);
    return x;
  }
  const UnitEntry *entry = findUnitEntry(units_, unit, this == &unitEngine);
  if (entry == nullptr)
    throw ErrorUnit("UnitEngine::toSI", std::string(unit).c_str());
  units = entry->dimension->units();
  return x * entry->conversion->factor + entry->conversion->offset;
}

double UnitEngine::fromSI(double x, std::string_view unit) const {
  VELTA_TRACE_BEGIN
  const UnitEntry *entry = findUnitEntry(units_, unit, this == &unitEngine);
  if (entry == nullptr)
    throw ErrorUnit("UnitEngine::fromSI", std::string(unit).c_str());
  const Dimension::Conversion &conversion = *entry->conversion;
  return (x - conversion.offset) / conversion.factor;
  VELTA_TRACE_END("UnitEngine::fromSI")
}

const Dimension *UnitEngine::findDimension(std::string_view name) const {
  const auto position = dimensionsByName_.find(name);
  return position == dimensionsByName_.end() ? nullptr : position->second;
}

const Dimension *UnitEngine::dimensionOfUnit(std::string_view unit) const {
  const UnitEntry *entry = findUnitEntry(units_, unit, this == &unitEngine);
  return entry == nullptr ? nullptr : entry->dimension;
}

// ------------------------------------------------------ process-wide engine

namespace {

// Raw storage, constant-initialised, so the reference below is valid before
// any dynamic initialiser runs; the engine itself lives in it between the
// first initializer's construction and the last one's destruction.
union EngineStorage {
  constexpr EngineStorage() : unused() {}
  ~EngineStorage() {}
  char unused;
  UnitEngine engine;
};

constinit EngineStorage storage;
constinit int initializerCount = 0;

} // namespace

constinit UnitEngine &unitEngine = storage.engine;

UnitEngineInitializer::UnitEngineInitializer() {
  if (initializerCount++ == 0)
    new (&storage.engine) UnitEngine();
}

UnitEngineInitializer::~UnitEngineInitializer() {
  if (--initializerCount == 0)
    storage.engine.~UnitEngine();
}
