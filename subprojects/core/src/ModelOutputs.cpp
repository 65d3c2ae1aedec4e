// The textual outputs of a model tree: the text dump, the OpenDocument
// spreadsheet content and the XML export with its table-of-contents entries.

#include "velta/core/Model.h"

#include "velta/persistency/Quantity.h"
#include "velta/persistency/String.h"
#include "velta/utility/Banner.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/utility/StringEdits.h"
#include "velta/utility/Timer.h"
#include "velta/utility/Xml.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <locale>
#include <ostream>
#include <sstream>

using Velta::Utility::xmlEscape;

namespace {

// Ends the line without flushing, so large exports are not slowed by a flush per line. It returns
// the stream and takes an insertion expression as its argument, which is how the calls below wrap
// a whole output line.
std::ostream &endLine(std::ostream &stream) { return stream << '\n'; }

// A negative id is written as its 32-bit unsigned value, so -1 becomes 4294967295. printXml builds
// its file names with this function and identity() the id attribute, so an id found in one
// document leads to the file of that model.
std::string unsignedId(int id) { return std::to_string(static_cast<std::uint32_t>(id)); }

// Free text in XML: angle brackets replaced by parentheses, then escaped.
std::string replaced(const std::string &text) { return xmlEscape(replaceAngleBrackets(text)); }

// The pieces that name a model (or any node) in the XML export and its table
// of contents.
std::string identity(const Node &node) {
  // The text starts with a blank so that it can follow an element name directly. The blanks before
  // some equals signs are legal XML. The values go through replaced(), since a quote or an
  // ampersand in a tag would otherwise break the attribute.
  return " tag=\"" + replaced(node.tag()) + "\"" + " description=\"" +
         replaced(node.description()) + "\"" + " type =\"" + replaced(node.type()) + "\"" +
         " id =\"" + unsignedId(node.id()) + "\"" + " fullpath =\"" + replaced(node.fullTag()) +
         "\"";
}

// A stream keeps its failure state once a write has failed, so one check after a long run of
// insertions covers them all.
void requireWritten(const std::ostream &stream, const char *function, const std::string &what) {
  if (!stream)
    throw ErrorRunTime(function, ("can not write to " + what).c_str());
}

// Opens path for writing (replacing it) or throws ErrorRunTime naming it.
std::ofstream openForWriting(const std::string &path, const char *function) {
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  // The stream does not throw by itself when opening fails, for example because the directory does
  // not exist; the state has to be tested here.
  if (!file)
    throw ErrorRunTime(function, ("can not write to " + path).c_str());
  // Under another global locale, numbers inserted into the file could get a decimal comma or
  // grouped digits, which readers of these formats would reject.
  file.imbue(std::locale::classic());
  return file;
}

// Closes a file and throws ErrorRunTime naming it when anything failed.
void closeWritten(std::ofstream &file, const char *function, const std::string &path) {
  // Closing flushes the buffer, so a full disk may show up only at this point. The check must
  // therefore follow the close, not precede it.
  file.close();
  requireWritten(file, function, path);
}

// A number as an XML Schema double: six digits, and an infinity as "INF"
// or "-INF" (the "inf" of the C library is no double to a reader of XML).
std::string xmlDouble(double value) {
  if (std::isinf(value))
    return value > 0 ? "INF" : "-INF";
  return sixDigits(value);
}

// --- spreadsheet cells
void numberCell(std::ostream &stream, double value) {
  // The number is held in the value attribute alone and the cell has no text paragraph. xmlDouble
  // supplies the spelling, so an infinity comes out as INF.
  stream << "      <table:table-cell office:value-type=\"float\" office:value=\"" << xmlDouble(value)
         << "\"/>";
  endLine(stream);
}

// The text is inserted as it is: the caller must have escaped it already, with xmlEscape or
// replaced, and must not expect a second escaping here.
void textCell(std::ostream &stream, const std::string &escapedText) {
  stream << "      <table:table-cell><text:p>" << escapedText << "</text:p></table:table-cell>";
  endLine(stream);
}

// Holds a column open, so that the cells written after it stay under their headings.
void emptyCell(std::ostream &stream) {
  stream << "      <table:table-cell/>";
  endLine(stream);
}

// Text that stands for the value of a quantity that holds no computed value.
const char *const notComputedText = "not computed";

// A quantity's cell: its number, or the text cell "not computed" for a value
// that was not computed (a 0 in the store is no result).
void quantityCell(std::ostream &stream, const Model &model, const Quantity &quantity) {
  if (model.notComputed(quantity))
    textCell(stream, notComputedText);
  else
    numberCell(stream, quantity.value());
}

// Cells come in the iteration order of quantities(). The heading row in printStreamToOds_ walks
// the same container in the same way, and that is what puts a number under its name and unit.
void quantityCells(std::ostream &stream, const Model &model) {
  for (const auto &[tag, quantity] : model.quantities())
    quantityCell(stream, model, *quantity);
}

} // namespace

