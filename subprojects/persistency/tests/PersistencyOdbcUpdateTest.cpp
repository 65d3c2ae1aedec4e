// Updates that go to the store several rows per statement: runs that pass
// through every statement size (64 + 16 + 4 + 1 rows), or whose tail is
// padded with copies of its last row (16 + 14), must reach every row, each
// with its own value.

#include "NodeTestTypes.h"
#include "OdbcTestStore.h"

#include "velta/persistency/Integer.h"
#include "velta/persistency/IntegerVector.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/QuantityVector.h"
#include "velta/persistency/String.h"
#include "velta/persistency/StringVector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

using namespace odbctest;

namespace {

// Tags that sort like their numbers: "x00" .. "x84".
std::string tagOf(const char *prefix, int i) {
  return prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

// A node's scalar quantities, integers and strings with their registries,
// n of each kind, as the store sends and reads them.
struct Scalars {
  Scalars(std::size_t quantityCount, std::size_t integerCount, std::size_t stringCount) {
    for (std::size_t i = 0; i < quantityCount; ++i) {
      quantities.emplace_back(tagOf("q", static_cast<int>(i)), "", 1.0, "K", &node);
      quantityRegistry[tagOf("q", static_cast<int>(i))] = &quantities.back();
    }
    for (std::size_t i = 0; i < integerCount; ++i) {
      integers.emplace_back(tagOf("i", static_cast<int>(i)), "", 1, &node);
      integerRegistry[tagOf("i", static_cast<int>(i))] = &integers.back();
    }
    for (std::size_t i = 0; i < stringCount; ++i) {
      strings.emplace_back(tagOf("s", static_cast<int>(i)), "", "old", &node);
      stringRegistry[tagOf("s", static_cast<int>(i))] = &strings.back();
    }
  }
  void insert(PersistencyOdbc &store) {
    store.insert(quantityRegistry, 0);
    store.insert(integerRegistry, 0);
    store.insert(stringRegistry, 0);
  }
  void update(PersistencyOdbc &store) {
    store.update(0, quantityRegistry);
    store.update(0, integerRegistry);
    store.update(0, stringRegistry);
  }
  void read(PersistencyOdbc &store) {
    store.read(0, quantityRegistry);
    store.read(0, integerRegistry);
    store.read(0, stringRegistry);
  }

  TestNode node{"N", nullptr, 0, 1};
  std::deque<Quantity> quantities;
  std::deque<Integer> integers;
  std::deque<String> strings;
  QuantityRegistry quantityRegistry;
  IntegerRegistry integerRegistry;
  StringRegistry stringRegistry;
};

class PersistencyOdbcUpdateTest : public StoreTest {};

// The powers of two of magnitudes well beyond those of common numbers, and
// their neighbours: the read finds the exponent of common ones by
// comparisons, of the others by computing it.
std::vector<double> aroundPowersOfTwo() {
  std::vector<double> values;
  for (int exponent = -90; exponent <= 90; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    values.insert(values.end(), {std::nextafter(power, 0.0), power,
                                 std::nextafter(power, 4 * power), -power});
  }
  return values;
}

} // namespace

TEST_P(PersistencyOdbcUpdateTest, RunsThroughEveryStatementSizeReachEveryRow) {
  PersistencyOdbc store(dsn_);
  for (const int kRows : {64 + 16 + 4 + 1, 30}) {
    SCOPED_TRACE(kRows);
    store.purgeAll();
    const auto rows = static_cast<std::size_t>(kRows);
    Scalars scalars(rows, rows, rows);
    TestNode &node = scalars.node;
    auto &quantities = scalars.quantities;
    auto &integers = scalars.integers;
    auto &strings = scalars.strings;
    // Same length: rewritten in place; 3 elements becoming kRows: replaced.
    QuantityVector inPlace("v", "", kRows, Value(1.0, "m"), &node);
    StringVector texts("t", "", kRows, "old", &node);
    IntegerVector replaced("r", "", 3, 1, &node);
    store.push_transaction();
    store.insertObject(node, 0);
    scalars.insert(store);
    store.insert(QuantityVectorRegistry{{"v", &inPlace}}, 0);
    store.insert(StringVectorRegistry{{"t", &texts}}, 0);
    store.insert(IntegerVectorRegistry{{"r", &replaced}}, 0);
    store.pop_transaction();

    std::vector<int> expectedIntegers;
    std::vector<std::string> expectedTexts;
    for (int i = 0; i < kRows; ++i) {
      quantities[i] = Value(1000.5 + i, "K");
      integers[i] = -i;
      strings[i] = "new " + std::to_string(i);
      inPlace[i] = Value(0.25 * i, "m");
      expectedTexts.push_back("text " + std::to_string(i));
      expectedIntegers.push_back(7 * i);
    }
    texts.value() = expectedTexts;
    replaced.value() = expectedIntegers;
    store.push_transaction();
    scalars.update(store);
    store.updateVector(0, QuantityVectorRegistry{{"v", &inPlace}});
    store.updateVector(0, StringVectorRegistry{{"t", &texts}});
    store.updateVector(0, IntegerVectorRegistry{{"r", &replaced}});
    store.pop_transaction();

    RawConnection raw(dsn_);
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM Q"), kRows);
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM QVV"), kRows);
    // The replacement's elements keep consecutive ids.
    EXPECT_EQ(raw.integer("SELECT MAX(ID) - MIN(ID) + 1 FROM IVV"), kRows);

    for (int i = 0; i < kRows; ++i) {
      quantities[i] = Value(0.0, "K");
      integers[i] = 0;
      strings[i] = "";
    }
    scalars.read(store);
    QuantityVector readInPlace("v", "", 0, Value(), nullptr);
    StringVector readTexts("t", "", 0, "", nullptr);
    IntegerVector readReplaced("r", "", 0, 0, nullptr);
    store.read(0, QuantityVectorRegistry{{"v", &readInPlace}});
    store.read(0, StringVectorRegistry{{"t", &readTexts}});
    store.read(0, IntegerVectorRegistry{{"r", &readReplaced}});
    ASSERT_EQ(readInPlace.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
      EXPECT_EQ(quantities[i].value(), 1000.5 + i) << i;
      EXPECT_EQ(integers[i].value(), -i) << i;
      EXPECT_EQ(strings[i].value(), "new " + std::to_string(i)) << i;
      EXPECT_EQ(readInPlace[i].value(), 0.25 * i) << i;
    }
    EXPECT_EQ(readTexts.value(), expectedTexts);
    EXPECT_EQ(readReplaced.value(), expectedIntegers);
  }
}

// The updated values come back exactly as sent, whatever a column's type
// conversion could make of them: doubles to the last bit (the smallest and
// largest that the store keeps as they are, integral ones, those next to
// powers of two), the extreme integers, and texts that read like numbers
// stay texts.
TEST_P(PersistencyOdbcUpdateTest, UpdatedValuesComeBackExactly) {
  std::vector<double> doubles = {0.1, 1.0 / 3.0, 4.450147717014403e-308,
                                 -8.988465674311579e307, 1e15 + 0.3, -2.5, 3.0, 1e300};
  const std::vector<double> nearPowers = aroundPowersOfTwo();
  doubles.insert(doubles.end(), nearPowers.begin(), nearPowers.end());
  const std::vector<int> ints = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                 0, 7};
  const std::vector<std::string> texts = {"007", "1e3", " 12 ", "-0", "0x10", "3.0", "", "x"};
  PersistencyOdbc store(dsn_);
  store.purgeAll();
  Scalars scalars(doubles.size(), ints.size(), texts.size());
  auto &quantities = scalars.quantities;
  auto &integers = scalars.integers;
  auto &strings = scalars.strings;
  store.push_transaction();
  store.insertObject(scalars.node, 0);
  scalars.insert(store);
  store.pop_transaction();

