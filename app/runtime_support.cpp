// The runtime's allocation and failure hooks for the program itself, which is
// built without exceptions: a failed allocation, or a length the standard
// containers cannot hold, ends the process at once (what an exception nobody
// catches did before), so the program links none of the runtime's exception
// machinery: no throw support, no unwinder, none of the exception classes and
// the string code they carry.
#include <cstdlib>
#include <new>

void* operator new(std::size_t bytes) {
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) std::abort();
  return block;
}

void* operator new[](std::size_t bytes) { return operator new(bytes); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

// What the standard containers call where they would throw.
namespace std {
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
}  // namespace std
