/*
 * Keeps an object's named variables in seven registries, one per variable type, and turns text
 * paths such as a.b.x[2] into references to the variables themselves. The registries hold plain
 * pointers, filled by addVariable and addVector, so a registered variable must stay at its address
 * for as long as its entry is used. Lookups split off a trailing bracket, walk the dotted part
 * through child objects and search the registry of the last one. Assignment, storage, snapshots
 * and JSON output work from the same registries, so a variable takes part in them only once it is
 * registered. Snapshots and visits also go down into the children.
 */
#include "velta/persistency/Object.h"

#include "velta/persistency/CommonTags.h"
#include "velta/persistency/Integer.h"
#include "velta/persistency/IntegerVector.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/Persistency.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/QuantityMatrix.h"
#include "velta/persistency/QuantityVector.h"
#include "velta/persistency/String.h"
#include "velta/persistency/StringVector.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Error.h"
#include "velta/utility/Json.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

// Handed to the assertion in printJson in place of __FILE__, so the reported path does not depend
// on where the sources are built.
constexpr const char *sourceFile = "subprojects/persistency/src/Object";

// ------------------------------------------------------------ tag paths

// "x[inner]" split into the text before the bracket and the text inside. A
// "[" belongs to the variable only after the first "." (or anywhere when the
// path has none); before it, it is part of a child tag.
struct BracketForm {
  // Keeps any child path in front of the variable: a[0].x[3] gives a[0].x here.
  std::string name;
  // Has no brackets and may be empty, as for x[].
  std::string inner;
};

// Returns nothing for a path without a bracket to split, so the caller treats it as a plain tag.
// In a[0].x[3] the first dot is at 4, the search starts at 5, and the result is a[0].x with 3.
// Without a dot, a[0] splits into a and 0. Only the first dot counts, so a.b[0].x is refused for
// the text after its bracket.
std::optional<BracketForm> splitBracket(const std::string &path, const char *function) {
  const std::size_t dot = path.find('.');
  const std::size_t from = dot == std::string::npos ? 0 : dot + 1;
  const std::size_t open = path.find('[', from);
  // Tested before the closing bracket is looked for, so a path with a lone "]" passes as a plain
  // tag.
  if (open == std::string::npos)
    return std::nullopt;
  const std::size_t close = path.find(']', from);
  if (close == std::string::npos)
    throw ErrorRunTime(function, "incorrect square bracket syntax: missing closing bracket");
  // Catches paths like x][0], where the first "]" comes before the first "[".
  if (close < open)
    throw ErrorRunTime(function, "incorrect square bracket syntax: wrong bracket order");
  // The first "]" must end the path. This refuses x[1][2] for integers and strings; Q rewrites
  // that form before it calls here.
  if (close + 1 != path.size())
    throw ErrorRunTime(
        function,
        ("incorrect square bracket syntax: text after closing bracket in " + path).c_str());
  // Both positions count from the start of path, not from the start of the search, so they can be
  // used in substr directly.
  return BracketForm{path.substr(0, open), path.substr(open + 1, close - open - 1)};
}

// An index: an optional sign and at least one digit, within the int range.
int parseIndex(const std::string &text, const std::string &path, const char *function) {
  // Skips a leading sign, so that the loop sees digits alone.
  std::size_t position = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    position = 1;
  // False for an empty text and for a lone sign; a valid text therefore has a first character to
  // test for the minus below.
  bool valid = position < text.size();
  long long value = 0;
  for (std::size_t k = position; valid && k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') {
      valid = false;
      break;
    }
    value = value * 10 + (text[k] - '0');
    // The limit is one above the int maximum because the sign is not applied yet: 2147483648 must
    // pass here for -2147483648 to be accepted. Stopping beyond it also keeps long text from
    // overflowing value, which grows by one digit per round.
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
      valid = false;
  }
  if (valid && text[0] == '-')
    value = -value;
  // Here a positive 2147483648, let through by the loop, is refused.
  if (!valid || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
    throw ErrorRunTime(function, ("incorrect square bracket syntax: index \"" + text +
                                  "\" is not an integer in " + path)
                                     .c_str());
  return static_cast<int>(value);
}

