/*
 * selenodia-deftool: turns a device library's .def file into its export
 * table and its linker version script.
 *
 *   selenodia-deftool LIBRARY.def exports.cpp exports.map
 *
 * The .def subset: "LIBRARY [name]" (other module statements such as
 * DESCRIPTION or VERSION are ignored), then "EXPORTS" and one export a
 * line: `name[=internal] [@ordinal [NONAME]] [PRIVATE] [DATA]`; ';' starts
 * a comment. exports.cpp defines `selenodia_module_info` (see
 * selenodia/module.h) with the table, the library's DllMain when it has
 * one (found through weak references, so the .def need not list it) and
 * its resources when an .rc file was compiled in; exports.map makes that
 * record the library's only exported symbol. Errors are reported as
 * "file:line: message" with exit status 1.
 */
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Export {
  std::string name;      // as looked up by GetProcAddressW; empty for NONAME
  std::string internal;  // the symbol in the library
  unsigned ordinal = 0;
  bool data = false;
};

bool IsIdentifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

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
  std::string library;
  std::vector<Export> exports;
  std::set<std::string> names;
  std::set<unsigned> ordinals;
  bool inExports = false;
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& message) {
    std::cerr << defPath << ":" << lineNo << ": " << message << "\n";
    return 1;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto semi = line.find(';'); semi != std::string::npos) line.erase(semi);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    std::string keyword = Upper(w[0]);
    if (keyword == "LIBRARY" || keyword == "NAME") {
      if (w.size() > 1) library = w[1];
      inExports = false;
      continue;
    }
    if (keyword == "EXPORTS") {
      inExports = true;
      if (w.size() == 1) continue;
      w.erase(w.begin());
    } else if (keyword == "DESCRIPTION" || keyword == "VERSION" || keyword == "HEAPSIZE" ||
               keyword == "STACKSIZE" || keyword == "SECTIONS") {
      inExports = false;
      continue;
    } else if (!inExports) {
      return fail("unknown statement '" + w[0] + "'");
    }
    // Allow "name @ 240" as well as "name @240".
    std::vector<std::string> t;
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] == "@" && i + 1 < w.size()) {
        t.push_back("@" + w[++i]);
      } else {
        t.push_back(w[i]);
      }
    }
    Export e;
    std::string entry = t[0];
    if (auto eq = entry.find('='); eq != std::string::npos) {
      e.name = entry.substr(0, eq);
      e.internal = entry.substr(eq + 1);
    } else {
      e.name = e.internal = entry;
    }
    if (!IsIdentifier(e.name) || !IsIdentifier(e.internal)) return fail("bad export name '" + entry + "'");
    bool noname = false;
    for (size_t i = 1; i < t.size(); ++i) {
      std::string u = Upper(t[i]);
      if (t[i][0] == '@') {
        std::string digits = t[i].substr(1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
          return fail("bad ordinal '" + t[i] + "'");
        e.ordinal = static_cast<unsigned>(std::stoul(digits));
        if (e.ordinal == 0 || e.ordinal > 65535) return fail("ordinal out of range '" + t[i] + "'");
      } else if (u == "NONAME") {
        noname = true;
      } else if (u == "PRIVATE") {
      } else if (u == "DATA") {
        e.data = true;
      } else {
        return fail("unknown export attribute '" + t[i] + "'");
      }
    }
    if (noname && !e.ordinal) return fail("NONAME needs an ordinal");
    if (!names.insert(e.name).second) return fail("duplicate export '" + e.name + "'");
    if (e.ordinal && !ordinals.insert(e.ordinal).second) return fail("duplicate ordinal @" + std::to_string(e.ordinal));
    if (noname) e.name.clear();
    exports.push_back(e);
  }

  std::ostringstream cpp;
  cpp << "// Generated by selenodia-deftool from " << defPath << "; do not edit.\n"
      << "#include <selenodia/module.h>\n\n";
  // References by symbol name (asm labels), so that the table needs no
  // declaration of the functions' types; hidden, so that each must be
  // defined in this library.
  for (size_t i = 0; i < exports.size(); ++i)
    cpp << "extern \"C\" char selenodia_export_" << i << " __asm__(\"" << exports[i].internal
        << "\") __attribute__((visibility(\"hidden\")));\n";
  // DllMain as C (extern "C") or as C++ with HANDLE or HINSTANCE.
  const char* entryNames[] = {"DllMain", "_Z7DllMainPvjS_", "_Z7DllMainP11HINSTANCE__jPv"};
  for (int i = 0; i < 3; ++i)
    cpp << "extern \"C\" int selenodia_dllmain_" << i << "(void*, uint32_t, void*) __asm__(\"" << entryNames[i]
        << "\") __attribute__((weak, visibility(\"hidden\")));\n";
  cpp << "extern \"C\" const SelenodiaResourceTable selenodia_module_resources "
         "__attribute__((weak, visibility(\"hidden\")));\n\n"
      << "namespace {\n"
      << "const SelenodiaExport kExports[] = {\n";
  for (size_t i = 0; i < exports.size(); ++i) {
    const Export& e = exports[i];
    cpp << "    {" << (e.name.empty() ? std::string("nullptr") : "\"" + e.name + "\"") << ", " << e.ordinal
        << ", &selenodia_export_" << i << "},\n";
  }
  if (exports.empty()) cpp << "    {nullptr, 0, nullptr},\n";
  cpp << "};\n\n"
      << "SelenodiaDllMain EntryPoint() {\n"
      << "  if (selenodia_dllmain_0) return selenodia_dllmain_0;\n"
      << "  if (selenodia_dllmain_1) return selenodia_dllmain_1;\n"
      << "  return selenodia_dllmain_2;\n"
      << "}\n"
      << "}  // namespace\n\n"
      << "extern \"C\" __attribute__((visibility(\"default\"))) const SelenodiaModuleInfo selenodia_module_info = {\n"
      << "    SELENODIA_MODULE_ABI,\n"
      << "    \"" << library << "\",\n"
      << "    " << exports.size() << ",\n"
      << "    kExports,\n"
      << "    EntryPoint(),\n"
      << "    &selenodia_module_resources ? &selenodia_module_resources : nullptr,\n"
      << "};\n";

  std::ofstream out(argv[2], std::ios::trunc);
  out << cpp.str();
  std::ofstream map(argv[3], std::ios::trunc);
  map << "{\n  global: selenodia_module_info;\n  local: *;\n};\n";
  if (!out || !map) {
    std::cerr << "selenodia-deftool: cannot write the outputs\n";
    return 1;
  }
  return 0;
}