// ---------------------------------------------------------------- text dump

std::ostream &Model::print(std::ostream &stream, bool withStrings, bool withQuantities,
                           bool withIntegers, bool recursive) const {
  // The sections come in a fixed order: a title line, the strings and string vectors, the
  // quantities, the integers, then the children. The flags choose the sections and are handed
  // unchanged to the children.
  VELTA_TRACE_BEGIN
  stream << "****** type = " << type() << " TAG = " << tag() << " << DESCRIPTION " << description();
  endLine(stream);
  if (withStrings) {
    endLine(stream << "*** Begin String attributes");
    for (const auto &[tag, variable] : strings())
      endLine(stream << tag << " = " << variable->value() << " " << variable->description());
    endLine(stream << "*** Begin StringVector attributes");
    for (const auto &[tag, variable] : stringVectors()) {
      // Each element is followed by a comma and a blank, the last one too: the elements a and b
      // give "[a, b, ]", and an empty vector gives "[]".
      stream << tag << " = [";
      for (const std::string &element : variable->value())
        stream << element << ", ";
      endLine(stream << "] " << variable->description());
    }
  }
  if (withQuantities) {
    endLine(stream << "*** Begin Quantity attributes");
    for (const auto &[tag, quantity] : quantities()) {
      // The quantity is formatted in a stream of its own with the classic locale, so the number
      // looks the same whatever locale the caller's stream has, and formatting set while printing
      // it does not leak into that stream.
      std::ostringstream value;
      value.imbue(std::locale::classic());
      if (notComputed(*quantity))
        value << notComputedText << " " << quantity->uom();
      else
        quantity->print(value);
      endLine(stream << tag << " = " << value.str() << " " << quantity->description());
    }
  }
  if (withIntegers) {
    endLine(stream << "*** Begin Integer  attributes");
    // An entry of integers() can hold a null pointer and is then left out. std::to_string keeps
    // digit grouping of the stream's locale out of the number.
    for (const auto &[tag, variable] : integers())
      if (variable)
        endLine(stream << tag << " = " << std::to_string(variable->value()) << " "
                       << variable->description());
  }
  if (recursive) {
    for (const auto &[tag, node] : children()) {
      const Model *child = my_cast<const Model *>(node.get(), "Model::print");
      endLine(stream << "*** Begin " << child->tag() << " " << child->description());
      // The child writes its complete dump, with its own children, between the Begin and End
      // lines, so nested models appear as nested brackets.
      child->print(stream, withStrings, withQuantities, withIntegers, recursive);
      endLine(stream << "*** End " << child->tag() << " " << child->description());
    }
  }
  endLine(stream);
  // Checked once at the end of each model. In a recursive dump the children check first, so a
  // broken stream stops the walk at the first model that finishes after the failure.
  requireWritten(stream, "Model::print", "output stream");
  return stream;
  VELTA_TRACE_END("Model::print")
}