// Tells an index from a component name inside a bracket. It is a rough test: 1-2 passes and is
// then refused by parseIndex. Empty text passes as well, so Q tests for that first.
bool onlySignsAndDigits(const std::string &text) {
  return text.find_first_not_of("0123456789+-") == std::string::npos;
}

// Must build the same form as the element tags in fillVector, x and 2 giving x[2]; otherwise
// elements registered one by one would not be found by index.
std::string indexedKey(const std::string &rest, int i) {
  return rest + "[" + std::to_string(i) + "]";
}

// An int index widened with its sign, so that a negative one fails the
// vector's range test.
std::size_t widen(int i) { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i)); }

// Ids in log lines are written as unsigned 32-bit numbers.
std::uint32_t logId(int id) { return static_cast<std::uint32_t>(id); }

// ------------------------------------------------------------ output helpers

std::ostringstream classicStream() {
  // A new stream takes the global locale, which could bring in digit grouping or a decimal comma.
  // The classic locale keeps the printed numbers the same everywhere.
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  return stream;
}

template <class Printable> std::string printed(const Printable &printable) {
  std::ostringstream stream = classicStream();
  printable.print(stream);
  return stream.str();
}

// printJson inserts this text without quoting it, so it has to be a complete JSON value by itself.
std::string printedJson(const StringVector &vector) {
  std::ostringstream stream = classicStream();
  vector.printJson(stream);
  return stream.str();
}

// The checked downcast of a child for the walks over the tree.
Object &asObject(Node &node, const char *caller) {
  if (auto *object = dynamic_cast<Object *>(&node))
    return *object;
  throw ErrorDynamicCast(caller, node.type().c_str(), "Object *", node.tag().c_str());
}

} // namespace

// ---------------------------------------------------------------- lifetime

