// selenodia-skinkit check [SKIN.skn] [--json]
//
// Loads a skin in the device exactly as the item does (built-in defaults,
// then "Default.skn" in the plug-in's folder, then the user's skin) and
// prints every key with its effective value and where that value came
// from, then whether each file the item would open exists. The plug-in's
// folder is that of the DLL value of the Today item key, resolved as the
// loader resolves it, else \Program Files\Selenodia; the user's skin is
// SKIN.skn, else the SkinFile setting, else none. SKIN.skn is a device path
// when it starts with a backslash, else a host file: one inside the device
// is taken by its device path; any other is checked from a copy of its
// folder's files in \Temp on the device (the paths shown are the host's),
// as the skin would be once copied to a device.
//
// The user's skin is text in the device's ANSI code page (932 on a Japanese
// device); one that is not (UTF-8, say) gets a warning line, since its
// texts would read garbled on the device.
//
// Exit codes: 0 the skin loads; 1 the user's skin cannot be read (the item
// would ignore it); 2 bad arguments.

#include <windows.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "command.h"
#include "kernel/kernel.h"
#include "selenodia/text.h"
#include "settings.h"
#include "skin.h"
#include "todayitems.h"

namespace {

// RunCheck settles the folder, the skin path and the screen's dpi, then LoadSkinFiles fills a
// SkinSettings while a Report listens through observer callbacks. The printers then walk
// SkinKeys() and join each key to the Report's maps by the name "section.key", so both sides must
// build that name alike. Paths stay wide throughout and become UTF-8 only for output.
const WCHAR kDefaultFolder[] = TEXT("\\Program Files\\Selenodia\\");

/* A host skin checked from its copy on the device: the copy's folder
 * (upper case, as the loader makes skin folders) and the host folder it
 * shows as. */
struct Staging {
  WideString deviceFolder;  // "\TEMP\SKINKIT-CHECK-123\"
  std::string hostFolder;   // "/home/me/skins/"
  std::filesystem::path copy;
  std::map<WideString, std::string> names;  // upper-case name -> the host's spelling
};
Staging staging;

/* A device path as the author knows it: inside the copy, the host file. */
std::string Narrow(const WideString& text) {
  const WideString& prefix = staging.deviceFolder;
  if (!prefix.empty() && text.size() >= prefix.size() &&
      selenodia::kernel::SameIgnoringCase(std::u16string_view(text).substr(0, prefix.size()), prefix))
  {
    WideString rest = text.substr(prefix.size());
    for (WCHAR& c : rest) c = towupper(c);
    const auto spelled = staging.names.find(rest);
    return staging.hostFolder +
           (spelled != staging.names.end() ? spelled->second : selenodia::text::Utf8(text.substr(prefix.size())));
  }
  return selenodia::text::Utf8(text);
}

/* The device path of the skin named on the command line (see the top of
 * the file); empty with `error` set when a host skin cannot be copied. */
WideString SkinArgumentPath(const std::string& argument, std::string* error) {
  namespace fs = std::filesystem;
  if (argument.empty() || argument[0] == '\\') return selenodia::text::Utf16(argument);
  std::error_code ec;
  const fs::path host = fs::absolute(argument, ec);
  if (ec || !fs::is_regular_file(host, ec)) {
    *error = "no skin file '" + argument + "'";
    return WideString();
  }
  const std::u16string inside = selenodia::kernel::DevicePath(fs::weakly_canonical(host, ec));
  if (!inside.empty()) return inside;
  const WideString folder = TEXT("\\Temp\\skinkit-check-") + selenodia::text::Utf16(std::to_string(getpid()));
  fs::path copy;
  if (!selenodia::kernel::HostPath(folder.c_str(), &copy) || !fs::create_directories(copy, ec)) {
    *error = "cannot make " + selenodia::text::Utf8(folder) + " on the device";
    return WideString();
  }
  staging.copy = copy;
  for (const fs::directory_entry& e : fs::directory_iterator(host.parent_path(), ec))
    if (e.is_regular_file(ec) && fs::copy_file(e.path(), copy / e.path().filename(), ec)) {
      WideString upper = selenodia::text::Utf16(e.path().filename().string());
      for (WCHAR& c : upper) c = towupper(c);
      staging.names[upper] = e.path().filename().string();
    }
  WideString upper = folder + TEXT("\\");
  for (WCHAR& c : upper) c = towupper(c);
  staging.deviceFolder = upper;
  staging.hostFolder = host.parent_path().string() + "/";
  return folder + TEXT("\\") + selenodia::text::Utf16(host.filename().string());
}

/* Whether the bytes of a skin file read as the device's ANSI code page:
 * false for a byte-order mark, bytes the code page cannot decode, or text
 * that is UTF-8 beyond ASCII on a device whose code page is another. */
bool InAnsiCodePage(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0)
    return false;
  bool ascii = true;
  for (unsigned char c : bytes) ascii = ascii && c < 0x80;
  if (ascii) return true;
  const int n = static_cast<int>(bytes.size());
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), n, NULL, 0) <= 0) return false;
  return GetACP() == CP_UTF8 || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), n, NULL, 0) <= 0;
}

