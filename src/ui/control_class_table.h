// The table a windowed backend keeps of its control classes: which entry (how to make, sync and drive
// a native control) stands for which framework control class. Lookups take the control's exact class
// first, then the latest registered base class. Owns its entries; entries handed out stay put.
#pragma once

#include <deque>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "ui/component.h"

namespace ui {

template <class Entry>
class ControlClassTable {
 public:
  // Whether a control is of the registered class or derived from it. A plain function, not a
  // std::function: one of those per class costs the size-limited Windows release build kilobytes.
  using Accepts = bool (*)(const TControl&);

  // Registers `entry` for controls of class `type` (the exact class) and, through `accepts`, for
  // classes derived from it. Registering a class again replaces its entry in place.
  void Register(std::type_index type, Accepts accepts, Entry entry) {
    for (Registered& r : entries_)
      if (r.type == type) {
        r.accepts = std::move(accepts);
        r.entry = std::move(entry);
        return;
      }
    entries_.push_back(Registered{type, std::move(accepts), std::move(entry)});
  }

  template <class T>
  void Register(Entry entry) {
    Register(
        typeid(T),
        []([[maybe_unused]] const TControl& c) {
          if constexpr (std::is_base_of_v<T, TControl>)
            return true;  // every control is one
          else
            return dynamic_cast<const T*>(&c) != nullptr;
        },
        std::move(entry));
  }

  // The entry for `control`, or null for a control of a class nobody registered.
  const Entry* Find(const TControl& control) const {
    for (const Registered& r : entries_)
      if (r.type == typeid(control)) return &r.entry;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (it->accepts && it->accepts(control)) return &it->entry;
    return nullptr;
  }

 private:
  struct Registered {
    std::type_index type;
    Accepts accepts;
    Entry entry;
  };
  std::deque<Registered> entries_;  // a deque: entries handed out stay where they are as more come
};

}  // namespace ui
