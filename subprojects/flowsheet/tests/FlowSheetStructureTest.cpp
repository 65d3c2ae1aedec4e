// Building a flowsheet: terminators, units and streams, the port maps of
// feed and product streams, port ids, the connectivity check, cuts and the
// terminator's own rules.

#include "FlowsheetTestSupport.h"

#include "velta/flowsheet/FlowSheetPrivate.h"
#include "velta/flowsheet/TaskGraph.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace flowsheettest;

namespace {

// Most tests here inspect the wiring alone: streams as edges, units and terminators as vertices,
// and the port strings that the streams keep.
class Structure : public ComponentsFixture {
protected:
  void SetUp() override { use(lightAndHeavy()); }
  // Runs f and returns the message of the E it throws. When f returns normally the result is "no
  // error", so a comparison with the expected text fails and reports it; an exception of another
  // type passes through and fails the test. E has to be named by the caller, F is deduced.
  template <class E, class F> static std::string errorOf(F &&f) {
    try {
      f();
    } catch (const E &e) {
      return e.message();
    }
    return "no error";
  }
  static bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(Structure, NewFlowSheetHoldsOnlyItsTerminators) {
  auto fs = makeFlowSheet<FlowSheet>("PlainFlowSheet");
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->childCount(), 2u);
  EXPECT_EQ(fs->child("source").type(), "Terminator");
  EXPECT_EQ(fs->taskGraph().nVertices(), 2u);
  // The terminators are vertices like the units, and source takes index 0 before sink. Tests that
  // look at vertex indices depend on this numbering.
  EXPECT_EQ(fs->taskGraph().graph()[0]->tag(), "source");
  EXPECT_EQ(fs->taskGraph().graph()[1]->tag(), "sink");
  // NITER is -1 as long as nothing has been calculated; the solution tests find it at 0 or above
  // afterwards.
  EXPECT_EQ(fs->NITER.value(), -1);
  EXPECT_EQ(fs->seqTol.value(), 1e-6);
  EXPECT_EQ(fs->seqErr.value(), 1e-6);
  EXPECT_EQ(fs->enableAssignment.size(), 0u);
  EXPECT_EQ(fs->maxNIn.value(), 0);
  EXPECT_EQ(fs->maxNOut.value(), 0);
  EXPECT_EQ(fs->category(), 4);
  // The qualified call selects this base's own name(), without virtual dispatch.
  EXPECT_EQ(fs->ObjectiveNleAdFlowsheet::name(), "FlowSheet/" + fs->fullTag());
  // Nothing to calculate.
  fs->go(1, 0);
  // An empty flowsheet records an error and returns instead of throwing, and it neither counts a
  // calculation nor schedules the graph.
  EXPECT_TRUE(has(fs->errors, "flowsheet contains no unis, bypassing"));
  EXPECT_EQ(fs->nCalculations.value(), 0);
  EXPECT_FALSE(fs->taskGraph().scheduled());
}

TEST_F(Structure, PortIdsOfTheFlowSheet) {
  auto fs = makeFlowSheet<FlowSheet>("PlainFlowSheet");
  // Port names count from 1 and ids from 0, so in2 is id 1 and out10 is id 9. Text after the
  // digits is ignored, as in2x shows.
  EXPECT_EQ(fs->inletIdFromPort("in2"), 1);
  EXPECT_EQ(fs->inletIdFromPort("in2x"), 1);
  EXPECT_EQ(fs->outletIdFromPort("out10"), 9);
  struct Bad {
    const char *port;
    const char *message;
  };
  // A missing or foreign prefix, or nothing after the prefix, makes the name invalid (out1, in).
  // Once something follows the prefix, the id is at fault: inlet has no digit there, and in0 would
  // give -1.
  for (const Bad &bad : {Bad{"in", "port name is invalid"}, Bad{"inlet", "port id is invalid"},
                         Bad{"in0", "port id is invalid"}, Bad{"out1", "port name is invalid"}})
    EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] { fs->inletIdFromPort(bad.port); }),
                         std::string("FS ") + bad.message))
        << bad.port;
  EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] { fs->outletIdFromPort("out"); }),
                       "port name is invalid"));
}