Object::Object(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Node(std::move(defaults), id, persistency, parent, root), type_("Object") {}

Object::~Object() = default;

// Returns the stored name, which the constructor sets to "Object" and assignment replaces only
// when it is empty.
std::string Object::type() const { return type_; }

// ---------------------------------------------------------------- registries

template <> IntegerRegistry &Object::registry<Integer>() { return I_; }
// These specialisations stand before the templates that call registry<V>(), since C++ requires a
// specialisation to be declared before the first use that would instantiate it. A new variable
// type needs one here.
template <> IntegerVectorRegistry &Object::registry<IntegerVector>() { return IV_; }
template <> QuantityRegistry &Object::registry<Quantity>() { return Q_; }
template <> QuantityVectorRegistry &Object::registry<QuantityVector>() { return QV_; }
template <> QuantityMatrixRegistry &Object::registry<QuantityMatrix>() { return QM_; }
template <> StringRegistry &Object::registry<String>() { return S_; }
template <> StringVectorRegistry &Object::registry<StringVector>() { return SV_; }

// Reuses the specialisations above. The map comes back const, but its pointers still lead to
// modifiable variables, which is why the const method find can return a plain V pointer.
template <class V> const std::map<std::string, V *> &Object::registry() const {
  return const_cast<Object *>(this)->registry<V>();
}

// Looks in this object alone and takes tag literally, with no dots or brackets parsed. A missing
// tag gives null, which lets callers try another registry before they report an error.
template <class V> V *Object::find(const std::string &tag) const {
  const auto &entries = registry<V>();
  auto found = entries.find(tag);
  return found == entries.end() ? nullptr : found->second;
}

// Stores the address, not a copy, so variable must outlive its entry. A second variable with the
// same tag replaces the first in the registry. Raising the counter makes integersAndStringsRead
// report false until the values are read again.
void Object::addVariable(Integer &variable) {
  ++integersAndStringsChanges_;
  I_[variable.tag()] = &variable;
  variable.setParent(this);
}
void Object::addVariable(IntegerVector &variable) {
  ++integersAndStringsChanges_;
  IV_[variable.tag()] = &variable;
  variable.setParent(this);
}
// Leaves the change counter alone, because retrieveIntegersAndStrings does not read quantities.
void Object::addVariable(Quantity &variable) {
  Q_[variable.tag()] = &variable;
  variable.setParent(this);
}
void Object::addVariable(QuantityVector &variable) {
  QV_[variable.tag()] = &variable;
  variable.setParent(this);
}
void Object::addVariable(QuantityMatrix &variable) {
  QM_[variable.tag()] = &variable;
  variable.setParent(this);
}
void Object::addVariable(String &variable) {
  ++integersAndStringsChanges_;
  S_[variable.tag()] = &variable;
  variable.setParent(this);
}
void Object::addVariable(StringVector &variable) {
  ++integersAndStringsChanges_;
  SV_[variable.tag()] = &variable;
  variable.setParent(this);
}

// Registers the elements of vector one by one as scalars: tag x with n = 2 gives x[0] and x[1]. If
// the size already equals n, the elements keep their current values and value is not used. With n
// = 0 the old entries go and none are added. The registry points into vector, so resizing it
// elsewhere would leave those pointers dangling.
template <class V, class T>
void Object::fillVector(std::vector<V> &vector, const std::string &tag,
                        const std::string &description, unsigned n, const T &value) {
  auto &entries = registry<V>();
  ++integersAndStringsChanges_;
  if (vector.size() != n) {
    // Rebuilt rather than grown: growing would move elements that the
    // registry already points to.
    for (V &old : vector) {
      // Erases an entry only if it still points to this element; another variable registered later
      // under the same tag keeps its place.
      auto found = entries.find(old.tag());
      if (found != entries.end() && found->second == &old)
        entries.erase(found);
    }
    // Comes after the loop above, which needs the tags and addresses of the old elements.
    vector.clear();
    // With the room reserved, emplace_back moves no element while the vector fills.
    vector.reserve(n);
    for (unsigned i = 0; i < n; ++i)
      vector.emplace_back(tag + "[" + std::to_string(i) + "]",
                          description + " of item " + std::to_string(i), value, this);
  }
  // Runs for an unchanged size too, so entries that were replaced or missing point to these
  // elements again.
  for (V &element : vector)
    entries[element.tag()] = &element;
}

void Object::addVector(std::vector<Integer> &vector, const std::string &tag,
                       const std::string &description, unsigned n, int value) {
  fillVector(vector, tag, description, n, value);
}

void Object::addVector(std::vector<Quantity> &vector, const std::string &tag,
                       const std::string &description, unsigned n, const Value &value) {
  fillVector(vector, tag, description, n, value);
}

void Object::addVector(std::vector<String> &vector, const std::string &tag,
                       const std::string &description, unsigned n, const std::string &value) {
  fillVector(vector, tag, description, n, value);
}

// ---------------------------------------------------------------- lookups

template <class V> V &Object::element(const std::string &path) {
  // The lookup is written once, in the const overload. Casting const away is valid because this
  // overload is called on a non-const object.
  return const_cast<V &>(static_cast<const Object &>(*this).element<V>(path));
}

// Peels off one child per call: a.b.x becomes at("a") and then b.x. Brackets are not interpreted,
// so x[2] is found only if a variable is registered under exactly that tag.
template <class V> const V &Object::element(const std::string &path) const {
  const std::size_t dot = path.find('.');
  if (!path.empty() && dot != std::string::npos)
    return at(path.substr(0, dot)).element<V>(path.substr(dot + 1));
  if (V *variable = find<V>(path))
    return *variable;
  throw ErrorRunTime("Object::element", ("non-existant tag " + path).c_str());
}

// The template bodies are in this source file, so other sources can link only to the
// instantiations listed here. A new variable type needs both a const and a non-const line.
template Integer &Object::element<Integer>(const std::string &);
template IntegerVector &Object::element<IntegerVector>(const std::string &);
template Quantity &Object::element<Quantity>(const std::string &);
template QuantityVector &Object::element<QuantityVector>(const std::string &);
template QuantityMatrix &Object::element<QuantityMatrix>(const std::string &);
template String &Object::element<String>(const std::string &);
template StringVector &Object::element<StringVector>(const std::string &);
template const Integer &Object::element<Integer>(const std::string &) const;
template const IntegerVector &Object::element<IntegerVector>(const std::string &) const;
template const Quantity &Object::element<Quantity>(const std::string &) const;
template const QuantityVector &Object::element<QuantityVector>(const std::string &) const;
template const QuantityMatrix &Object::element<QuantityMatrix>(const std::string &) const;
template const String &Object::element<String>(const std::string &) const;
template const StringVector &Object::element<StringVector>(const std::string &) const;

Object &Object::at(const std::string &path) {
  return const_cast<Object &>(static_cast<const Object &>(*this).at(path));
}

// Casts a pointer rather than a reference, so a child of another kind gives null and is reported
// as ErrorRunTime instead of std::bad_cast.
const Object &Object::at(const std::string &path) const {
  const auto *object = dynamic_cast<const Object *>(&child(path));
  if (!object)
    throw ErrorRunTime("Object::at", "Node is not an Object");
  return *object;
}

// An indexed child is an ordinary child whose tag includes the bracket: cell and 2 ask for
// cell[2].
Object &Object::at(const std::string &tag, int i) { return at(indexedKey(tag, i)); }

Object &Object::owner(const std::string &tag, std::string &rest) {
  Object *holder = this;
  rest = tag;
  for (std::size_t dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
    holder = &holder->at(rest.substr(0, dot));
    rest = rest.substr(dot + 1);
  }
  return *holder;
}

// Returns a reference to the stored value, so callers can assign through it. With a bracket the
// work passes to the indexed overload; x[] is refused there because an empty index has no digit.
int &Object::I(const std::string &path) {
  if (auto bracket = splitBracket(path, "Object::I"))
    return I(bracket->name, parseIndex(bracket->inner, path, "Object::I"));
  return element<Integer>(path).value();
}

int &Object::I(const std::string &tag, int i) {
  std::string rest;
  Object &holder = owner(tag, rest);
  // A scalar registered as x[3], as addVector does, wins over item 3 of an integer vector named x.
  if (Integer *scalar = holder.find<Integer>(indexedKey(rest, i)))
    return scalar->value();
  return holder.element<IntegerVector>(rest).at(widen(i));
}

// Follows the same steps as I, with String and StringVector.
std::string &Object::S(const std::string &path) {
  if (auto bracket = splitBracket(path, "Object::S"))
    return S(bracket->name, parseIndex(bracket->inner, path, "Object::S"));
  return element<String>(path).value();
}

std::string &Object::S(const std::string &tag, int i) {
  std::string rest;
  Object &holder = owner(tag, rest);
  // Scalar tag first, then the vector, as in I.
  if (String *scalar = holder.find<String>(indexedKey(rest, i)))
    return scalar->value();
  return holder.element<StringVector>(rest).at(widen(i));
}

Value &Object::Q(const std::string &path) {
  // x[1][2] reads as x[1,2].
  std::string rewritten = path;
  const std::size_t dot = rewritten.find('.');
  // Starts after the first dot, as splitBracket does, so brackets in a leading child tag stay as
  // they are.
  const std::size_t pair = rewritten.find("][", dot == std::string::npos ? 0 : dot + 1);
  if (pair != std::string::npos) {
    // Drop the "]" and turn the "[" into ",": the same as replacing "]["
    // by ",", without GCC 12's false -Wrestrict report on that replace.
    rewritten.erase(pair, 1);
    // For x[1][2] the pair is at 3. Erasing the "]" leaves x[1[2], and overwriting position 3
    // gives x[1,2].
    rewritten[pair] = ',';
  }

  auto bracket = splitBracket(rewritten, "Object::Q");
  if (!bracket)
    return element<Quantity>(rewritten);
  const std::string &name = bracket->name;
  const std::string &inner = bracket->inner;
  // Must precede the digit test, which accepts empty text and would send x[] to parseIndex as a
  // faulty index.
  if (inner.empty())
    return componentQ(name, std::string());
  const std::size_t comma = inner.find(',');
  // Splits at the first comma. x[1,2] asks for a matrix element, while x[1,abc] and x[1,] ask for
  // a component of item 1.
  if (comma != std::string::npos) {
    const int first = parseIndex(inner.substr(0, comma), path, "Object::Q");
    const std::string second = inner.substr(comma + 1);
    if (second.empty() || !onlySignsAndDigits(second))
      return componentQ(name, first, second);
    // Passes the original path along, so an error quotes what the caller wrote and not the
    // rewritten form.
    return Q(name, first, parseIndex(second, path, "Object::Q"));
  }
  // x[2] is an item and x[abc] a component.
  if (onlySignsAndDigits(inner))
    return Q(name, parseIndex(inner, path, "Object::Q"));
  return componentQ(name, inner);
}

// Tries a scalar with the bracketed tag before the vector, and returns a reference into whichever
// holds the value.
Value &Object::Q(const std::string &tag, int i) {
  std::string rest;
  Object &holder = owner(tag, rest);
  if (Quantity *scalar = holder.find<Quantity>(indexedKey(rest, i)))
    return *scalar;
  return holder.element<QuantityVector>(rest).at(widen(i));
}

Value &Object::Q(const std::string &tag, int i, int j) {
  std::string rest;
  Object &holder = owner(tag, rest);
  // The scalar key keeps two bracket pairs, x[1][2], unlike the comma form used inside Q(path).
  const std::string key = rest + "[" + std::to_string(i) + "][" + std::to_string(j) + "]";
  if (Quantity *scalar = holder.find<Quantity>(key))
    return *scalar;
  return holder.element<QuantityMatrix>(rest)(widen(i), widen(j));
}

Value &Object::Q(const std::string &tag, int i, std::string component) {
  return componentQ(tag, i, std::move(component));
}

Value &Object::Q(const std::string &tag, std::string component) {
  return componentQ(tag, std::move(component));
}

// Ignores its arguments and returns one static zero shared by all calls. As callers may write
// through the reference, it is rebuilt on entry so that an earlier write does not show up as a
// result. References kept from earlier calls see that reset too.
Value &Object::componentQ(const std::string &, int, std::string) {
  static Value zero(0.0);
  std::destroy_at(&zero);
  std::construct_at(&zero, 0.0);
  return zero;
}

// Has its own static zero, separate from that of the indexed overload, and resets it in the same
// way.
Value &Object::componentQ(const std::string &, std::string) {
  static Value zero(0.0);
  std::destroy_at(&zero);
  std::construct_at(&zero, 0.0);
  return zero;
}

// ---------------------------------------------------------------- assignment

Object &Object::operator=(const Node &other) {
  // Self-assignment has nothing to copy and returns before any variable is touched.
  if (this == &other)
    return *this;
  Node::operator=(other);
  // An object that already has a type name keeps it, whatever the type of other.
  if (type_.empty())
    type_ = other.type();
  // For a source that is not an Object, the assignment ends with the Node part.
  const auto *source = dynamic_cast<const Object *>(&other);
  if (!source)
    return *this;
  // From here on quantities, their vectors and their matrices are copied; the integer and string
  // registries are not touched.
  forEachSharedTag(Q_, source->Q_, [this](Quantity *target, const Quantity *quantity) {
    *target = *quantity;
    // Set again after the copy, so that the parent is this object whatever the assignment carried
    // over.
    target->setParent(this);
  });
  forEachSharedTag(QV_, source->QV_, [this](QuantityVector *target, const QuantityVector *vector) {
    target->assignName(*vector);
    // The copy is made before the target changes, so a failed allocation leaves the old elements
    // in place. After the swap the target has the length of the source, and references to its
    // former elements are no longer valid.
    std::vector<Value> elements(vector->value());
    target->value().swap(elements);
    target->input() = vector->input();
    target->output() = vector->output();
    target->setParent(this);
  });
  forEachSharedTag(QM_, source->QM_, [this](QuantityMatrix *target, const QuantityMatrix *matrix) {
    target->assignName(*matrix);
    std::vector<Value> elements(matrix->value());
    target->value().swap(elements);
    // The row count follows the swapped elements, since the two together give the matrix its
    // shape.
    target->setRows(matrix->rows());
    target->input() = matrix->input();
    target->output() = matrix->output();
    target->setParent(this);
  });
  return *this;
}

// Copies like the const overload and leaves other as it was. The variables belong to their owners
// and are only pointed to here, so there is nothing to take over.
Object &Object::operator=(Node &&other) { return operator=(static_cast<const Node &>(other)); }

// Hands visit modifiable references, so it can change values in place. Within one object the
// scalars come first, then vectors, then matrices, the last by a flat index over all elements.
// Vectors added through addVector are covered by the scalar loop, as their elements are registered
// there.
void Object::forEachQuantityValue(const std::function<void(Value &)> &visit) {
  forEachObject([&visit](Object &object) {
    for (const auto &[tag, quantity] : object.Q_)
      visit(*quantity);
    for (const auto &[tag, vector] : object.QV_)
      for (std::size_t i = 0; i < vector->size(); ++i)
        visit((*vector)[i]);
    for (const auto &[tag, matrix] : object.QM_)
      for (std::size_t i = 0; i < matrix->size(); ++i)
        visit((*matrix)[i]);
  });
}

// Visits an object before what lies under it: first itself, then its detached objects with their
// own subtrees, then its children. A child that is not an Object is skipped together with whatever
// is below it, where push, pop and clear throw instead.
void Object::forEachObject(const std::function<void(Object &)> &visit) {
  visit(*this);
  forEachDetachedObject([&visit](Object &detached) { detached.forEachObject(visit); });
  for (const auto &[tag, child] : children())
    if (auto *inner = dynamic_cast<Object *>(child.get()))
      inner->forEachObject(visit);
}

// A memberwise copy would point these registries at the variables of other; this overload sends
// Object sources through the copy by tag.
Object &Object::operator=(const Object &other) {
  return operator=(static_cast<const Node &>(other));
}

// ---------------------------------------------------------------- storage

void Object::insertStuff(Persistency &persistency, int offset) {
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 2, "Object::insertStuff",
            "Inserting persistent variables for " << fullTag() << " with offset = " << offset);
  // Passes offset on with each registry, whereas updateStuff subtracts it from the id itself. A
  // new registry has to be added here, in updateStuff and in one of the retrieve methods, or its
  // values will not be stored and read back.
  persistency.insert(I_, offset);
  persistency.insert(IV_, offset);
  persistency.insert(Q_, offset);
  persistency.insert(QV_, offset);
  persistency.insert(QM_, offset);
  persistency.insert(S_, offset);
  persistency.insert(SV_, offset);
  VELTA_LOG(verbosity(), 2, "Object::insertStuff",
            "Done with inserting persistent variables for " << fullTag());
  VELTA_TRACE_END("Object::insertStuff")
}