/* The folder of the installed plug-in, as the Today item key records it. */
WideString PluginFolder() {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTodayItemKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return kDefaultFolder;
  WCHAR path[kTodayItemDllChars];
  const bool named = ReadTodayItemDll(key, path);
  RegCloseKey(key);
  if (!named) return kDefaultFolder;
  // The Today host hands the value to LoadLibraryW, so the plug-in's file
  // name is the path the loader makes of it: '/' read as a backslash, a bare
  // name found in \Windows, a relative path taken from the root.
  WideString dll(path);
  for (WCHAR& c : dll)
    if (c == TEXT('/')) c = TEXT('\\');
  const size_t slash = dll.rfind(TEXT('\\'));
  if (slash == WideString::npos) return TEXT("\\Windows\\");
  if (dll[0] != TEXT('\\')) dll.insert(dll.begin(), TEXT('\\'));
  return dll.substr(0, dll.rfind(TEXT('\\')) + 1);
}

const char* LayerName(SkinLayer layer, bool json) {
  switch (layer) {
    case SkinLayer::Builtin:
      return "builtin";
    case SkinLayer::Default:
      return json ? "default" : "Default.skn";
    case SkinLayer::User:
      return json ? "user" : "user skin";
  }
  return "?";
}

/* What the load reported. */
struct Report {
  // Assignment replaces an earlier entry for the same key, so the map ends with the last layer
  // reported. A key without an entry is printed as built-in.
  std::map<std::string, SkinLayer> source;
  std::map<std::string, LONG> clampedFrom;
  WideString defaultPath;
  bool defaultLoaded = false;
  WideString userPath;
  // Kept apart from userLoaded, because a false userLoaded alone could not tell "no user skin was
  // opened" from "the user skin could not be read".
  bool userTried = false;
  bool userLoaded = false;

  SkinObserver Observer() {
    SkinObserver o;
    // The callbacks capture nothing and reach this Report through the context pointer, so it must
    // neither move nor be destroyed while the observer is in use.
    o.context = this;
    o.file = [](void* c, SkinLayer layer, const WideString& path, bool loaded) {
      Report& r = *static_cast<Report*>(c);
      if (layer == SkinLayer::User) {
        r.userPath = path;
        r.userTried = true;
        r.userLoaded = loaded;
      } else {
        r.defaultPath = path;
        r.defaultLoaded = loaded;
      }
    };
    o.value = [](void* c, const char* section, const char* key, SkinLayer layer) {
      static_cast<Report*>(c)->source[std::string(section) + "." + key] = layer;
    };
    o.clamp = [](void* c, const char* section, const char* key, LONG original) {
      static_cast<Report*>(c)->clampedFrom[std::string(section) + "." + key] = original;
    };
    return o;
  }
};

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // The bytes must be unsigned: as a signed char, a UTF-8 byte such as 0xC3 would be negative and
  // pass the test for control characters below. As it is, bytes from 0x20 up, other than the quote
  // and the backslash, go out unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