// A port number is digits right after the prefix, within int: a sign, a
// blank or an overflow is no number, not inlet 0 or garbage.
TEST_F(Structure, MalformedPortNumbersFail) {
  auto fs = makeFlowSheet<FlowSheet>("PlainFlowSheet");
  // Leading zeros are accepted: 007 reads as 7, less one is 6.
  EXPECT_EQ(fs->inletIdFromPort("in007"), 6);
  // 2147483647 is the largest 32-bit int; it is still a legal port number, and its id is one less.
  EXPECT_EQ(fs->outletIdFromPort("out2147483647"), 2147483646);
  // 2147483648 is one past the int range, and the twenty nines exceed 64 bits as well, so both
  // sizes of overflow are covered.
  for (const char *port : {"in+2", "in 2", "in-1", "in2147483648", "in99999999999999999999"})
    EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] { fs->inletIdFromPort(port); }),
                         "FS port id is invalid"))
        << port;
  for (const char *port : {"outx", "out-0", "out+1"})
    EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] { fs->outletIdFromPort(port); }),
                         "FS port id is invalid"))
        << port;
  // Copying the streams at the ports reads the same numbers; a mapped port
  // without one is at no external stream, as an unconnected port is.
  EXPECT_EQ(fs->findInletId("in007"), 6);
  EXPECT_EQ(fs->findOutletId("out2x"), 1);
  // The same names that make inletIdFromPort throw give an empty optional here, including the
  // foreign prefix of out2.
  for (const char *port : {"in", "inx", "in+2", "in0", "out2", "in2147483648"})
    EXPECT_EQ(fs->findInletId(port), std::nullopt) << port;
}

TEST_F(Structure, StreamsConnectUnitsAndMapFeedsAndProducts) {
  auto fs = makeFlowSheet<FlowSheet>("RecycleFlowSheet");
  EXPECT_EQ(fs->taskGraph().nVertices(), 4u);
  EXPECT_EQ(fs->taskGraph().nEdges(), 4u);
  const Stream &r = streamOf(*fs, "R");
  EXPECT_EQ(r.fromTAG.value(), "D");
  EXPECT_EQ(r.fromPort.value(), "out2");
  EXPECT_EQ(r.toTAG.value(), "M");
  EXPECT_EQ(r.toPort.value(), "in2");
  EXPECT_EQ(streamOf(*fs, "F").fromPort.value(), "out1");
  // F leaves source and so becomes the flowsheet's one inlet; P enters sink and becomes its one
  // outlet. R runs between two units and counts for neither.
  EXPECT_EQ(fs->maxNIn.value(), 1);
  EXPECT_EQ(fs->maxNOut.value(), 1);
  EXPECT_EQ(fs->inletConnection("F"), 0);
  EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] { fs->inletConnection("R"); }),
                       "the supplied tag does not correspond to an inlet stream"));
  // checkFlowsheet returns false when the wiring agrees and throws on a mismatch, as the end of
  // this test shows.
  EXPECT_FALSE(fs->checkFlowsheet());
  // S1 from M to D and R from D back to M close a cycle.
  EXPECT_FALSE(fs->isDag());
  // Faults of the wiring.
  EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] {
                         fs->addStream("StreamOne", gasOptions("X"), "M", "out", "M", "in");
                       }),
                       "FS can not attach to self"));
  // The refused stream must not stay behind as a child without a connection.
  EXPECT_FALSE(fs->hasChild("X"));
  // A name that a tag or a description may not hold is refused before the
  // child is made, naming the call and the child.
  const std::string refused = " contains invalid characters or does not begin with an "
                              "alphabetic element: ";
  // The lambdas only run inside errorOf below, one per entry, against the same flowsheet. Each
  // expected text joins the call, the field, the child and the quoted value.
  const struct {
    std::function<void()> add;
    std::string said;
  } badNames[] = {
      {[&] { fs->addUnit("Mixer", Defaults("MIX", "Feed / recycle")); },
       "FlowSheet::addUnit\nInvalid characters error: Field description of the unit MIX" +
           refused + "\"Feed / recycle\""},
      {[&] { fs->addUnit("Mixer", Defaults("M/1", "Mixer")); },
       "FlowSheet::addUnit\nInvalid characters error: Field tag of the unit M/1" + refused +
           "\"M/1\""},
      {[&] {
         // The tag X is valid here; only the description relayed to it is refused.
         fs->addStream("StreamOne", gasOptions("X").relay("X", "50% feed"), "M", "out", "D", "in");
       },
       "FlowSheet::addStream\nInvalid characters error: Field description of the stream X" +
           refused + "\"50% feed\""},
  };
  // Taken before the refused calls, so that a child left behind by any of them shows in the count.
  const std::size_t children = fs->childCount();
  for (const auto &bad : badNames)
    EXPECT_TRUE(contains(errorOf<ErrorInvalidCharacter>(bad.add), bad.said)) << bad.said;
  EXPECT_EQ(fs->childCount(), children);
  // F is already connected as well, so this call also fixes the order of the checks: the port is
  // reported before the stream. The free port in5 then brings out the stream's own faults.
  EXPECT_TRUE(contains(errorOf<ErrorRunTime>([&] { fs->setInputConnection("in1", "F"); }),
                       "port in1 already connected"));
  EXPECT_TRUE(contains(errorOf<ErrorRunTime>([&] { fs->setInputConnection("in5", "F"); }),
                       "stream F already connected"));
  EXPECT_TRUE(contains(errorOf<ErrorRunTime>([&] { fs->setInputConnection("in5", "R"); }),
                       "stream R is not coming from source"));
  EXPECT_TRUE(contains(errorOf<ErrorRunTime>([&] { fs->setOutputConnection("out5", "R"); }),
                       "stream R is not going to sink"));
  // A stream whose strings disagree with the ports.
  streamOf(*fs, "R").toPort = std::string("in1");
  // Only the string was changed, while R is still attached at in2 of M. The check compares the two
  // and throws.
  EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] { fs->checkFlowsheet(); }),
                       "R connectivity mismatch"));
}

