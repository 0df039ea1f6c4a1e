// A host shared object, no device library: its constructor creates the file
// that KERNEL_TEST_MARKER names, so a test sees whether any of it ran.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void Mark() {
  if (const char* path = std::getenv("KERNEL_TEST_MARKER"))
    if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
}
