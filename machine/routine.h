// A far routine as the machine holds it in an interrupt vector or as a program
// keeps it in a hook: code and the data it works on, like the offset and the
// segment of a real-mode far address. Calling it takes no arguments.
#pragma once

namespace pc {

struct Routine {
  void (*code)(void* data) = nullptr;
  void* data = nullptr;

  explicit operator bool() const { return code != nullptr; }
  void operator()() const { code(data); }
  friend bool operator==(const Routine&, const Routine&) = default;
};

// A routine that calls `(object->*Method)()`.
template <auto Method, class T>
Routine member_routine(T* object) {
  return Routine{[](void* data) { (static_cast<T*>(data)->*Method)(); }, object};
}

}  // namespace pc