/* The field of `key` as text (json: as a JSON value). */
std::string ValueText(const SkinSettings& skin, const SkinKeyInfo& key, bool json) {
  char buffer[32];
  switch (key.type) {
    case SkinKeyType::Colour24:
    case SkinKeyType::Colour32: {
      // JSON has no hexadecimal numbers, so a colour is written there in decimal: 0x00FF00 appears
      // as 65280 in JSON and as 0x00FF00 in the text form.
      const DWORD v = skin.*key.unsignedField;
      if (json)
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(v));
      else
        std::snprintf(buffer, sizeof buffer, key.type == SkinKeyType::Colour24 ? "0x%06X" : "0x%08X",
                      static_cast<unsigned>(v));
      return buffer;
    }
    case SkinKeyType::Enum:
      std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(skin.*key.unsignedField));
      return buffer;
    case SkinKeyType::Int:
    case SkinKeyType::FontSize:
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(skin.*key.signedField));
      return buffer;
    case SkinKeyType::Bool:
      return skin.*key.boolField ? "true" : "false";
    case SkinKeyType::Text:
      // The text form adds quotes so that empty values and outer blanks can be seen, but it
      // escapes nothing; only the JSON form can be parsed back.
      return json ? JsonString(Narrow(skin.*key.stringField)) : "\"" + Narrow(skin.*key.stringField) + "\"";
    case SkinKeyType::File:
      return json ? JsonString(Narrow(skin.*key.stringField)) : Narrow(skin.*key.stringField);
  }
  return "";
}