void Object::updateStuff(Persistency &persistency, int offset) {
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 2, "Object::updateStuff",
            "Updating persistent variables for " << fullTag() << " with offset = " << offset);
  // An object with id 17 and offset 10 updates the record with id 7. This local name hides the
  // method storedId(), which the retrieve methods use.
  const int storedId = id() - offset;
  persistency.update(storedId);
  persistency.update(storedId, I_);
  persistency.updateVector(storedId, IV_);
  persistency.update(storedId, Q_);
  persistency.updateVector(storedId, QV_);
  persistency.updateVector(storedId, QM_);
  persistency.update(storedId, S_);
  persistency.updateVector(storedId, SV_);
  VELTA_LOG(verbosity(), 2, "Object::updateStuff",
            "Done with updating persistent variables for " << fullTag());
  VELTA_TRACE_END("Object::updateStuff")
}

// Reads only the quantity registries; integers and strings have their own method and their own
// record of being read.
void Object::retrieveQuantities(Persistency &persistency) {
  const int stored = storedId();
  persistency.read(stored, Q_);
  persistency.read(stored, QV_);
  persistency.read(stored, QM_);
}

// A null persistency reads nothing and leaves the record of the last reading unchanged.
void Object::retrieveIntegersAndStrings(Persistency *persistency) {
  if (!persistency)
    return;
  const int stored = storedId();
  persistency->read(stored, I_);
  persistency->read(stored, IV_);
  persistency->read(stored, S_);
  persistency->read(stored, SV_);
  // Notes the counter as it stands after the reading. If it was 5, both are 5 and the values count
  // as read; registering another integer makes it 6, and integersAndStringsRead returns false.
  integersAndStringsReadAt_ = integersAndStringsChanges_;
}

