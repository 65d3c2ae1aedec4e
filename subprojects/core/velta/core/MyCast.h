#pragma once
// The checked downcast through which all code turns a node of the object
// tree into a model class:
//
//   Model *model = my_cast<Model *>(node, "Model::reportMessages");
//   const Stream *s = my_cast<const Stream *>(node, caller);
//
// T is a pointer to a class (or to a const class). When the node is not of
// that class, ErrorDynamicCast names the caller, the node's tag (its own, not
// its full tag), its type name and the requested type as a readable C++ type
// name (demangled from the run-time type information).

#include "velta/persistency/Node.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Velta::Core {

// The readable form of a type name from std::type_info::name().
std::string demangle(const char *mangledName);

// Throws ErrorDynamicCast for a node that is not of the requested type.
[[noreturn]] void throwDynamicCast(const Node &node, const char *caller,
                                   const std::type_info &target);

// Fatal assertion: a null node is a programming error.
void requireNode(const void *node);

} // namespace Velta::Core

namespace Velta::Core {

// Where the target lies in objects of one dynamic type: its offset from the
// node, the same for every object of that type.
struct CastOffset {
  const std::type_info *type = nullptr;
  std::ptrdiff_t node = 0;   // the node's offset in the whole object
  std::ptrdiff_t target = 0; // the target's offset from the node
};

} // namespace Velta::Core

// The model tree's casts run in the calculations' inner loops and each
// dynamic_cast walks the class hierarchy; a cast remembers per thread where
// the target lay in the last few dynamic types it met (a type object seen
// twice names the same type) and walks only for a new one.
template <class T, class N> T my_cast(N *node, const char *caller) {
  static_assert(std::is_pointer_v<T>, "my_cast converts to a pointer type");
  static_assert(std::is_base_of_v<Node, std::remove_cv_t<N>>, "my_cast converts a Node");
  Velta::Core::requireNode(node);
  constexpr std::size_t slots = 8;
  static thread_local std::array<Velta::Core::CastOffset, slots> known{};
  static thread_local std::size_t next = 0;
  const std::type_info *type = &typeid(*node);
  char *bytes = const_cast<char *>(reinterpret_cast<const volatile char *>(node));
  const std::ptrdiff_t inWhole =
      bytes - static_cast<const volatile char *>(dynamic_cast<const volatile void *>(node));
  for (const Velta::Core::CastOffset &k : known)
    if (k.type == type && k.node == inWhole)
      return reinterpret_cast<T>(bytes + k.target);
  if (T result = dynamic_cast<T>(node)) {
    known[next] = {type, inWhole, reinterpret_cast<const volatile char *>(result) - bytes};
    next = (next + 1) % slots;
    return result;
  }
  Velta::Core::throwDynamicCast(*node, caller, typeid(T));
}

template <class T, class N> T my_cast(N *node, const std::string &caller) {
  return my_cast<T>(node, caller.c_str());
}
