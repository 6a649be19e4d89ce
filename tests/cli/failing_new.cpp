// Preloaded into the built tool by a test: every operator new of at least $TAVROLIN_FAIL_NEW_FROM
// bytes throws std::bad_alloc, as on a machine out of memory. Smaller requests, and every request
// when the variable is not set, are served from malloc as usual. A tool that has the C++ runtime
// linked in calls its own operator new, which nothing preloaded can stand in for; so malloc
// refuses the same requests too, and that operator new throws in turn.

#include <cstdlib>
#include <new>

namespace {

std::size_t FailFrom() {
  static const std::size_t from = [] {
    const char* text = std::getenv("TAVROLIN_FAIL_NEW_FROM");
    return text ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : std::size_t{0};
  }();
  return from;
}

void* Allocate(std::size_t size) {
  if (FailFrom() != 0 && size >= FailFrom()) throw std::bad_alloc();
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

}  // namespace

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  if (FailFrom() != 0 && size >= FailFrom()) return nullptr;
  return __libc_malloc(size);
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
