// The readers of the sensitivity and homotopy input files, and the grid and
// path values of their variables.
#include "ScratchDirectory.h"
#include "velta/core/HomotopyInput.h"
#include "velta/core/SensitivityInput.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Feeds small XML texts to the two input readers and checks the values read, or the exact
// complaint when a text is refused, then checks the arithmetic of the grid and path values. The
// text builders here supply valid documents that a test alters in one place, so a refusal can be
// traced to that change. The fixture writes the text to a scratch file, constructs the reader on
// it and hands back the error message and standard error. The value test at the end needs no files
// and builds its variables directly.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Both arguments are pasted unchecked between the root tags, so each must hold whole elements. A
// test for a missing list or field passes a shortened string here instead of editing the finished
// document.
std::string sensitivityFile(const std::string &fields, const std::string &lists) {
  return declaration + "<sensitivity>\n" + fields + lists + "</sensitivity>\n";
}

// The values are chosen to probe the parsing: a name of two words, of which the reader keeps the
// first, and an id padded with blanks. Each element sits on a line of its own behind two blanks,
// and the refusal test relies on that layout to cut one out.
const std::string fields = "  <name>My study</name>\n  <type>Stadio</type>\n  <id> 7 </id>\n"
                           "  <order>quasi-spiral</order>\n  <timeout>3.5</timeout>\n"
                           "  <startinground>2</startinground>\n";
// The word after S01.T must not end up in the path, and the variable inside the group must be
// found although it is not a direct child of the list. Its 999 points are the highest count the
// reader accepts.
const std::string lists =
    "  <controlled>\n"
    "    <variable start=\"300\" end=\"350\" points=\"3\" unit=\"K\" label=\"T\">S01.T extra"
    "</variable>\n"
    "    <group><variable points=\"999\">S02.P</variable></group>\n"
    "  </controlled>\n"
    "  <monitored>\n    <variable unit=\"kPa\" label=\"p\">S01.P</variable>\n  </monitored>\n";

// The two texts are kept apart because a reader can write a complaint to standard error and still
// succeed, as it does for a missing name.
struct ReaderOutcome {
  std::string error; // empty on success
  std::string err;   // standard error
};

class StudyInputFiles : public ::testing::Test {
protected:
  // Each call overwrites the same scratch file, so the tests can expect the path of input.xml in a
  // message whichever text was read last.
  std::string write(const std::string &text) {
    const std::string path = scratch_.file("input.xml");
    writeFile(path, text);
    return path;
  }

  // Reader is named by the caller and Input is deduced; the reader object must be assignable to
  // the input. If the constructor throws, the assignment is never reached and the caller's input
  // keeps its earlier state. Only Error is caught: another exception type leaves this method and
  // fails the test.
  template <class Reader, class Input>
  ReaderOutcome read(const std::string &text, Input &input) {
    const std::string path = write(text);
    ReaderOutcome outcome;
    ::testing::internal::CaptureStderr();
    try {
      input = Reader(path);
    } catch (const Error &error) {
      outcome.error = error.message();
    }
    // Taken after the try block so that the capture ends on success and on a caught Error alike,
    // and the output of a refused read is kept too.
    outcome.err = ::testing::internal::GetCapturedStderr();
    return outcome;
  }

  ScratchDirectory scratch_;
};

TEST_F(StudyInputFiles, SensitivityReadsEveryField) {
  SensitivityInput input;
  const ReaderOutcome outcome = read<SensitivityInputXml>(sensitivityFile(fields, lists), input);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.err, "");
  // Text fields end at the first blank: "My study" is read as "My", just as "S01.T extra" gives
  // the path S01.T below.
  EXPECT_EQ(input.name, "My");
  EXPECT_EQ(input.type, "Stadio");
  EXPECT_EQ(input.id, 7);
  EXPECT_EQ(input.order, "quasi-spiral");
  EXPECT_EQ(input.timeout, 3.5);
  EXPECT_EQ(input.startinground, 2);
  // The nested variable counts as well, in document order: S01.T is entry 0 and S02.P from inside
  // the group is entry 1.
  ASSERT_EQ(input.controlled.size(), 2u);
  const ControlledVariable &t = input.controlled[0];
  EXPECT_EQ(t.path, "S01.T");
  EXPECT_EQ(t.unit, "K");
  EXPECT_EQ(t.label, "T");
  EXPECT_EQ(t.start, 300);
  EXPECT_EQ(t.end, 350);
  EXPECT_EQ(t.points, 3);
  // The nested variable: no start, end or unit, 999 points accepted.
  const ControlledVariable &p = input.controlled[1];
  EXPECT_EQ(p.path, "S02.P");
  EXPECT_EQ(p.start, 0);
  EXPECT_EQ(p.end, 0);
  EXPECT_EQ(p.points, 999);
  EXPECT_EQ(p.unit, "");
  ASSERT_EQ(input.monitored.size(), 1u);
  EXPECT_EQ(input.monitored[0].path, "S01.P");
  EXPECT_EQ(input.monitored[0].unit, "kPa");
  EXPECT_EQ(input.monitored[0].label, "p");
  EXPECT_TRUE(input.isDefined());
}