  for (std::size_t i = 0; i < doubles.size(); ++i)
    quantities[i] = Value(doubles[i], "K");
  for (std::size_t i = 0; i < ints.size(); ++i)
    integers[i] = ints[i];
  for (std::size_t i = 0; i < texts.size(); ++i)
    strings[i] = texts[i];
  store.push_transaction();
  scalars.update(store);
  store.pop_transaction();

  for (auto &quantity : quantities)
    quantity = Value(9.0, "K");
  for (auto &integer : integers)
    integer = 9;
  for (auto &text : strings)
    text = "9";
  PersistencyOdbc reader(dsn_);
  scalars.read(reader);
  for (std::size_t i = 0; i < doubles.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quantities[i].value()),
              std::bit_cast<std::uint64_t>(doubles[i]))
        << doubles[i];
  for (std::size_t i = 0; i < ints.size(); ++i)
    EXPECT_EQ(integers[i].value(), ints[i]);
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(strings[i].value(), texts[i]);
  RawConnection raw(dsn_);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM S WHERE VALUE = '007'"), 1);
}

// A row updated twice in one transaction keeps the later value.
TEST_P(PersistencyOdbcUpdateTest, TheLaterOfTwoUpdatesOfARowIsStored) {
  PersistencyOdbc store(dsn_);
  store.purgeAll();
  Scalars scalars(2, 0, 0);
  store.push_transaction();
  store.insertObject(scalars.node, 0);
  scalars.insert(store);
  store.pop_transaction();

  store.push_transaction();
  for (const double first : {10.0, 20.0}) {
    scalars.quantities[0] = Value(first, "K");
    scalars.quantities[1] = Value(first + 1, "K");
    scalars.update(store);
  }
  store.pop_transaction();

  for (auto &quantity : scalars.quantities)
    quantity = Value(9.0, "K");
  PersistencyOdbc reader(dsn_);
  scalars.read(reader);
  EXPECT_EQ(scalars.quantities[0].value(), 20.0);
  EXPECT_EQ(scalars.quantities[1].value(), 21.0);
}