bool Object::integersAndStringsRead() const {
  return integersAndStringsReadAt_ == integersAndStringsChanges_;
}

// Takes the value from persistency if there is one, otherwise from defaults; id matters only for
// the stored value. Both bounds are exclusive: lower 0 and upper 10 accept 1 to 9.
int Object::retrieveInteger(const Defaults &defaults, int id, Persistency *persistency,
                            std::string name, int lower, int upper, int defaultValue) {
  VELTA_LOG(verbosity(), 1, "Object::retrieveInteger",
            "Parsing integer " << name << " with id " << logId(id) << " between " << lower
                               << " and " << upper << " default = " << defaultValue);
  int value;
  if (persistency) {
    value = persistency->readInteger(id, name);
    VELTA_LOG(verbosity(), 2, "Object::retrieveInteger", "value read from persistency = " << value);
  } else {
    value = defaults.getInteger(name);
    VELTA_LOG(verbosity(), 2, "Object::retrieveInteger", "value read from defaults = " << value);
  }
  // A negative value counts as not given, so an option cannot be set to one. Zero is kept. With a
  // default of 2, a read value of -3 becomes 2.
  if (value < 0)
    value = defaultValue;
  // Follows the replacement above, so the default value has to lie within the bounds as well.
  if (!(lower < value))
    throw ErrorRunTime("Object::retrieveInteger",
                       ("Integer parameter " + name + " = " + std::to_string(value) +
                        " must be stricly greater than " + std::to_string(lower))
                           .c_str());
  if (!(value < upper))
    throw ErrorRunTime("Object::retrieveInteger",
                       ("Integer parameter " + name + " = " + std::to_string(value) +
                        " must be stricly smaller than " + std::to_string(upper))
                           .c_str());
  VELTA_LOG(verbosity(), 2, "Object::retrieveInteger", "Done, value = " << value);
  return value;
}

