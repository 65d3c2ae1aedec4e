/*
 * Compares what a model tree writes with literal expected text: the plain dump, the spreadsheet
 * content, one XML file per model and the nested table of contents. Most tests start from the same
 * tree, a case with one unit and two streams of two phases each, whose ids 0 to 7 also name the
 * XML files. Files go to a scratch directory, and a missing subdirectory in it provokes write
 * errors. The later tests put markup, infinities and NaN into the tree and check that the outputs
 * still parse or mark the value.
 */
#include "ModelTestTypes.h"
#include "ScratchDirectory.h"

#include "velta/utility/Banner.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The path is relative to the root, so it starts at "U1" and leaves out "CASE". A node that is no
// Model makes the cast throw instead of giving a null reference.
Model &modelAt(Object &root, const std::string &path) {
  return *my_cast<Model *>(&root.at(path), "test");
}

// The version and the time stamp of an XML export vary with the build and
// the clock; both are replaced by fixed words once their form is checked.
std::string withoutBuildAndTime(std::string text) {
  // The version must equal the library's own, so a wrong number in the file fails here rather than
  // being masked.
  const std::string version = std::string("<version>") + libraryVersion + "</version>";
  const std::size_t at = text.find(version);
  EXPECT_NE(at, std::string::npos) << text;
  // EXPECT_NE does not stop the function, and replace at npos would throw std::out_of_range and
  // hide the message above.
  if (at != std::string::npos)
    text.replace(at, version.size(), "<version>VERSION</version>");
  // The accepted form is eight digits, a hyphen and four digits.
  const std::regex stamp("<timestamp>[0-9]{8}-[0-9]{4}</timestamp>");
  EXPECT_TRUE(std::regex_search(text, stamp)) << text;
  return std::regex_replace(text, stamp, "<timestamp>TIME</timestamp>");
}

// The comparison is exact, so the blank after "document-content" on the second line is part of the
// expected text. The string ends with a newline, and rows follow directly.
const char *const odsHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content 
    xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
    office:version="1.1">
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Tabella1" table:print="false">
)";

// The three blanks after the opening parenthesis are the indentation of the closing table tag.
const char *const odsTail = R"(   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document-content>
)";

} // namespace

// Dumps one stream with all its parts, then with none, and compares the whole text both times.
TEST(ModelOutputs, TextDump) {
  auto root = makeTestCase();
  Model &stream = modelAt(*root, "U1:S02");
  // Both errors go to the phase: they must appear in the Tphase block while the stream's own list
  // stays empty.
  modelAt(*root, "U1:S02:Tphase").setError("a");
  modelAt(*root, "U1:S02:Tphase").setError("b");
  std::ostringstream text;
  stream.print(text, true, true, true, true);
  // Quantities with twelve significant digits and the unit text of their
  // exponents; string vectors with ", " after every element.
  EXPECT_EQ(text.str(), R"(****** type = StreamModelTest TAG = S02 << DESCRIPTION Product stream
*** Begin String attributes
*** Begin StringVector attributes
errors = [] Errors from the last computation
warnings = [] Warnings from the last computation
*** Begin Quantity attributes
P = 1234567 m^-1 kg s^-2 Pressure
T = 310.123456 K Temperature
*** Begin Integer  attributes
nCalculations = 0 Number of times the model has been calculated
*** Begin Tphase Total phase
****** type = ModelTestPhase TAG = Tphase << DESCRIPTION Total phase
*** Begin String attributes
*** Begin StringVector attributes
errors = [a, b, ] Errors from the last computation
warnings = [] Warnings from the last computation
*** Begin Quantity attributes
T = 310.123456 K Temperature
mdot = 1.5 kg s^-1 Mass flow
*** Begin Integer  attributes
nCalculations = 0 Number of times the model has been calculated

*** End Tphase Total phase
*** Begin Vphase Vapor phase
****** type = ModelTestPhase TAG = Vphase << DESCRIPTION Vapor phase
*** Begin String attributes
*** Begin StringVector attributes
errors = [] Errors from the last computation
warnings = [] Warnings from the last computation
*** Begin Quantity attributes
T = 350 K Temperature
mdot = 0.000123456789 kg s^-1 Mass flow
*** Begin Integer  attributes
nCalculations = 0 Number of times the model has been calculated

*** End Vphase Vapor phase

)");

  // With all four switches off, just the header line and the closing blank line remain.
  std::ostringstream bare;
  stream.print(bare, false, false, false, false);
  EXPECT_EQ(bare.str(),
            "****** type = StreamModelTest TAG = S02 << DESCRIPTION Product stream\n\n");
}

