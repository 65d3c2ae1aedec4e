#include "StudyInputXml.h"

#include "velta/utility/Error.h"
#include "velta/value/UnitEngine.h"
#include "velta/value/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <type_traits>

namespace StudyInputXml {

bool firstWord(mxml_node_t *element, std::string &text) {
  mxml_node_t *content = mxmlGetFirstChild(element);
  if (!content || mxmlGetType(content) != MXML_TEXT)
    return false;
  int whitespace = 0;
  const char *word = mxmlGetText(content, &whitespace);
  if (!word || !*word)
    return false;
  text = word;
  return true;
}

namespace {

// The element called name (first at any depth) when its first content is a
// non-empty text; null, after the message on standard error, otherwise.
mxml_node_t *filledElement(mxml_node_t *node, const char *name, std::string &word) {
  mxml_node_t *element = mxmlFindElement(node, node, name, nullptr, nullptr, MXML_DESCEND);
  if (!element) {
    std::fprintf(stderr, "error retrieving %s\n", name);
    return nullptr;
  }
  if (!firstWord(element, word)) {
    std::fprintf(stderr, "error retrieving %s content\n", name);
    return nullptr;
  }
  return element;
}

} // namespace

int getElementText(mxml_node_t *node, const char *name, std::string &text) {
  return filledElement(node, name, text) ? 0 : -1;
}

int getElementWords(mxml_node_t *node, const char *name, std::string &text) {
  mxml_node_t *element = filledElement(node, name, text);
  if (!element)
    return -1;
  text.clear();
  // Comments and other elements inside are passed over.
  for (mxml_node_t *content = mxmlGetFirstChild(element); content;
       content = mxmlGetNextSibling(content)) {
    if (mxmlGetType(content) != MXML_TEXT)
      continue;
    int whitespace = 0;
    const char *word = mxmlGetText(content, &whitespace);
    if (!word)
      continue;
    if (whitespace && !text.empty())
      text += ' ';
    text += word;
  }
  return 0;
}

bool getAttribute(mxml_node_t *element, const char *name, std::string &value) {
  const char *found = mxmlElementGetAttr(element, name);
  value = found ? found : "";
  return found != nullptr;
}

namespace {

// Whether Mini-XML makes the rest of a document loaded on its own children
// of node, its first: so it does with an XML declaration (or another
// processing instruction) and a document type declaration.
bool holdsTheRest(mxml_node_t *node) {
  if (mxmlGetType(node) != MXML_ELEMENT)
    return false;
  const std::string_view name = mxmlGetElement(node);
  return name.starts_with("?") || name.starts_with("!DOCTYPE");
}

} // namespace

Document load(const std::string &fileName, bool &opened) {
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(fileName.c_str(), "r"), &std::fclose);
  opened = file != nullptr;
  if (!opened)
    return nullptr;
  // Loading on its own, Mini-XML leaks what it built of a file that it
  // refuses, when the fault comes in the attributes of the first element or
  // after a first element that holds not the rest of the document (a second
  // root). Under a node of ours nothing is lost: the file is tried there
  // first, and loaded on its own, as the readers expect it (a declaration
  // holds the rest), only when neither fault can come.
  const Document trial(mxmlNewElement(MXML_NO_PARENT, "document"));
  if (!mxmlLoadFile(trial.get(), file.get(), MXML_NO_CALLBACK))
    return nullptr;
  mxml_node_t *first = mxmlGetFirstChild(trial.get());
  if (first && mxmlGetNextSibling(first) && !holdsTheRest(first))
    return nullptr;
  std::rewind(file.get());
  return Document(mxmlLoadFile(nullptr, file.get(), MXML_NO_CALLBACK));
}

mxml_node_t *loadRoot(const std::string &fileName, const char *rootName, const char *reader,
                      const char *missingRoot, Document &document) {
  const auto fail = [&](const std::string &message) {
    throw ErrorRunTime(reader, (message + ": " + fileName).c_str());
  };
  bool opened = false;
  document = load(fileName, opened);
  if (!opened)
    fail("error opening file");
  if (!document)
    fail("error opening tree");
  mxml_node_t *root = child(document.get(), rootName);
  if (!root)
    fail(missingRoot);
  return root;
}