std::string Object::retrieveString(const Defaults &defaults, int id, Persistency *persistency,
                                   std::string name, std::string defaultValue) {
  VELTA_LOG(verbosity(), 1, "Object::retrieveString",
            "Parsing string " << name << " with id " << logId(id) << " default = " << defaultValue);
  std::string value;
  if (persistency) {
    value = persistency->readString(id, name);
    VELTA_LOG(verbosity(), 2, "Object::retrieveString", "value read from persistency = " << value);
  } else {
    value = defaults.getString(name);
    VELTA_LOG(verbosity(), 2, "Object::retrieveString", "value read from defaults = " << value);
  }
  // An empty string counts as not given, whether it came from the store or from defaults, so an
  // option cannot be set to empty when the default is not.
  if (value.empty())
    value = std::move(defaultValue);
  VELTA_LOG(verbosity(), 2, "Object::retrieveString", "Done, value = " << value);
  return value;
}

// Collects the current values of the options that the type's descriptor lists, and throws if the
// type is not registered. Options preset by an alias are absent from the alias's descriptor, so
// they do not appear for an object whose type() is that alias.
Defaults Object::defaults() const {
  Defaults result(tag(), description());
  // The descriptor belongs to the factory's shared tables, not to the temporary NodeFactory, so
  // the reference stays valid after this statement.
  const TypeDescriptor &descriptor = NodeFactory().typeDescriptor(type());
  auto *self = const_cast<Object *>(this);
  for (const IntegerOption &option : descriptor.integerOptions)
    result.setInteger(option.name, self->I(option.name));
  for (const StringOption &option : descriptor.stringOptions)
    result.setString(option.name, self->S(option.name));
  return result;
}

