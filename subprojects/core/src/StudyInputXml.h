#pragma once
// Reading helpers shared by the sensitivity and homotopy input readers, over
// documents that Mini-XML loaded without a type callback (element content
// stored as text split into words).

#include <mxml.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace StudyInputXml {

// 0 with the first word of the first element called name inside node (at
// any depth, in document order); -1, after "error retrieving <name>" on
// standard error, when there is none, and after "error retrieving <name>
// content" when its first content is not a non-empty text.
int getElementText(mxml_node_t *node, const char *name, std::string &text);

// Like getElementText, but every word of the element's text, in order, one
// space between words that white space separated in the file.
int getElementWords(mxml_node_t *node, const char *name, std::string &text);

// The attribute's value, or the empty text when it is absent; whether it is
// present.
bool getAttribute(mxml_node_t *element, const char *name, std::string &value);

// The first word of an element's text, or false when its first content is
// not a non-empty text.
bool firstWord(mxml_node_t *element, std::string &text);

struct DocumentDeleter {
  void operator()(mxml_node_t *node) const { mxmlDelete(node); }
};
using Document = std::unique_ptr<mxml_node_t, DocumentDeleter>;

// The whole document of the file, or null when the file cannot be opened
// (opened = false) or parsed (Mini-XML reports why on standard error).
Document load(const std::string &fileName, bool &opened);

// The element called rootName at the top of the file's document, which is
// kept in document. A file that cannot be opened or parsed, or has no such
// element, is an ErrorRunTime from reader whose message ends in ": " and
// the file name; missingRoot is the message of the last case.
mxml_node_t *loadRoot(const std::string &fileName, const char *rootName, const char *reader,
                      const char *missingRoot, Document &document);

// The element called name among the direct children of node, or null.
mxml_node_t *child(mxml_node_t *node, const char *name);
// The "variable" elements of a list, in document order.
mxml_node_t *firstVariable(mxml_node_t *list);
mxml_node_t *nextVariable(mxml_node_t *previous, mxml_node_t *list);

} // namespace StudyInputXml

namespace StudyInputXml {
// The most points of a study variable, a sensitivity's or a homotopy's: a
// few seconds a point, a run of more would last for days.
constexpr int largestPoints = 999;

// The standard library's atoi and atof, but a number beyond the int range
// saturates instead of overflowing.
int toInt(const std::string &text);
double toDouble(const std::string &text);

// The finite number that text holds entirely (white space around it and a
// leading '+' allowed, classic locale), or nothing.
std::optional<double> wholeDouble(std::string_view text);
// Likewise for an integer; one beyond the int range saturates.
std::optional<int> wholeInt(std::string_view text);

// The reader's ErrorRunTime for text that is not the number (an integer
// when integer) read for what, e.g. "start of controlled variable T".
[[noreturn]] void refuseNumber(const char *reader, const std::string &fileName,
                               const std::string &text, const std::string &what, bool integer);

// The number in the attribute of a controlled variable at path, 0 when the
// attribute is absent; refuseNumber when present but not one number.
double numberAttribute(mxml_node_t *variable, const char *name, const std::string &path,
                       const char *reader, const std::string &fileName);
int integerAttribute(mxml_node_t *variable, const char *name, const std::string &path,
                     const char *reader, const std::string &fileName);

// Refuses, with the reader's ErrorRunTime naming the file and the variable
// at path, a start and end given in unit (empty: SI) that a run cannot walk
// in doubles: beyond their range in SI, or with a step between them that
// is.
void requireWalkableRange(double start, double end, const std::string &unit,
                          const std::string &path, const char *reader,
                          const std::string &fileName);

// The unit attribute of a (kind: "controlled" or "monitored") variable at
// path, empty when absent; a unit the units engine does not know is the
// reader's ErrorRunTime naming the file, the unit and the variable, so that
// its values are not taken in another unit.
std::string unitAttribute(mxml_node_t *variable, const char *kind, const std::string &path,
                          const char *reader, const std::string &fileName);
} // namespace StudyInputXml