// Covers the two ways a dump fails, a child that cannot be printed and a file that cannot be
// opened, and then a write that works.
TEST(ModelOutputs, TextDumpTracesEveryLevelAndNamesAFileItCannotWrite) {
  auto root = makeTestCase();
  Node &stream = root->child("U1:S01");
  // A plain Node is no Model, so the dump throws a cast error when it reaches this child of S01.
  stream.addChild(std::make_unique<Node>(Defaults("N1", "Plain node"), stream.newId(), nullptr,
                                         &stream, root.get()));
  std::ostringstream text;
  try {
    root->print(text, true, true, true, true);
    FAIL() << "no error";
  } catch (const ErrorDynamicCast &error) {
    // The error passes through S01, U1 and the case on its way up, and each of these levels adds
    // one line to the trace.
    EXPECT_NE(error.message().find("Called from function: Model::print\n"
                                   "Called from function: Model::print\n"
                                   "Called from function: Model::print\n"),
              std::string::npos)
        << error.message();
  }

  ScratchDirectory scratch;
  // The subdirectory "missing" is never created, so the file cannot be opened.
  const std::string path = scratch.file("missing/case.txt");
  try {
    modelAt(*root, "U1:S02").printToFile(path, true, true, true, true);
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    EXPECT_EQ(error.message(), "Error was thrown by function: Model::printToFile\n"
                               "Generic Run-Time error: can not write to " +
                                   path + "\n");
  }
  // The same kind of call into the existing directory succeeds.
  const std::string written = scratch.file("case.txt");
  modelAt(*root, "U1:S02").printToFile(written, true, true, true, false);
  // Thirty characters cover the six stars, the type name and the blank after it.
  EXPECT_EQ(readFile(written).substr(0, 30), "****** type = StreamModelTest ");
}

// Each stream takes two rows. Its own row also carries the total phase in the last three columns,
// so ids 3 and 6 never show in the Id column. The vapour phase follows on a row of its own, with
// the stream columns left as empty cells. The Row column counts 1 to 4 independently of the ids 2,
// 4, 5 and 7.
TEST(ModelOutputs, SpreadsheetContent) {
  auto root = makeTestCase();
  std::ostringstream ods;
  root->printOds(ods);
  // Rows 1 to 4: S01, its vapour phase, S02, its vapour phase; values with
  // six significant digits (1234567 Pa as 1.23457e+06).
  EXPECT_EQ(ods.str(), std::string(odsHead) + R"(    <table:table-row>
      <table:table-cell><text:p>Id</text:p></table:table-cell>
      <table:table-cell><text:p>Row</text:p></table:table-cell>
      <table:table-cell><text:p>Complete tag</text:p></table:table-cell>
      <table:table-cell><text:p>Description</text:p></table:table-cell>
      <table:table-cell><text:p>Type</text:p></table:table-cell>
      <table:table-cell><text:p>Pressure [Pa]</text:p></table:table-cell>
      <table:table-cell><text:p>Temperature [K]</text:p></table:table-cell>
      <table:table-cell><text:p>Phase tag</text:p></table:table-cell>
      <table:table-cell><text:p>T [K]</text:p></table:table-cell>
      <table:table-cell><text:p>mdot [kg s^-1]</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
      <table:table-cell office:value-type="float" office:value="2"/>
      <table:table-cell office:value-type="float" office:value="1"/>
      <table:table-cell><text:p>CASE:U1:S01</text:p></table:table-cell>
      <table:table-cell><text:p>Feed stream</text:p></table:table-cell>
      <table:table-cell><text:p>StreamModelTest</text:p></table:table-cell>
      <table:table-cell office:value-type="float" office:value="200000"/>
      <table:table-cell office:value-type="float" office:value="298.15"/>
      <table:table-cell><text:p>Tphase</text:p></table:table-cell>
      <table:table-cell office:value-type="float" office:value="350"/>
      <table:table-cell office:value-type="float" office:value="1.5"/>
    </table:table-row>
    <table:table-row>
      <table:table-cell office:value-type="float" office:value="4"/>
      <table:table-cell office:value-type="float" office:value="2"/>
      <table:table-cell><text:p>CASE:U1:S01:Vphase</text:p></table:table-cell>
      <table:table-cell/>
      <table:table-cell/>
      <table:table-cell/>
      <table:table-cell/>
      <table:table-cell><text:p>Vphase</text:p></table:table-cell>
      <table:table-cell office:value-type="float" office:value="350"/>
      <table:table-cell office:value-type="float" office:value="1.5"/>
    </table:table-row>
    <table:table-row>
      <table:table-cell office:value-type="float" office:value="5"/>
      <table:table-cell office:value-type="float" office:value="3"/>
      <table:table-cell><text:p>CASE:U1:S02</text:p></table:table-cell>
      <table:table-cell><text:p>Product stream</text:p></table:table-cell>
      <table:table-cell><text:p>StreamModelTest</text:p></table:table-cell>
      <table:table-cell office:value-type="float" office:value="1.23457e+06"/>
      <table:table-cell office:value-type="float" office:value="310.123"/>
      <table:table-cell><text:p>Tphase</text:p></table:table-cell>
      <table:table-cell office:value-type="float" office:value="310.123"/>
      <table:table-cell office:value-type="float" office:value="1.5"/>
    </table:table-row>
    <table:table-row>
      <table:table-cell office:value-type="float" office:value="7"/>
      <table:table-cell office:value-type="float" office:value="4"/>
      <table:table-cell><text:p>CASE:U1:S02:Vphase</text:p></table:table-cell>
      <table:table-cell/>
      <table:table-cell/>
      <table:table-cell/>
      <table:table-cell/>
      <table:table-cell><text:p>Vphase</text:p></table:table-cell>
      <table:table-cell office:value-type="float" office:value="350"/>
      <table:table-cell office:value-type="float" office:value="0.000123457"/>
    </table:table-row>
)" + odsTail);
}