// ---------------------------------------------------------------- snapshots

void Object::push() {
  VELTA_LOG(verbosity(), 1, "Object::push", "Entered for " << tag() << " with id " << logId(id()));
  // Adds a new layer on top of earlier ones, so pushes can be nested. Children push onto stacks of
  // their own, which leaves this reference valid.
  auto &snapshot = snapshots_.emplace();
  // Saves scalar quantities only; values in quantity vectors and matrices, integers and strings
  // are not part of a snapshot.
  for (const auto &[tag, quantity] : Q_) {
    VELTA_LOG(verbosity(), 2, "Object::push",
              "Saving " << quantity->fullTag() << " = " << quantity->value());
    snapshot[tag] = quantity->value();
  }
  for (const auto &entry : children())
    asObject(*entry.second, "Object::push").push();
  VELTA_LOG(verbosity(), 2, "Object::push", "Done");
}

void Object::pop() {
  VELTA_LOG(verbosity(), 1, "Object::pop", "Entered for " << tag() << " with id " << logId(id()));
  // Without a snapshot nothing happens, and the children are not visited either.
  if (!snapshots_.empty()) {
    auto &snapshot = snapshots_.top();
    for (const auto &[tag, quantity] : Q_) {
      const double saved = snapshot[tag];
      VELTA_LOG(verbosity(), 2, "Object::pop",
                "Retrieving " << quantity->fullTag() << " = " << saved);
      // Writes the saved number back: a quantity pushed at 3 and then set to 5 returns to 3. After
      // two pushes it takes two pops to reach the first state.
      quantity->activeValue() = saved;
    }
    for (const auto &entry : children())
      asObject(*entry.second, "Object::pop").pop();
    // Dropped last, because the loop above reads through a reference into this layer.
    snapshots_.pop();
  }
  VELTA_LOG(verbosity(), 2, "Object::pop", "Done");
}