void Model::printToFile(const std::string &path, bool withStrings, bool withQuantities,
                        bool withIntegers, bool recursive) const {
  std::ofstream file = openForWriting(path, "Model::printToFile");
  try {
    print(file, withStrings, withQuantities, withIntegers, recursive);
  } catch (Error &) {
    // Two kinds of error arrive here. If the file is still good, the error came from the model and
    // is passed on unchanged; if not, the write failed and the message is replaced by one with the
    // path.
    if (file)
      throw;
    // The stream failed: name the file rather than the stream.
    throw ErrorRunTime("Model::printToFile", ("can not write to " + path).c_str());
  }
  // print() may have succeeded with data still in the buffer, so the result counts as written only
  // after this close and check.
  closeWritten(file, "Model::printToFile", path);
}

// ---------------------------------------------------------------- spreadsheet

void Model::printOds(std::ostream &stream) const {
  VELTA_LOG(logVerbosity(), 1, "Model::printOds", "Entered for " << fullTag());
  endLine(stream << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  endLine(stream << "<office:document-content ");
  endLine(stream << "    xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"");
  endLine(stream << "    xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"");
  endLine(stream << "    xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"");
  endLine(stream << "    office:version=\"1.1\">");
  endLine(stream << " <office:body>");
  endLine(stream << "  <office:spreadsheet>");
  endLine(stream << "   <table:table table:name=\"Tabella1\" table:print=\"false\">");
  // The counter starts at 1 and is shared by reference through the whole walk. The value 1 also
  // tells printStreamToOds_ that the heading row has not been written yet.
  int row = 1;
  // All streams of the tree, at any depth, land in the one table opened above.
  printRecursiveStreamsToOds_(stream, *this, row);
  endLine(stream << "   </table:table>");
  endLine(stream << "  </office:spreadsheet>");
  endLine(stream << " </office:body>");
  endLine(stream << "</office:document-content>");
  requireWritten(stream, "Model::printOds", "output stream");
}

void Model::printOdsToFile(const std::string &path) const {
  std::ofstream file = openForWriting(path, "Model::printOdsToFile");
  try {
    printOds(file);
  } catch (Error &) {
    // Same distinction as in printToFile: a good file means that the error belongs to the model, a
    // failed one that the path must be named.
    if (file)
      throw;
    throw ErrorRunTime("Model::printOdsToFile", ("can not write to " + path).c_str());
  }
  closeWritten(file, "Model::printOdsToFile", path);
}

// Writes the streams directly under this model first, then descends into every child, streams
// included. A stream is written by its parent's call, so the model on which the export starts does
// not get rows for itself.
void Model::printRecursiveStreamsToOds_(std::ostream &stream, const Model &model, int &row) {
  printStreamsToOds_(stream, model, row);
  for (const auto &[tag, child] : model.children())
    printRecursiveStreamsToOds_(
        stream, *my_cast<const Model *>(child.get(), "Model::printRecursiveStreamsToOds_"), row);
}

// Streams are recognised by the first six characters of their type, so any type that begins with
// "Stream" counts. A shorter or empty type compares unequal and is passed over.
void Model::printStreamsToOds_(std::ostream &stream, const Model &model, int &row) {
  for (const auto &[tag, child] : model.children())
    if (child->type().compare(0, 6, "Stream") == 0)
      printStreamToOds_(stream, *my_cast<const Model *>(child.get(), "Model::printStreamsToOds_"),
                        row);
}

void Model::printStreamToOds_(std::ostream &stream, const Model &streamModel, int &row) {
  // The child "Tphase" supplies the quantity columns of the stream's first row, and for the first
  // stream also the headings of those columns.
  const Model &phase =
      *my_cast<const Model *>(&streamModel.at("Tphase"), "Model::printStreamToOds_");
  // True only for the first stream, because the counter is raised before this function returns.
  // Eight fixed headings come first, then one for each quantity of the phase with its unit.
  if (row == 1) {
    endLine(stream << "    <table:table-row>");
    for (const char *heading : {"Id", "Row", "Complete tag", "Description", "Type", "Pressure [Pa]",
                                "Temperature [K]", "Phase tag"})
      textCell(stream, heading);
    for (const auto &[tag, quantity] : phase.quantities())
      textCell(stream, xmlEscape(tag + " [" + quantity->uom() + "]"));
    endLine(stream << "    </table:table-row>");
  }
  endLine(stream << "    <table:table-row>");
  numberCell(stream, static_cast<std::uint32_t>(streamModel.id()));
  numberCell(stream, row);
  textCell(stream, replaced(streamModel.fullTag()));
  textCell(stream, xmlEscape(streamModel.description()));
  textCell(stream, replaced(streamModel.type()));
  quantityCell(stream, streamModel, streamModel.element<Quantity>("P"));
  quantityCell(stream, streamModel, streamModel.element<Quantity>("T"));
  textCell(stream, xmlEscape(phase.tag()));
  quantityCells(stream, phase);
  // Every other child gets a row of its own. The row of the previous phase is still open at this
  // point, so each pass closes it, counts up and opens the next; the last one is closed after the
  // loop.
  for (const auto &[tag, node] : streamModel.children()) {
    // Already written in the stream's first row.
    if (tag == "Tphase")
      continue;
    const Model &child = *my_cast<const Model *>(node.get(), "Model::printStreamToOds_");
    endLine(stream << "    </table:table-row>");
    ++row;
    endLine(stream << "    <table:table-row>");
    numberCell(stream, static_cast<std::uint32_t>(child.id()));
    numberCell(stream, row);
    textCell(stream, replaced(child.fullTag()));
    // Stands in for description, type, pressure and temperature, which are given only in the
    // stream's first row. With the three cells before and the phase tag after, this makes the same
    // eight leading columns.
    for (int k = 0; k < 4; ++k)
      emptyCell(stream);
    textCell(stream, xmlEscape(child.tag()));
    quantityCells(stream, child);
  }
  endLine(stream << "    </table:table-row>");
  // Leaves the number for the next stream. A first stream with "Tphase" and two more children uses
  // rows 1, 2 and 3 and leaves 4, so the second stream starts at row 4 without a heading.
  ++row;
}

// ---------------------------------------------------------------- XML export

void Model::printXml(const char *directory, const Model *preceding, const Model *following) const {
  VELTA_LOG(logVerbosity(), 1, "Model::printXml", "Entered with " << unsignedId(id()));
  // One file per model, named by its id. The directory must exist already, since opening a file
  // does not create it, and an earlier export of the same model is replaced.
  const std::string path = std::string(directory) + "/" + unsignedId(id()) + ".xml";
  std::ofstream file = openForWriting(path, "Model::printXml");

  endLine(file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  endLine(file << "<?xml-stylesheet type=\"text/xsl\" href=\"model.xsl\"?>");
  endLine(file << "<model xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
               << " xsi:noNamespaceSchemaLocation=\"model_new.xsd\"" << identity(*this) << ">");

  endLine(file << "  <breadcrumbs>");
  // Runs from the direct parent up to the root, so the nearest ancestor comes first. A model
  // without a parent gets an empty breadcrumbs element.
  for (const Node *ancestor = parentNode(); ancestor; ancestor = ancestor->parentNode())
    endLine(file << "    <breadcrumb" << identity(*ancestor) << "/>");
  endLine(file << "  </breadcrumbs>");
  // A null pointer means that there is no neighbour on that side, and the element is left out.
  if (preceding)
    endLine(file << "  <preceding-sibling" << identity(*preceding) << "/>");
  if (following)
    endLine(file << "  <following-sibling" << identity(*following) << "/>");

  endLine(file << "  <strings>");
  for (const auto &[tag, variable] : strings())
    endLine(file << "    <string tag=\"" << replaced(variable->tag()) << "\" description=\""
                 << replaced(variable->description()) << "\" value=\""
                 << replaced(variable->value()) << "\"/>");
  endLine(file << "  </strings>");

  endLine(file << "  <integers>");
  // Null entries are skipped here as in the text dump.
  for (const auto &[tag, variable] : integers())
    if (variable)
      endLine(file << "    <integer tag=\"" << replaced(variable->tag()) << "\" description=\""
                   << replaced(variable->description()) << "\" value=\""
                   << std::to_string(variable->value()) << "\"/>");
  endLine(file << "  </integers>");

  endLine(file << "  <quantities>");
  // A value not computed is written NaN (a valid XML Schema double), not the
  // 0 that the store keeps in its place.
  for (const auto &[tag, quantity] : quantities())
    endLine(file << "    <quantity "
                 << "tag=\"" << replaced(quantity->tag()) << "\" "
                 << "description=\"" << replaced(quantity->description()) << "\" "
                 << "value=\"" << (notComputed(*quantity) ? "NaN" : xmlDouble(quantity->value()))
                 << "\" "
                 << "unit=\"" << xmlEscape(quantity->uom()) << "\" "
                 << "input=\"" << (quantity->input() ? "true" : "false") << "\" "
                 << "output=\"" << (quantity->output() ? "true" : "false") << "\" />");
  endLine(file << "  </quantities>");

  endLine(file << "  <submodels>");
  // The children are gathered by index first, because each one must be told its neighbours on both
  // sides.
  std::vector<const Model *> submodels;
  for (const auto &[tag, child] : children())
    submodels.push_back(my_cast<const Model *>(child.get(), "Model::printXml"));
  for (std::size_t k = 0; k < submodels.size(); ++k) {
    // The parent lists only the identity of a submodel; its contents go to the file that the
    // recursive call writes. This file stays open meanwhile, so a tree of depth d has up to d
    // files open at once.
    endLine(file << "    <submodel" << identity(*submodels[k]) << "/>");
    // With three children, the first gets (null, second), the second (first, third) and the third
    // (second, null). An only child gets two null pointers.
    submodels[k]->printXml(directory, k > 0 ? submodels[k - 1] : nullptr,
                           k + 1 < submodels.size() ? submodels[k + 1] : nullptr);
  }
  endLine(file << "  </submodels>");

  endLine(file << "  <version>" << xmlEscape(libraryVersion) << "</version>");
  endLine(file << "  <timestamp>" << xmlEscape(Timer().timestamp()) << "</timestamp>");
  endLine(file << "</model>");
  // Reached after the files of all submodels are complete, so an error in one of them leaves this
  // document unfinished.
  closeWritten(file, "Model::printXml", path);
  VELTA_LOG(logVerbosity(), 2, "Model::printXml", "Done");
}

void Model::printXmlToc(std::ostream &stream, int indent) const {
  VELTA_LOG(logVerbosity(), 1, "Model::printXmlToc", "Entered with " << unsignedId(id()));
  // A negative indent converted to an unsigned size would ask for a huge string, so it is taken as
  // no indent.
  const std::string pad(indent > 0 ? static_cast<std::size_t>(indent) : 0u, ' ');
  // The category decides the element name, which is used again for the closing tag.
  const std::string &name = Velta::Utility::categoryEntry(category()).name;
  stream << pad << "<" << name << identity(*this);
  // A model without children becomes a single self-closing element; the others enclose their
  // children.
  if (children().empty()) {
    endLine(stream << "/>");
  } else {
    endLine(stream << ">");
    // Casting once into a vector lets the three passes below go over the same children.
    std::vector<const Model *> models;
    for (const auto &[tag, child] : children())
      models.push_back(my_cast<const Model *>(child.get(), "Model::printXmlToc"));
    // Streams come first, then flowsheets, then everything else. The three conditions exclude each
    // other and leave no category out, so each child appears exactly once, and within a group the
    // order of children() is kept.
    for (const Model *child : models)
      if (child->category() == static_cast<int>(Velta::Utility::Category::stream))
        child->printXmlToc(stream, indent + 2);
    for (const Model *child : models)
      if (child->category() == static_cast<int>(Velta::Utility::Category::flowsheet))
        child->printXmlToc(stream, indent + 2);
    for (const Model *child : models)
      if (child->category() != static_cast<int>(Velta::Utility::Category::stream) &&
          child->category() != static_cast<int>(Velta::Utility::Category::flowsheet))
        child->printXmlToc(stream, indent + 2);
    // Uses the same pad as the opening tag, while the children are two blanks further in.
    endLine(stream << pad << "</" << name << ">");
  }
  requireWritten(stream, "Model::printXmlToc", "output stream");
}