TEST_F(Structure, CutTearsTheRecycleThroughTheTerminatorsAndRemovingItRestoresIt) {
  auto fs = makeFlowSheet<FlowSheet>("RecycleFlowSheet");
  fs->addCut("R");
  const Stream &r = streamOf(*fs, "R");
  const Stream &bis = streamOf(*fs, "Rbis");
  EXPECT_EQ(r.fromTAG.value(), "D");
  EXPECT_EQ(r.fromPort.value(), "out2");
  // The cut leaves R's start at D and moves its end to sink, while Rbis takes over R's old inlet
  // in2 of M. F and P already hold the first ports of the terminators, so the pair gets out2 of
  // source and in2 of sink.
  EXPECT_EQ(r.toTAG.value(), "sink");
  EXPECT_EQ(r.toPort.value(), "in2");
  // The pair refers to each other by tag: cutdest on R names Rbis, cutsource on Rbis names R.
  EXPECT_EQ(r.cutdest.value(), "Rbis");
  EXPECT_EQ(r.cutsource.value(), "");
  EXPECT_EQ(bis.fromTAG.value(), "source");
  EXPECT_EQ(bis.fromPort.value(), "out2");
  EXPECT_EQ(bis.toTAG.value(), "M");
  EXPECT_EQ(bis.toPort.value(), "in2");
  EXPECT_EQ(bis.cutsource.value(), "R");
  EXPECT_EQ(bis.description(), "test stream cut");
  EXPECT_EQ(fs->cuts().size(), 1u);
  EXPECT_EQ(fs->cuts().at("R")->in, &bis);
  EXPECT_EQ(fs->taskGraph().sourceOf("Rbis"), "source");
  EXPECT_EQ(fs->taskGraph().targetOf("R"), "sink");
  // Nothing enters source and nothing leaves sink, so the path D, R, sink ends there and the cycle
  // is open.
  EXPECT_TRUE(fs->isDag());
  EXPECT_FALSE(fs->checkFlowsheet());
  // A new flowsheet does not map the "bis" stream to an inlet port.
  EXPECT_EQ(fs->maxNIn.value(), 1);

  fs->removeCut("R");
  // Rbis is gone from here on, so the reference bis must not be used below; R is looked up afresh.
  EXPECT_FALSE(fs->hasChild("Rbis"));
  EXPECT_TRUE(fs->cuts().empty());
  const Stream &back = streamOf(*fs, "R");
  EXPECT_EQ(back.toTAG.value(), "M");
  EXPECT_EQ(back.toPort.value(), "in2");
  EXPECT_EQ(back.cutdest.value(), "");
  EXPECT_EQ(fs->taskGraph().sourceOf("R"), "D");
  EXPECT_FALSE(fs->isDag());
  EXPECT_FALSE(fs->checkFlowsheet());
  // Undoing a cut that does not exist changes nothing.
  EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] { fs->removeCut("S1"); }), "S1 is not cut"));
  EXPECT_EQ(fs->taskGraph().nEdges(), 4u);
}

