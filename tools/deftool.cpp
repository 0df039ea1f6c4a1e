/*
 * selenodia-deftool: turns a device library's .def file into its export
 * table and its linker version script.
 *
 *   selenodia-deftool LIBRARY.def exports.cpp exports.map
 *
 * The .def subset and the outputs are described in def_file.h. Errors are
 * reported as "file:line: message" with exit status 1.
 */
#include <fstream>
#include <iostream>
#include <string>

#include "def_file.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << "usage: selenodia-deftool LIBRARY.def exports.cpp exports.map\n"
                 "Writes the export table and the linker version script of a device library.\n";
    return 0;
  }
  if (argc != 4) {
    std::cerr << "usage: selenodia-deftool LIBRARY.def exports.cpp exports.map\n";
    return 2;
  }
  std::string defPath = argv[1];
  std::ifstream in(defPath);
  if (!in) {
    std::cerr << defPath << ": cannot open\n";
    return 1;
  }
  selenodia::def::DefFile def;
  int line = 0;
  std::string error;
  if (!selenodia::def::ParseDefFile(in, &def, &line, &error)) {
    std::cerr << defPath << ":" << line << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  out << selenodia::def::ExportTable(def, defPath);
  std::ofstream map(argv[3], std::ios::trunc);
  map << selenodia::def::VersionScript();
  if (!out || !map) {
    std::cerr << "selenodia-deftool: cannot write the outputs\n";
    return 1;
  }
  return 0;
}