// Goes through a model without streams, a stream lacking a phase, an output stream in a failed
// state and a path that cannot be opened.
TEST(ModelOutputs, SpreadsheetContentEdgeCases) {
  // Without streams: head and tail only.
  auto leaf = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("L", "Leaf"));
  std::ostringstream empty;
  leaf->printOds(empty);
  EXPECT_EQ(empty.str(), std::string(odsHead) + odsTail);

  // A stream without its total phase.
  auto root = makeTestCase();
  // The row of S02 needs its total phase for the last three columns, so removing it must make the
  // export fail with the tag in the message.
  root->child("U1:S02").prune("Tphase");
  std::ostringstream ods;
  try {
    root->printOds(ods);
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    EXPECT_NE(error.message().find("non-existant tag Tphase"), std::string::npos);
  }

  // A stream that cannot be written is an error, not a silent success.
  std::ostringstream broken;
  // With badbit set beforehand the stream discards all writes. The leaf has no streams to list, so
  // the state has to be checked even when just head and tail are written.
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(leaf->printOds(broken), ErrorRunTime);

  ScratchDirectory scratch;
  const std::string path = scratch.file("missing/content.xml");
  try {
    leaf->printOdsToFile(path);
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    // The newline in the searched text makes sure that the message ends its line right after the
    // path.
    EXPECT_NE(error.message().find("can not write to " + path + "\n"), std::string::npos);
  }
}

