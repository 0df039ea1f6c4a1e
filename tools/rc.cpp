/*
 * selenodia-rc: the resource compiler for device libraries.
 *
 *   selenodia-rc [-I dir]... [-D NAME[=value]]... [--depfile file] -o out.cpp file.rc
 *
 * Reads the .rc subset the libraries use (UTF-8 source; see
 * rc_compiler.cpp) with the headers it includes, found beside it and in
 * the -I folders: a script that includes <windows.h> needs the platform's
 * headers folder among them. Writes a C++ source that holds every resource in
 * the platform's binary layout and defines the library's resource table
 * `selenodia_module_resources` (selenodia/module.h). A resource type or
 * statement outside the subset is an error: "file:line: message", exit 1.
 */
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "rc_compiler.h"

namespace fs = std::filesystem;

namespace {

std::string DepfileEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> includes;
  std::map<std::string, std::string> defines;
  std::string output, depfile, input;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const std::string& flag) -> std::string {
      if (a.size() > flag.size()) return a.substr(flag.size());
      if (i + 1 >= argc) {
        std::cerr << "selenodia-rc: " << flag << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a.rfind("-I", 0) == 0) includes.push_back(value("-I"));
    else if (a.rfind("-D", 0) == 0) {
      std::string d = value("-D");
      auto eq = d.find('=');
      defines[d.substr(0, eq)] = eq == std::string::npos ? "1" : d.substr(eq + 1);
    } else if (a == "-o") output = value("-o");
    else if (a == "--depfile") depfile = value("--depfile");
    else if (a == "--help" || a == "-h") {
      std::cout << "usage: selenodia-rc [-I dir]... [-D NAME[=value]]... [--depfile file] -o out.cpp file.rc\n";
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "selenodia-rc: unknown option " << a << "\n";
      return 2;
    } else input = a;
  }
  if (input.empty() || output.empty()) {
    std::cerr << "usage: selenodia-rc [-I dir]... [-D NAME[=value]]... [--depfile file] -o out.cpp file.rc\n";
    return 2;
  }
  selenodia::rc::RcOptions options;
  options.includes = includes;
  options.defines = defines;
  selenodia::rc::RcOutput result;
  std::string error;
  if (!selenodia::rc::Compile(input, options, &result, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::ofstream out(output, std::ios::trunc);
  out << result.source;
  if (!out) {
    std::cerr << output << ": cannot write\n";
    return 1;
  }
  if (!depfile.empty()) {
    std::ofstream dep(depfile, std::ios::trunc);
    dep << DepfileEscape(output) << ":";
    for (const std::string& d : result.dependencies) dep << " " << DepfileEscape(d);
    dep << "\n";
  }
  return 0;
}