TEST_F(StudyInputFiles, SensitivityAcceptedVariants) {
  SensitivityInput input;
  // Fields in another order and nested; id not a number; no name; an empty
  // monitored list; a variable without points.
  const std::string shuffled =
      "  <startinground>0</startinground>\n  <box><order>x</order><id>x</id></box>\n"
      "  <timeout>1</timeout>\n  <type>T</type>\n";
  const ReaderOutcome outcome = read<SensitivityInputXml>(
      sensitivityFile(shuffled, "<controlled><variable>A.x</variable></controlled>"
                                "<monitored/>"),
      input);
  ASSERT_EQ(outcome.error, "");
  // A missing name is reported but does not stop the reader, unlike a missing type, id, order,
  // timeout or startinground.
  EXPECT_EQ(outcome.err, "error retrieving name\n");
  EXPECT_EQ(input.name, "");
  // An id that has text but no number reads as 0, while a blank or absent id is refused.
  EXPECT_EQ(input.id, 0);
  EXPECT_EQ(input.order, "x");
  ASSERT_EQ(input.controlled.size(), 1u);
  // The reader lets 0 points through, the value of an absent attribute; it is the sensitivity run
  // that insists on 1 to 999.
  EXPECT_EQ(input.controlled[0].points, 0);
  EXPECT_TRUE(input.monitored.empty());
}