// Exports the whole tree and looks closely at a stream, the root, a last child and the unit, each
// in the file named after its id.
TEST(ModelOutputs, XmlExportWritesOneFilePerModel) {
  auto root = makeTestCase();
  ScratchDirectory scratch;
  root->printXml(scratch.path().c_str(), nullptr, nullptr);
  // One case, one unit, two streams and four phases make eight models, ids 0 to 7.
  for (int id = 0; id <= 7; ++id)
    EXPECT_TRUE(std::filesystem::exists(scratch.file(std::to_string(id) + ".xml"))) << id;

  // Breadcrumbs run from the nearest parent up to the root. S01 is the first child of U1, so it
  // has a following sibling and no preceding one.
  EXPECT_EQ(withoutBuildAndTime(readFile(scratch.file("2.xml"))),
            R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/xsl" href="model.xsl"?>
<model xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="model_new.xsd" tag="S01" description="Feed stream" type ="StreamModelTest" id ="2" fullpath ="CASE:U1:S01">
  <breadcrumbs>
    <breadcrumb tag="U1" description="Heater unit" type ="ModelTestUnit" id ="1" fullpath ="CASE:U1"/>
    <breadcrumb tag="CASE" description="Test case" type ="ModelTestCase" id ="0" fullpath ="CASE"/>
  </breadcrumbs>
  <following-sibling tag="S02" description="Product stream" type ="StreamModelTest" id ="5" fullpath ="CASE:U1:S02"/>
  <strings>
  </strings>
  <integers>
    <integer tag="nCalculations" description="Number of times the model has been calculated" value="0"/>
  </integers>
  <quantities>
    <quantity tag="P" description="Pressure" value="200000" unit="m^-1 kg s^-2" input="false" output="false" />
    <quantity tag="T" description="Temperature" value="298.15" unit="K" input="false" output="false" />
  </quantities>
  <submodels>
    <submodel tag="Tphase" description="Total phase" type ="ModelTestPhase" id ="3" fullpath ="CASE:U1:S01:Tphase"/>
    <submodel tag="Vphase" description="Vapor phase" type ="ModelTestPhase" id ="4" fullpath ="CASE:U1:S01:Vphase"/>
  </submodels>
  <version>VERSION</version>
  <timestamp>TIME</timestamp>
</model>
)");

  // The root has no breadcrumbs; the last child names only its predecessor.
  const std::string rootFile = readFile(scratch.file("0.xml"));
  // Since the strings section comes right after the empty breadcrumbs, this also shows that the
  // root gets no sibling elements.
  EXPECT_NE(rootFile.find("  <breadcrumbs>\n  </breadcrumbs>\n  <strings>\n"), std::string::npos);
  // Id 7 is the vapour phase of S02, the last child of its parent.
  const std::string last = readFile(scratch.file("7.xml"));
  EXPECT_NE(last.find("  <preceding-sibling tag=\"Tphase\""), std::string::npos);
  EXPECT_EQ(last.find("following-sibling"), std::string::npos);
  // The unit's string attribute must arrive with its tag, description and value.
  EXPECT_NE(readFile(scratch.file("1.xml"))
                .find(R"(<string tag="option" description="Pressure option" value="D"/>)"),
            std::string::npos);

  // The root is written first, so the error names 0.xml.
  const std::string missing = scratch.file("missing");
  try {
    root->printXml(missing.c_str(), nullptr, nullptr);
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    EXPECT_EQ(error.message(), "Error was thrown by function: Model::printXml\n"
                               "Generic Run-Time error: can not write to " +
                                   missing + "/0.xml\n");
  }
}

// Checks the nesting and the element names first, then the order in which children of mixed
// categories are listed.
TEST(ModelOutputs, TableOfContentsEntries) {
  auto root = makeTestCase();
  std::ostringstream toc;
  // The number is the indentation of the outermost element; each level below adds two more blanks.
  // Models without children are written as self-closing elements.
  root->printXmlToc(toc, 2);
  EXPECT_EQ(
      toc.str(),
      R"(  <flowsheet tag="CASE" description="Test case" type ="ModelTestCase" id ="0" fullpath ="CASE">
    <unit tag="U1" description="Heater unit" type ="ModelTestUnit" id ="1" fullpath ="CASE:U1">
      <stream tag="S01" description="Feed stream" type ="StreamModelTest" id ="2" fullpath ="CASE:U1:S01">
        <phase tag="Tphase" description="Total phase" type ="ModelTestPhase" id ="3" fullpath ="CASE:U1:S01:Tphase"/>
        <phase tag="Vphase" description="Vapor phase" type ="ModelTestPhase" id ="4" fullpath ="CASE:U1:S01:Vphase"/>
      </stream>
      <stream tag="S02" description="Product stream" type ="StreamModelTest" id ="5" fullpath ="CASE:U1:S02">
        <phase tag="Tphase" description="Total phase" type ="ModelTestPhase" id ="6" fullpath ="CASE:U1:S02:Tphase"/>
        <phase tag="Vphase" description="Vapor phase" type ="ModelTestPhase" id ="7" fullpath ="CASE:U1:S02:Vphase"/>
      </stream>
    </unit>
  </flowsheet>
)");

  // Streams first, then flowsheets, then every other model, each group in
  // tag order.
  auto flowsheet = createModel<ModelTestLeaf>(
      "ModelTestLeaf", Defaults("FS", "Flowsheet").setInteger("category", 4));
  // Categories 2, 3, 4 and 5 come out as stream, unit, flowsheet and option. Sorting by the number
  // would put unit A ahead of flowsheet B, so the expected order cannot come from a plain sort by
  // category or by tag.
  for (const auto &[tag, category] :
       std::vector<std::pair<std::string, int>>{{"A", 3}, {"B", 4}, {"C", 2}, {"D", 5}, {"E", 2}})
    flowsheet->addChild("ModelTestLeaf", Defaults(tag, "").setInteger("category", category));
  std::ostringstream groups;
  flowsheet->printXmlToc(groups, 0);
  // The pattern needs a newline in front, so the outer flowsheet, which starts the text at
  // indentation 0, is not counted. Closing tags have no tag attribute and do not match either.
  const std::regex entry("\n *<([a-z]+) tag=\"([A-Z]+)\"");
  std::string order;
  const std::string text = groups.str();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
       it != std::sregex_iterator(); ++it)
    order += (*it)[2].str() + "(" + (*it)[1].str() + ") ";
  // C and E share a category and appear in tag order; B, A and D follow as flowsheet, unit and
  // option.
  EXPECT_EQ(order, "C(stream) E(stream) B(flowsheet) A(unit) D(option) ");
  EXPECT_EQ(text.substr(0, 14), "<flowsheet tag");
  EXPECT_NE(text.find("\n  <stream tag=\"C\""), std::string::npos);
  // Thirteen characters are the closing tag and its newline, so nothing may follow them.
  EXPECT_EQ(text.substr(text.size() - 13), "</flowsheet>\n");
}