// Discards all snapshot layers without restoring any value. Unlike pop, it goes on to the children
// even when this object has no snapshots.
void Object::clear() {
  VELTA_LOG(verbosity(), 1, "Object::clear", "Entered for " << tag() << " with id " << logId(id()));
  snapshots_ = {};
  for (const auto &entry : children())
    asObject(*entry.second, "Object::clear").clear();
  VELTA_LOG(verbosity(), 2, "Object::clear", "Done");
}

// ---------------------------------------------------------------- output

std::ostream &Object::printJson(std::ostream &stream, int level) const {
  using Velta::Utility::jsonQuote;
  VELTA_ASSERT_AS(level >= 0, "level >= 0", sourceFile, __LINE__);
  // Two spaces per level, so level 2 indents by four. A negative level would turn into a huge
  // length here, hence the assertion before it.
  const std::string indent(2 * static_cast<std::size_t>(level), ' ');
  printJsonHead(stream, indent);

  // One registry section; QM closes on the line of its last entry.
  auto section = [&](const char *name, const auto &entries, auto valueText, bool closeInline) {
    // An empty registry leaves out the whole section, including its leading comma.
    if (entries.empty())
      return;
    // The comma comes first because the section follows text already written by printJsonHead or
    // by an earlier section.
    stream << "," << std::endl << indent << "  \"" << name << "\": {" << std::endl;
    bool first = true;
    for (const auto &[tag, variable] : entries) {
      // Written before each entry but the first, since JSON allows no comma after the last one.
      if (!first)
        stream << "," << std::endl;
      first = false;
      stream << indent << "    " << jsonQuote(tag) << ": " << valueText(*variable);
    }
    if (closeInline)
      stream << "}";
    else
      stream << std::endl << indent << "  }";
  };
  // Integers are written as quoted strings, 5 as "5", and so are quantities and quantity vectors
  // below.
  section(
      "I", I_, [](const Integer &v) { return jsonQuote(std::to_string(v.value())); }, false);
  section(
      "IV", IV_, [](const IntegerVector &v) { return printed(v); }, false);
  section(
      "Q", Q_, [](const Quantity &v) { return jsonQuote(printed(v)); }, false);
  section(
      "QV", QV_, [](const QuantityVector &v) { return jsonQuote(printed(v)); }, false);
  // Inserted unquoted, like IV and SV, so the text printed by the matrix has to be valid JSON.
  section(
      "QM", QM_, [](const QuantityMatrix &v) { return printed(v); }, true);
  section(
      "S", S_, [](const String &v) { return jsonQuote(v.value()); }, false);
  section(
      "SV", SV_, [](const StringVector &v) { return printedJson(v); }, false);

  printJsonChildren(stream, level, "  }");
  // Ends without a line break, so the caller can put a comma or a closing brace straight after it.
  return stream << std::endl << indent << "}";
}