bool FileExists(const WideString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A folder of that name counts as missing.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void PrintText(const SkinSettings& skin, const Report& report, const WideString& folder,
               const WideString& skinFile, int dpiX, int dpiY) {
  std::printf("plug-in folder: %s\n", Narrow(folder).c_str());
  std::printf("Default.skn: %s (%s)\n", Narrow(report.defaultPath).c_str(),
              report.defaultLoaded ? "read" : "not read");
  // RunCheck returns before printing when a user skin was tried and not loaded, so "read" holds
  // here without looking at userLoaded.
  if (report.userTried)
    std::printf("user skin: %s (read)\n", Narrow(report.userPath).c_str());
  else if (!skinFile.empty())
    std::printf("user skin: %s (the plug-in's Default.skn, read once)\n", Narrow(skinFile).c_str());
  else
    std::printf("user skin: none\n");
  std::printf("screen: %d x %d dpi\n", dpiX, dpiY);

  const char* section = "";
  for (const SkinKeyInfo& key : SkinKeys()) {
    // A heading is printed whenever the section's name changes, so the keys of one section must
    // stand together in SkinKeys() or the heading would appear twice.
    if (std::strcmp(section, key.section)) {
      section = key.section;
      std::printf("\n[%s]\n", section);
    }
    const std::string name = std::string(key.section) + "." + key.key;
    const auto source = report.source.find(name);
    std::string origin = LayerName(source == report.source.end() ? SkinLayer::Builtin : source->second, false);
    const auto clamp = report.clampedFrom.find(name);
    // The result reads, for example, "user skin, clamped from 500"; the JSON form tells only that
    // clamping took place.
    if (clamp != report.clampedFrom.end()) origin += ", clamped from " + std::to_string(clamp->second);
    std::printf("%s = %s  (%s)\n", key.key, ValueText(skin, key, false).c_str(), origin.c_str());
  }

  std::printf("\nfiles:\n");
  for (const SkinKeyInfo& key : SkinKeys()) {
    if (key.type != SkinKeyType::File) continue;
    const WideString& path = skin.*key.stringField;
    std::printf("%s.%s: %s %s\n", key.section, key.key, Narrow(path).c_str(),
                FileExists(path) ? "exists" : "missing");
  }
}

void PrintJson(const SkinSettings& skin, const Report& report) {
  std::printf("{");
  bool first = true;
  for (const SkinKeyInfo& key : SkinKeys()) {
    const std::string name = std::string(key.section) + "." + key.key;
    const auto source = report.source.find(name);
    const SkinLayer layer = source == report.source.end() ? SkinLayer::Builtin : source->second;
    // The comma goes before every member but the first, so none trails after the last, which JSON
    // forbids.
    std::printf("%s\n  %s: {\"value\": %s, \"source\": \"%s\", \"clamped\": %s}", first ? "" : ",",
                JsonString(name).c_str(), ValueText(skin, key, true).c_str(), LayerName(layer, true),
                report.clampedFrom.count(name) ? "true" : "false");
    first = false;
  }
  std::printf("\n}\n");
}

int RunCheck(int argc, char** argv) {
  bool json = false;
  const char* skinArgument = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--json")) {
      json = true;
    } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf(
          "usage: selenodia-skinkit check [SKIN.skn] [--json]\n"
          "Loads the skin as the item does and shows every key's value and its source.\n"
          "SKIN.skn is a device path (starting with '\\') or a host file; without it, the skin\n"
          "the SkinFile setting names.\n");
      return 0;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "selenodia-skinkit check: unknown option '%s'\n", argv[i]);
      return 2;
    } else if (skinArgument) {
      std::fprintf(stderr, "selenodia-skinkit check: only one skin may be given\n");
      return 2;
    } else {
      skinArgument = argv[i];
    }
  }

  const WideString folder = PluginFolder();
  std::string error;
  const WideString skinFile = skinArgument ? SkinArgumentPath(skinArgument, &error) : ReadSkinFileSetting();
  if (skinArgument && skinFile.empty()) {
    std::fprintf(stderr, "selenodia-skinkit check: %s\n", error.c_str());
    return 2;
  }
  struct RemoveCopy {
    ~RemoveCopy() {
      std::error_code ec;
      if (!staging.copy.empty()) std::filesystem::remove_all(staging.copy, ec);
    }
  } removeCopy;
  int dpiX = 0;
  int dpiY = 0;
  ReadScreenDpi(&dpiX, &dpiY);

  Report report;
  const SkinObserver observer = report.Observer();
  SkinSettings skin;
  skin.LoadSkinFiles(folder, skinFile, SkinMetrics::ForDpi(dpiX, dpiY), &observer);

  if (report.userTried && !report.userLoaded) {
    std::fprintf(stderr, "selenodia-skinkit check: cannot read the skin '%s'; the item ignores it and uses %s\n",
                 Narrow(report.userPath).c_str(), Narrow(report.defaultPath).c_str());
    return 1;
  }
  if (report.userTried) {
    std::filesystem::path host;
    std::string bytes;
    if (selenodia::kernel::HostPath(report.userPath.c_str(), &host)) {
      std::ifstream in(host, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!InAnsiCodePage(bytes))
      std::fprintf(stderr,
                   "selenodia-skinkit check: warning: '%s' is not text in the device's code page %u "
                   "(a UTF-8 file?); its texts read garbled on the device\n",
                   Narrow(report.userPath).c_str(), GetACP());
  }
  if (json)
    PrintJson(skin, report);
  else
    PrintText(skin, report, folder, skinFile, dpiX, dpiY);
  return 0;
}

// Nothing refers to this object by name: its constructor registers RunCheck before main starts.
const SkinkitCommand check{"check", "[SKIN.skn] [--json]",
                           "load a skin as the item does; show every key's value and its source", RunCheck};

}  // namespace