// Puts ampersands, angle brackets and both kinds of quotes into a description and an option,
// writes the XML outputs and has an external parser read them back.
TEST(ModelOutputs, XmlOutputsStayWellFormedWithMarkupInTheTexts) {
  auto root = makeTestCase();
  auto &feed = *my_cast<ModelTestModel *>(&root->at("U1:S01"), "test");
  feed.setStoredDescription("Feed & <recycle> \"A\" 'B'");
  // The option sits in U1, so this text is looked for in 1.xml, whereas the description of S01
  // appears in 2.xml, the spreadsheet and the table of contents.
  my_cast<ModelTestUnit *>(&root->at("U1"), "test")->option = "x & \"y\" <z>";

  ScratchDirectory scratch;
  root->printOdsToFile(scratch.file("content.xml"));
  root->printXml(scratch.path().c_str(), nullptr, nullptr);
  std::ostringstream toc;
  // The table of contents is a bare fragment, so the declaration and an enclosing element are
  // added here to make a document that can be parsed.
  toc << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<toc>\n";
  root->printXmlToc(toc, 2);
  toc << "</toc>\n";
  writeFile(scratch.file("toc.xml"), toc.str());
  std::vector<std::string> names;
  // The drawings are written to the same directory; 2.svg, the one of S01, is among the files
  // parsed below.
  root->printSvgAll(scratch.path().c_str(), true, true, 0, names);

  std::string files;
  // Each name gets a blank in front, so the list can be appended directly to the "--noout" option.
  for (const char *name : {"content.xml", "toc.xml", "0.xml", "1.xml", "2.xml", "3.xml", "2.svg"})
    files += " " + scratch.file(name);
  // Asserted first, so that a machine without the tool reports that instead of failures that look
  // like malformed output.
  ASSERT_EQ(xmllint("--version"), 0) << "xmllint (libxml2-utils) is needed";
  EXPECT_EQ(xmllint("--noout" + files), 0) << readFile(scratch.file("content.xml"));

  // Parsed back, the texts are what the model holds: the spreadsheet keeps
  // the description as it is, the XML export with its angle brackets
  // replaced.
  EXPECT_EQ(xpath(scratch.file("content.xml"),
                  "string(//*[local-name()=\"p\"][.=\"CASE:U1:S01\"]/../following-sibling::*[1])",
                  scratch),
            "Feed & <recycle> \"A\" 'B'");
  EXPECT_EQ(xpath(scratch.file("2.xml"), "string(/model/@description)", scratch),
            "Feed & (recycle) \"A\" 'B'");
  // The ampersand and the quotes survive the round trip through escaping; "<z>" comes back as
  // "(z)".
  EXPECT_EQ(xpath(scratch.file("1.xml"), "string(//string[@tag=\"option\"]/@value)", scratch),
            "x & \"y\" (z)");
  EXPECT_EQ(xpath(scratch.file("toc.xml"), "string(//stream[@tag=\"S01\"]/@description)", scratch),
            "Feed & (recycle) \"A\" 'B'");
}

