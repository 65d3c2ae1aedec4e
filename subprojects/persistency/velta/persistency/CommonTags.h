#pragma once
// Pairs up the entries of two registries that share a tag. Both are maps
// ordered by the same comparison, so one walk through both in step finds
// every pair without a search per tag: visit(target, source) is called for
// each shared tag in tag order.

#include <map>

template <class Key, class T, class S, class Compare, class Visit>
void forEachSharedTag(const std::map<Key, T, Compare> &targets,
                      const std::map<Key, S, Compare> &sources, Visit &&visit) {
  const Compare less;
  auto target = targets.begin();
  auto source = sources.begin();
  while (target != targets.end() && source != sources.end()) {
    if (less(target->first, source->first))
      ++target;
    else if (less(source->first, target->first))
      ++source;
    else {
      visit(target->second, source->second);
      ++target;
      ++source;
    }
  }
}