// Vectors that change their length are replaced: -0.0 comes back at its
// own element of each, for two vectors replaced in one write.
TEST_P(PersistencyOdbcUpdateTest, ReplacedVectorsKeepNegativeZeroAtItsElement) {
  PersistencyOdbc store(dsn_);
  store.purgeAll();
  TestNode node{"N", nullptr, 0, 1};
  QuantityVector a("a", "", 2, Value(1.0, "m"), &node);
  QuantityVector b("b", "", 2, Value(1.0, "m"), &node);
  const QuantityVectorRegistry registry{{"a", &a}, {"b", &b}};
  store.push_transaction();
  store.insertObject(node, 0);
  store.insert(registry, 0);
  store.pop_transaction();

  const std::vector<double> newA = {1.0, -0.0, 2.0};
  const std::vector<double> newB = {-0.0, 3.0, 0.0, -0.0};
  a.resize(newA.size());
  for (std::size_t i = 0; i < newA.size(); ++i)
    a[i] = Value(newA[i], Value(1.0, "m").units());
  b.resize(newB.size());
  for (std::size_t i = 0; i < newB.size(); ++i)
    b[i] = Value(newB[i], Value(1.0, "m").units());
  store.push_transaction();
  store.updateVector(0, registry);
  store.pop_transaction();

  QuantityVector readA("a", "", 0, Value(), nullptr);
  QuantityVector readB("b", "", 0, Value(), nullptr);
  PersistencyOdbc reader(dsn_);
  reader.read(0, QuantityVectorRegistry{{"a", &readA}, {"b", &readB}});
  ASSERT_EQ(readA.size(), newA.size());
  ASSERT_EQ(readB.size(), newB.size());
  for (std::size_t i = 0; i < newA.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(readA[i].value()), std::bit_cast<std::uint64_t>(newA[i]))
        << "a " << i;
  for (std::size_t i = 0; i < newB.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(readB[i].value()), std::bit_cast<std::uint64_t>(newB[i]))
        << "b " << i;
}

INSTANTIATE_TEST_SUITE_P(Databases, PersistencyOdbcUpdateTest,
                         ::testing::Values(Database::sqlite,
                                           Database::postgresql),
                         databaseParameterName);