// An infinite value is written as the XML Schema doubles "INF" and "-INF"
// that readers of both XML outputs parse, not as the C library's "inf".
TEST(ModelOutputs, InfiniteValuesAreXmlDoubles) {
  auto root = makeTestCase();
  StreamModelTest &s02 = dynamic_cast<StreamModelTest &>(modelAt(*root, "U1:S02"));
  // The cast to the base class picks Value's own assignment, so number and unit are set directly.
  // T and P get opposite signs to cover both spellings.
  static_cast<Value &>(s02.T) = Value(std::numeric_limits<double>::infinity(), "K");
  static_cast<Value &>(s02.P) = Value(-std::numeric_limits<double>::infinity(), "Pa");
  std::ostringstream ods;
  root->printOds(ods);
  // The opening quote belongs to the search, so "INF" cannot be satisfied by the "-INF" cell.
  for (const char *value : {"INF", "-INF"})
    EXPECT_NE(ods.str().find(std::string("office:value=\"") + value + "\"/>"), std::string::npos)
        << value;
  // No lower-case form may be left anywhere in the document.
  EXPECT_EQ(ods.str().find("inf"), std::string::npos);
  ScratchDirectory scratch;
  root->printXml(scratch.path().c_str(), nullptr, nullptr);
  // Id 5 is stream S02, where both infinities were set.
  const std::string xml = readFile(scratch.file("5.xml"));
  EXPECT_NE(xml.find(R"(<quantity tag="T" description="Temperature" value="INF" unit="K")"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find(R"(value="-INF")"), std::string::npos) << xml;
}

// A quantity left NaN by a calculation is reported as a warning of its model
// (counted with the others once gathered) and every output marks it as not
// computed; so does a model read back, whose store keeps 0 in its place and
// whose warning is what remains of the NaN.
TEST(ModelOutputs, ValuesNotComputedAreReportedAndMarked) {
  auto root = makeTestCase();
  StreamModelTest &s02 = dynamic_cast<StreamModelTest &>(modelAt(*root, "U1:S02"));
  // Only T becomes NaN; P keeps its number and serves as the counterexample below.
  static_cast<Value &>(s02.T) = Value(std::nan(""), "K");
  // This call turns the NaN into a warning and gathers the messages upwards. The stream keeps the
  // plain text, and the root's copy has the path " @ U1:S02" appended.
  root->reportMessages();
  EXPECT_EQ(s02.warnings.value(),
            std::vector<std::string>{"value not computed (NaN), stored as 0: T"});
  EXPECT_EQ(root->warnings.value(),
            (std::vector<std::string>{"value not computed (NaN), stored as 0: T @ U1:S02"}));
  EXPECT_TRUE(s02.notComputed(s02.T));
  EXPECT_FALSE(s02.notComputed(s02.P));

  std::ostringstream text;
  // With just the second switch on, the dump still contains the quantities.
  s02.print(text, false, true, false, false);
  EXPECT_NE(text.str().find("\nT = not computed K Temperature\n"), std::string::npos) << text.str();
  std::ostringstream ods;
  root->printOds(ods);
  // The search starts at the description, which ties the match to the row of S02. The pressure
  // cell stays a float, while the temperature becomes a text cell with no numeric value.
  EXPECT_NE(ods.str().find("<text:p>Product stream</text:p></table:table-cell>\n"
                           "      <table:table-cell><text:p>StreamModelTest</text:p>"
                           "</table:table-cell>\n"
                           "      <table:table-cell office:value-type=\"float\" "
                           "office:value=\"1.23457e+06\"/>\n"
                           "      <table:table-cell><text:p>not computed</text:p>"
                           "</table:table-cell>\n"),
            std::string::npos)
      << ods.str();
  ScratchDirectory scratch;
  root->printXml(scratch.path().c_str(), nullptr, nullptr);
  // The XML export keeps a number-like value here, the XML Schema spelling "NaN", with the unit
  // unchanged.
  EXPECT_NE(readFile(scratch.file("5.xml"))
                .find(R"(<quantity tag="T" description="Temperature" value="NaN" unit="K")"),
            std::string::npos);

  // As read back: 0 in the store, the warning kept.
  static_cast<Value &>(s02.T) = Value(0.0, "K");
  // The number is now an ordinary 0, so the answer has to come from the warning that names T and
  // is still on the model. Clearing the warnings would make the zero look like a result.
  EXPECT_TRUE(s02.notComputed(s02.T));
  std::ostringstream stored;
  s02.print(stored, false, true, false, false);
  // The dump must follow the same rule and not print "T = 0".
  EXPECT_NE(stored.str().find("\nT = not computed K Temperature\n"), std::string::npos);
}