mxml_node_t *child(mxml_node_t *node, const char *name) {
  return mxmlFindElement(node, node, name, nullptr, nullptr, MXML_DESCEND_FIRST);
}

mxml_node_t *firstVariable(mxml_node_t *list) { return child(list, "variable"); }

mxml_node_t *nextVariable(mxml_node_t *previous, mxml_node_t *list) {
  return mxmlFindElement(previous, list, "variable", nullptr, nullptr, MXML_DESCEND);
}

int toInt(const std::string &text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

double toDouble(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

namespace {

// text without the white space around it and one leading '+' before a digit
// or a point (from_chars takes no '+').
std::string_view numberPart(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos)
    return {};
  text = text.substr(first, text.find_last_not_of(space) - first + 1);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  return text;
}

} // namespace

std::optional<double> wholeDouble(std::string_view text) {
  text = numberPart(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int> wholeInt(std::string_view text) {
  text = numberPart(text);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size())
    return std::nullopt;
  if (error == std::errc::result_out_of_range)
    return text[0] == '-' ? INT_MIN : INT_MAX;
  if (error != std::errc())
    return std::nullopt;
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

void refuseNumber(const char *reader, const std::string &fileName, const std::string &text,
                  const std::string &what, bool integer) {
  throw ErrorRunTime(reader, ("invalid XML input file " + fileName + ": \"" + text + "\" is not " +
                              (integer ? "an integer" : "a number") + " for " + what)
                                 .c_str());
}

namespace {

template <class Number>
Number attributeNumber(mxml_node_t *variable, const char *name, const std::string &path,
                       const char *reader, const std::string &fileName) {
  constexpr bool integer = std::is_integral_v<Number>;
  std::string text;
  if (!getAttribute(variable, name, text))
    return 0;
  std::optional<Number> value;
  if constexpr (integer)
    value = wholeInt(text);
  else
    value = wholeDouble(text);
  if (!value)
    refuseNumber(reader, fileName, text, std::string(name) + " of controlled variable " + path,
                 integer);
  return *value;
}

} // namespace

double numberAttribute(mxml_node_t *variable, const char *name, const std::string &path,
                       const char *reader, const std::string &fileName) {
  return attributeNumber<double>(variable, name, path, reader, fileName);
}

int integerAttribute(mxml_node_t *variable, const char *name, const std::string &path,
                     const char *reader, const std::string &fileName) {
  return attributeNumber<int>(variable, name, path, reader, fileName);
}

void requireWalkableRange(double start, double end, const std::string &unit,
                          const std::string &path, const char *reader,
                          const std::string &fileName) {
  const auto inSI = [&unit](double value) {
    return unit.empty() ? value : Value(value, unit).value();
  };
  if (std::isfinite(end - start) && std::isfinite(inSI(end) - inSI(start)))
    return;
  std::ostringstream range;
  range.imbue(std::locale::classic());
  range << start << " to " << end << (unit.empty() ? "" : " ") << unit;
  throw ErrorRunTime(reader, ("invalid XML input file " + fileName + ": controlled variable " +
                              path + " from " + range.str() +
                              " is beyond the range of numbers that a run can walk")
                                 .c_str());
}

std::string unitAttribute(mxml_node_t *variable, const char *kind, const std::string &path,
                          const char *reader, const std::string &fileName) {
  std::string unit;
  getAttribute(variable, "unit", unit);
  if (!unit.empty() && unitEngine.dimensionOfUnit(unit) == nullptr)
    throw ErrorRunTime(reader, ("invalid XML input file " + fileName + ": unknown unit \"" +
                                unit + "\" of " + kind + " variable " + path)
                                   .c_str());
  return unit;
}

} // namespace StudyInputXml
