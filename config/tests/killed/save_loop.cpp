// config_save_loop: the options' save again and again, for the killed-save
// test. On the device of SELENODIA_DEVICE it saves the two records of
// records.h by turns with SaveSettings, the second first, and prints the
// number of saves done after each one. It stops after `count` saves (the
// argument), or when its output is closed.
#include <cstdio>
#include <cstdlib>

#include "config.h"
#include "records.h"

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  ConfigSettings records[2];
  killedsave::MakeRecord(0, &records[0]);
  killedsave::MakeRecord(1, &records[1]);
  for (long n = 1; n <= count; ++n) {
    SaveSettings(&records[n % 2]);
    if (std::printf("%ld\n", n) < 0 || std::fflush(stdout) != 0) return 1;
  }
  return 0;
}
