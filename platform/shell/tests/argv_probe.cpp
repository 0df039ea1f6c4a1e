// A host program for the program-start tests: it writes what it was given
// to "probe.out" in the folder of the device it was started for
// (SELENODIA_DEVICE): first the number of descriptors it inherited beyond
// the standard three, then each argument after its own path, every entry
// ended by a NUL byte; and to "probe.program" the device program it was
// started as (SELENODIA_PROGRAM).
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  int inherited = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      int fd = atoi(entry->d_name);
      if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(dir)) ++inherited;
    }
    closedir(dir);
  }
  const char* device = getenv("SELENODIA_DEVICE");
  if (!device) return 2;
  std::string path = std::string(device) + "/probe.out";
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return 3;
  fprintf(out, "%d", inherited);
  fputc('\0', out);
  for (int i = 1; i < argc; ++i) {
    fwrite(argv[i], 1, strlen(argv[i]), out);
    fputc('\0', out);
  }
  if (fclose(out) != 0) return 4;
  const char* program = getenv("SELENODIA_PROGRAM");
  FILE* as = fopen((std::string(device) + "/probe.program").c_str(), "wb");
  if (!as) return 3;
  if (program) fputs(program, as);
  return fclose(as) == 0 ? 0 : 4;
}