TEST_F(Structure, CuttingOneOfTwoParallelStreamsKeepsTheOther) {
  auto fs = makeFlowSheet<FlowSheet>("PlainFlowSheet");
  fs->addUnit("Mixer", Defaults("M", "mixer"));
  // Three outlets are needed because P, R and R2 all leave D.
  fs->addUnit("Divider", Defaults("D", "divider").setInteger("nOutlets", 3));
  fs->addStream("StreamOne", gasOptions("F"), "source", "out", "M", "in");
  fs->addStream("StreamOne", gasOptions("S1"), "M", "out", "D", "in");
  fs->addStream("StreamOne", gasOptions("P"), "D", "out", "sink", "in");
  fs->addStream("StreamOne", gasOptions("R"), "D", "out", "M", "in");
  fs->addStream("StreamOne", gasOptions("R2"), "D", "out", "M", "in");
  fs->addCut("R");
  // R and R2 join the same two vertices, so the cut has to find its edge by tag; going by the
  // vertex pair could detach R2.
  EXPECT_TRUE(fs->taskGraph().hasEdge("R2"));
  EXPECT_EQ(fs->taskGraph().sourceOf("R2"), "D");
  // Five streams were added, and the cut of R adds Rbis.
  EXPECT_EQ(fs->taskGraph().nEdges(), 6u);
  // R2 still closes a cycle.
  EXPECT_FALSE(fs->isDag());
}

TEST_F(Structure, CopyingPortsWithoutMappedStreamsFails) {
  auto fs = makeFlowSheet<FlowSheet>("PlainFlowSheet");
  EXPECT_TRUE(contains(errorOf<ErrorRunTime>([&] { fs->privatePart().copyInlets(); }),
                       "no inlets connected"));
  EXPECT_TRUE(contains(errorOf<ErrorRunTime>([&] { fs->privatePart().copyOutlets(); }),
                       "no outlets connected"));
  // A flowsheet whose inlet port holds no stream warns about its feed.
  auto recycle = makeFlowSheet<FlowSheet>("RecycleFlowSheet");
  // F is mapped to an inlet port, but this flowsheet stands alone and has no stream outside that
  // port. That gives a warning, whereas having no mapped inlet at all is an error.
  recycle->privatePart().copyInlets();
  EXPECT_TRUE(has(recycle->warnings, "source stream F is not connected to any external inlet "
                                     "stream nor is it a cut stream"));
}

TEST_F(Structure, TerminatorTagsAreExactlySourceOrSink) {
  registerFlowsheetTypes();
  // The match is exact and case-sensitive: a capital, an extra letter and a missing letter are
  // each refused, already during creation.
  for (const char *tag : {"Source", "sinks", "sourc", "SINK"})
    EXPECT_TRUE(contains(errorOf<ErrorConnectivity>([&] {
                           NodeFactory().create("Terminator", Defaults(tag, "t"), 0, nullptr,
                                                nullptr, nullptr);
                         }),
                         std::string(tag) +
                             " invalid tag for Terminator: only source or sink allowed"))
        << tag;
  auto fs = makeFlowSheet<FlowSheet>("RecycleFlowSheet");
  auto &source = dynamic_cast<Terminator &>(fs->child("source"));
  auto &sink = dynamic_cast<Terminator &>(fs->child("sink"));
  // The two terminators mirror each other: 0 closes the side where no stream may attach, and the
  // side that takes the feeds, products and cut streams holds -1.
  EXPECT_EQ(source.maxNIn.value(), 0);
  EXPECT_EQ(source.maxNOut.value(), -1);
  EXPECT_EQ(sink.maxNIn.value(), -1);
  EXPECT_EQ(sink.maxNOut.value(), 0);
}

} // namespace