// Every refused file names the fault and the file; no assertion, no other
// exception.
TEST_F(StudyInputFiles, SensitivityRefusals) {
  // Cuts one element out of the valid fields, from its indentation up to and including the line
  // break: without("id") removes "  <id> 7 </id>" and its newline. The element must be present in
  // that layout, since otherwise the search yields npos and erase throws std::out_of_range.
  const auto without = [](const std::string &element) {
    std::string text = fields;
    const std::size_t start = text.find("  <" + element + ">");
    const std::size_t end = text.find('\n', start);
    return text.erase(start, end - start + 1);
  };
  // The message is the fault as it stands directly before the file path, and may be just the tail
  // of a sentence, as in "has -1 points". The err text is compared as a prefix, because the XML
  // library words the rest of its own report; where it is empty, standard error is left unchecked.
  // The value 99999999999 does not fit a 32-bit int, so its row shows that the range check reports
  // the number as written and not a wrapped one.
  const struct {
    const char *name;
    std::string text;
    std::string message;
    std::string err;
  } cases[] = {
      {"no declaration", "<sensitivity>" + fields + lists + "</sensitivity>",
       "could not opening sensitivity tree", ""},
      {"malformed", declaration + "<sensitivity><type>a</typo></sensitivity>",
       "error opening tree", "mxml: "},
      {"no type", sensitivityFile(without("type"), lists), "could not read type field",
       "error retrieving type\n"},
      {"empty id", sensitivityFile(without("id") + "<id> </id>", lists), "could not read id field",
       "error retrieving id content\n"},
      {"no order", sensitivityFile(without("order"), lists), "could not read order field",
       "error retrieving order\n"},
      {"no timeout", sensitivityFile(without("timeout"), lists), "could not read timeout field",
       "error retrieving timeout\n"},
      {"no start round", sensitivityFile(without("startinground"), lists),
       "could not read startinground field", "error retrieving startinground\n"},
      {"comment before type", sensitivityFile(without("type") + "<type><!-- t -->T</type>", lists),
       "could not read type field", "error retrieving type content\n"},
      {"no controlled", sensitivityFile(fields, "<monitored/>"),
       "could not open controlled variables tree", ""},
      {"no monitored", sensitivityFile(fields, "<controlled/>"),
       "could not open monitored variables tree", ""},
      {"1000 points",
       sensitivityFile(fields, "<controlled><variable points=\"1000\">a.x</variable></controlled>"
                               "<monitored/>"),
       "controlled variable a.x has 1000 points, outside 0 to 999", ""},
      {"-1 points",
       sensitivityFile(fields, "<controlled><variable points=\"-1\">a.x</variable></controlled>"
                               "<monitored/>"),
       "has -1 points, outside 0 to 999", ""},
      {"huge points",
       sensitivityFile(fields, "<controlled><variable points=\"99999999999\">a.x</variable>"
                               "</controlled><monitored/>"),
       "has 99999999999 points, outside 0 to 999", ""},
      {"variable without path",
       sensitivityFile(fields, "<controlled><variable points=\"2\"/></controlled><monitored/>"),
       "controlled variable without a tag path", ""},
      {"monitored without path",
       sensitivityFile(fields, "<controlled/><monitored><variable><x/></variable></monitored>"),
       "monitored variable without a tag path", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SensitivityInput input;
    const ReaderOutcome outcome = read<SensitivityInputXml>(c.text, input);
    EXPECT_NE(outcome.error.find("Error was thrown by function: "
                                 "SensitivityInputXml::SensitivityInputXml\n"),
              std::string::npos)
        << outcome.error;
    // Joining the fault, a colon and the path in one search ties the file name to this fault; two
    // separate searches would also accept them far apart.
    EXPECT_NE(outcome.error.find(c.message + ": " + scratch_.file("input.xml")),
              std::string::npos)
        << outcome.error;
    EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
    // The input was fresh and the failed read assigned nothing to it, so it must still be
    // undefined.
    EXPECT_FALSE(input.isDefined());
  }
  // A missing file.
  try {
    // Constructed directly because read() always writes its file first and so cannot present a
    // missing one.
    SensitivityInputXml input(scratch_.file("absent.xml"));
    ADD_FAILURE() << "no error";
  } catch (const Error &error) {
    EXPECT_NE(error.message().find("error opening file: " + scratch_.file("absent.xml")),
              std::string::npos);
  }
}

TEST_F(StudyInputFiles, HomotopyReadsAndRefuses) {
  HomotopyInput input;
  // The fields may come in a different order here too: type stands last, and points is found
  // inside another element.
  const ReaderOutcome good = read<HomotopyInputXml>(
      declaration + "<homotopy><controlled><variable start=\"300\" end=\"350\">S01.T</variable>"
                    "<variable>S01.P</variable></controlled>"
                    "<x><points>3</points></x><id>4</id><type>Stadio</type></homotopy>",
      input);
  ASSERT_EQ(good.error, "");
  EXPECT_EQ(input.type, "Stadio");
  EXPECT_EQ(input.id, 4);
  EXPECT_EQ(input.points, 3);
  ASSERT_EQ(input.controlled.size(), 2u);
  EXPECT_EQ(input.controlled[0].path, "S01.T");
  EXPECT_EQ(input.controlled[0].start, 300);
  EXPECT_EQ(input.controlled[0].end, 350);
  // The second variable has neither attribute, and both ends then read 0 without an error.
  EXPECT_EQ(input.controlled[1].start, 0);
  EXPECT_EQ(input.controlled[1].end, 0);

  // Complete and valid, so that the missing XML declaration is the only reason left for refusing
  // the first case.
  const std::string body = "<type>t</type><id>1</id><points>2</points>"
                           "<controlled><variable>a.T</variable></controlled>";
  // The field cases also fix the order of the checks: type, id, points, then the controlled list.
  // The empty root lacks all of them and is refused for its type; with a type added the complaint
  // moves on to the id, and so forth. Reordering the reader's checks would change these messages.
  const struct {
    const char *name;
    std::string text;
    std::string message;
  } cases[] = {
      {"no declaration", "<homotopy>" + body + "</homotopy>", "error opening homotopy"},
      {"malformed", declaration + "<homotopy><type>", "error opening tree"},
      {"no points", declaration + "<homotopy><type>t</type><id>1</id></homotopy>",
       "could not read points field"},
      {"no id", declaration + "<homotopy><type>t</type></homotopy>", "could not read id field"},
      {"no type", declaration + "<homotopy></homotopy>", "could not read type field"},
      {"no controlled", declaration + "<homotopy><type>t</type><id>1</id><points>2</points>"
                                      "</homotopy>",
       "could not open controlled variables tree"},
      {"no path", declaration + "<homotopy><type>t</type><id>1</id><points>2</points>"
                                "<controlled><variable start=\"1\"/></controlled></homotopy>",
       "controlled variable without a tag path"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HomotopyInput refused;
    const ReaderOutcome outcome = read<HomotopyInputXml>(c.text, refused);
    EXPECT_NE(outcome.error.find("Error was thrown by function: "
                                 "HomotopyInputXml::HomotopyInputXml\n"),
              std::string::npos)
        << outcome.error;
    EXPECT_NE(outcome.error.find(c.message + ": " + scratch_.file("input.xml")),
              std::string::npos)
        << outcome.error;
  }
  try {
    HomotopyInputXml absent(scratch_.file("Homotopy.xml"));
    ADD_FAILURE() << "no error";
  } catch (const Error &error) {
    EXPECT_NE(error.message().find("error opening file: " + scratch_.file("Homotopy.xml")),
              std::string::npos);
  }
}

// A start, end or points that is present but not one number stops either
// reader, naming the file, the variable, the attribute and the text; white
// space around a number and a leading '+' are fine, an absent attribute
// reads 0.
TEST_F(StudyInputFiles, NumbersAreWholeNumbers) {
  // Everything outside the attributes is valid, so an error can only come from the start, end,
  // points or unit passed in.
  const auto sensitivity = [](const std::string &attributes) {
    return sensitivityFile(fields, "<controlled><variable " + attributes +
                                       ">hum</variable></controlled><monitored/>");
  };
  // The point count is the text of an element that belongs to the whole walk, not an attribute of
  // the variable, hence the separate argument.
  const auto homotopy = [](const std::string &points, const std::string &attributes) {
    return declaration + "<homotopy><type>t</type><id>1</id><points>" + points +
           "</points><controlled><variable " + attributes +
           ">hum</variable></controlled></homotopy>";
  };
  // An empty start is refused although an absent one reads 0. "1e999" has the form of a number but
  // overflows a double, and "2.9" must not be cut down to 2.
  const struct {
    std::string attribute, text;
  } refusals[] = {{"start", "abc"}, {"start", ""},    {"start", "0.2x"},
                  {"end", "abc"},   {"end", "1e999"}, {"points", "2.9"}};
  for (const auto &r : refusals) {
    SCOPED_TRACE(r.attribute + " " + r.text);
    std::string attributes = "start=\"0\" end=\"1\" points=\"2\"";
    // Finds the first character between the quotes. For "end", the name starts at position 10, and
    // its 3 letters plus the equals sign and quote lead to 15, the digit 1; the next quote at 16
    // makes the replaced length 1.
    const std::size_t value = attributes.find(r.attribute + "=\"") + r.attribute.size() + 2;
    attributes.replace(value, attributes.find('"', value) - value, r.text);
    SensitivityInput input;
    // The whole message is compared, so the wording, the quotes around the offending text and the
    // closing newline all count.
    EXPECT_EQ(read<SensitivityInputXml>(sensitivity(attributes), input).error,
              "Error was thrown by function: SensitivityInputXml::SensitivityInputXml\n"
              "Generic Run-Time error: invalid XML input file " +
                  scratch_.file("input.xml") + ": \"" + r.text + "\" is not " +
                  (r.attribute == "points" ? "an integer" : "a number") + " for " + r.attribute +
                  " of controlled variable hum\n");
  }
  // The second entry has no start and a negative end: an absent start reads 0, and a range may run
  // downwards.
  const struct {
    std::string attributes;
    double start, end;
    int points;
  } accepted[] = {{"start=\" 0.25 \" end=\"+1e-1\" points=\" 3\"", 0.25, 0.1, 3},
                  {"end=\"-1.5\" points=\"2\"", 0, -1.5, 2}};
  for (const auto &c : accepted) {
    SCOPED_TRACE(c.attributes);
    SensitivityInput input;
    ASSERT_EQ(read<SensitivityInputXml>(sensitivity(c.attributes), input).error, "");
    ASSERT_EQ(input.controlled.size(), 1u);
    EXPECT_EQ(input.controlled[0].start, c.start);
    EXPECT_EQ(input.controlled[0].end, c.end);
    EXPECT_EQ(input.controlled[0].points, c.points);

    // The homotopy reads start and end alike (points is an element there).
    HomotopyInput walk;
    // The attributes still contain points, which does no harm on a homotopy variable; the count
    // that matters is the "2" in the element.
    ASSERT_EQ(read<HomotopyInputXml>(homotopy("2", c.attributes), walk).error, "");
    EXPECT_EQ(walk.controlled.at(0).start, c.start);
    EXPECT_EQ(walk.controlled.at(0).end, c.end);
  }
  // The refused text is what follows the file path in the message. "5 steps" must not pass as 5,
  // and 2147483648, one more than the largest 32-bit int, must be reported in full. Unlike the
  // sensitivity reader, this one already refuses 0 points.
  const struct {
    std::string points, attributes, refused;
  } walks[] = {
      {"2", "start=\"0.45\" end=\"abc\"",
       "\"abc\" is not a number for end of controlled variable hum"},
      {"0.2x", "", "\"0.2x\" is not an integer for points"},
      {"2.9", "", "\"2.9\" is not an integer for points"},
      {"5 steps", "", "\"5 steps\" is not an integer for points"},
      // No point: the run would calculate nothing and store the case as is;
      // beyond 999 it would run for days (beyond the int range: for months).
      {"0", "", "0 points, a homotopy needs 1 to 999"},
      {"-3", "", "-3 points, a homotopy needs 1 to 999"},
      {"1000", "", "1000 points, a homotopy needs 1 to 999"},
      {"2147483648", "", "2147483648 points, a homotopy needs 1 to 999"},
  };
  for (const auto &w : walks) {
    SCOPED_TRACE(w.points + " " + w.attributes);
    HomotopyInput walk;
    const ReaderOutcome outcome = read<HomotopyInputXml>(homotopy(w.points, w.attributes), walk);
    EXPECT_EQ(outcome.error, "Error was thrown by function: HomotopyInputXml::HomotopyInputXml\n"
                             "Generic Run-Time error: invalid XML input file " +
                                 scratch_.file("input.xml") + ": " + w.refused + "\n");
  }
  // A step, or a value in SI, beyond the doubles would walk through
  // infinities: both readers refuse it.
  for (const std::string range : {"start=\"-1e308\" end=\"1e308\"", "end=\"1e305\" unit=\"bar\""}) {
    // The first range has finite ends, but their distance of 2e308 exceeds the largest double,
    // about 1.8e308. In the second, 1e305 bar is 1e310 Pa, which overflows on conversion to SI.
    SCOPED_TRACE(range);
    const std::string refused = " is beyond the range of numbers that a run can walk";
    HomotopyInput walk;
    EXPECT_NE(read<HomotopyInputXml>(homotopy("2", range), walk).error.find(refused),
              std::string::npos);
    SensitivityInput input;
    // Looks for the opening of the same complaint, while the homotopy check above looks for its
    // end.
    EXPECT_NE(read<SensitivityInputXml>(sensitivity(range + " points=\"2\""), input)
                  .error.find("controlled variable hum from "),
              std::string::npos);
  }
  HomotopyInput spaced;
  ASSERT_EQ(read<HomotopyInputXml>(homotopy(" 4 ", ""), spaced).error, "");
  EXPECT_EQ(spaced.points, 4);
  EXPECT_EQ(spaced.controlled.at(0).start, 0);
}

// A unit that the units engine does not know stops either reader, naming
// the file, the unit and the variable: the values were taken in the
// quantity's own unit. A known one reaches the run; the homotopy's start and
// end are converted to SI (25 and 2 degrees Celsius: 298.15 K and 275.15 K).
TEST_F(StudyInputFiles, UnitsAreKnownUnits) {
  // The values and the point count are valid, which leaves the unit as the one thing that can be
  // refused.
  const auto homotopy = [](const std::string &attributes) {
    return declaration + "<homotopy><type>t</type><id>1</id><points>2</points><controlled>"
                         "<variable " + attributes + ">hum</variable></controlled></homotopy>";
  };
  const auto sensitivity = [](const std::string &controlled, const std::string &monitored) {
    return sensitivityFile(fields, "<controlled><variable points=\"2\" " + controlled +
                                       ">hum</variable></controlled><monitored><variable " +
                                       monitored + ">x</variable></monitored>");
  };
  const std::string file = scratch_.file("input.xml");
  // The name doubles as the attribute text handed to the reader, so changing it changes the test
  // and not just its label.
  const struct {
    const char *name;
    std::string error;
  } homotopies[] = {
      {"start=\"1\" unit=\"furlong\"", "unknown unit \"furlong\" of controlled variable hum"},
      {"unit=\"[invalid unit]\"", "unknown unit \"[invalid unit]\" of controlled variable hum"},
  };
  for (const auto &h : homotopies) {
    SCOPED_TRACE(h.name);
    HomotopyInput walk;
    EXPECT_EQ(read<HomotopyInputXml>(homotopy(h.name), walk).error,
              "Error was thrown by function: HomotopyInputXml::HomotopyInputXml\n"
              "Generic Run-Time error: invalid XML input file " +
                  file + ": " + h.error + "\n");
  }
  // An empty string means no unit attribute, which is accepted: the second row gets past its
  // controlled variable and fails on the monitored one. The blank after degF matters, because unit
  // names are not trimmed the way numbers are.
  const struct {
    std::string controlled, monitored, error;
  } studies[] = {
      {"unit=\"furlong\"", "", "unknown unit \"furlong\" of controlled variable hum"},
      {"", "unit=\"degF \"", "unknown unit \"degF \" of monitored variable x"},
  };
  for (const auto &c : studies) {
    SCOPED_TRACE(c.controlled + c.monitored);
    SensitivityInput input;
    EXPECT_EQ(read<SensitivityInputXml>(sensitivity(c.controlled, c.monitored), input).error,
              "Error was thrown by function: SensitivityInputXml::SensitivityInputXml\n"
              "Generic Run-Time error: invalid XML input file " +
                  file + ": " + c.error + "\n");
  }

  HomotopyInput walk;
  // The degree sign is given as its two UTF-8 bytes. The literal is split before the C because C
  // is a hexadecimal digit and would otherwise be drawn into the escape sequence.
  ASSERT_EQ(read<HomotopyInputXml>(
                homotopy("start=\"25\" end=\"2\" unit=\"\xC2\xB0" "C\""), walk)
                .error,
            "");
  // The unit keeps its text although start and end are already in SI, so code that uses this
  // variable must not convert them a second time.
  EXPECT_EQ(walk.controlled.at(0).unit, "\xC2\xB0" "C");
  EXPECT_NEAR(walk.controlled.at(0).start, 298.15, 1e-9);
  EXPECT_NEAR(walk.controlled.at(0).end, 275.15, 1e-9);
  SensitivityInput study;
  ASSERT_EQ(read<SensitivityInputXml>(sensitivity("unit=\"bar\"", "unit=\"kPa\""), study).error,
            "");
  // A sensitivity variable carries its unit along to the run, which sets the quantity in SI and
  // reports the row in the unit given: 10 kPa is set as 10000 Pa.
  EXPECT_EQ(study.controlled.at(0).unit, "bar");
  EXPECT_EQ(study.monitored.at(0).unit, "kPa");
}


TEST(StudyInputValues, GridAndPathValues) {
  // (350 - 300) / 2 * i + 300
  const HomotopyVariable t{"S01.T", 300, 350};
  EXPECT_EQ(t.value(0, 3), 300);
  EXPECT_EQ(t.value(1, 3), 325);
  EXPECT_EQ(t.value(2, 3), 350);
  // With one point there is no interval to divide by, points - 1 being 0, and the value must be
  // the start and not a NaN.
  EXPECT_EQ(t.value(0, 1), 300);

  // The arguments are path, unit, label, start, end and points. This variable knows its own point
  // count, so value() takes just the index, whereas the homotopy variable is told the count of its
  // walk.
  const ControlledVariable b("B.x", "", "", 10, 30, 3);
  EXPECT_EQ(b.value(0), 10);
  EXPECT_EQ(b.value(1), 20);
  EXPECT_EQ(b.value(2), 30);
  const ControlledVariable single("A.x", "", "", 5, 9, 1);
  EXPECT_EQ(single.value(0), 5);
  // 0.1 to 0.7 in 4 points: 0.6 / 3 = 0.19999999999999998, times 3 plus 0.1
  // gives 0.7 exactly in double arithmetic (checked with Python's floats).
  const ControlledVariable fine("A.x", "", "", 0.1, 0.7, 4);
  EXPECT_EQ(fine.value(3), 0.7);
  // The exact comparison pins the order of the operations. The computed step is slightly below 0.2
  // and gives 0.3; a step of exactly 0.2 plus 0.1 would give 0.30000000000000004.
  EXPECT_EQ(fine.value(1), 0.3);

  SensitivityInput input;
  EXPECT_FALSE(input.isDefined());
  input.type = "T";
  // Zero is a valid id and a valid starting round, so neither may be taken for "not set"; a
  // negative id does leave the input undefined.
  input.id = 0;
  input.startinground = 0;
  EXPECT_FALSE(input.isDefined());
  // One controlled variable completes the definition. Name, order, timeout and the monitored list
  // are still untouched, so none of them is required.
  input.controlled.push_back(single);
  EXPECT_TRUE(input.isDefined());
}

} // namespace
