// Reading a package's provisioning document into a plan. See package.h.

#include "package.h"
#include "quoted.h"

#include <pugixml.hpp>

#include <charconv>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "selenodia/programs.h"
#include "selenodia/text.h"

namespace selenodia::install {

namespace {

using text::Utf16;
using text::Utf8;

// Turns the text of a provisioning document into a Plan, or into one error line at the first thing
// it does not accept; nothing here touches the device. ReadPlan clears the plan and hands the
// document to a Reader, which reads the Install characteristic first, then the file and registry
// sections in document order, and finally compares the counts. Paths pass through Translate and
// DevicePath, and keys through RegistryKeyPath, before the checks for the installer's own state,
// because those checks compare plain prefixes. Case is settled by FoldedPath for lookups and by
// Spelled for the text that lands in the plan.
struct Folder {
  const char16_t* token;
  const char16_t* path;
};
// Matched as prefixes in any case by Translate, which puts the path in place of the token:
// "%ce1%\X" becomes "\Program Files\X".
const Folder kFolders[] = {
    {u"%CE1%", u"\\Program Files"},
    {u"%CE2%", u"\\Windows"},
    {u"%CE5%", u"\\My Documents"},
};

// Compares unit by unit with towupper, the same folding as FoldedPath, so both agree on which
// paths are equal. An empty prefix matches everything.
bool StartsWithIgnoringCase(const std::u16string& s, const std::u16string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (towupper(s[i]) != towupper(prefix[i])) return false;
  return true;
}

/* Replaces a leading folder name; false for a '%' name that is none. */
bool Translate(const std::u16string& text, const std::u16string& installDir, std::u16string* out) {
  // Only a leading '%' is special; other text, the empty string included, is passed on unchanged
  // and still counts as success.
  if (text.empty() || text[0] != u'%') {
    *out = text;
    return true;
  }
  for (const Folder& f : kFolders)
    if (StartsWithIgnoringCase(text, f.token)) {
      *out = f.path + text.substr(std::char_traits<char16_t>::length(f.token));
      return true;
    }
  // An empty installDir means the install folder is not known yet, so "%InstallDir%" falls through
  // to the refusal. The 12 below is the length of that token.
  if (!installDir.empty() && StartsWithIgnoringCase(text, u"%InstallDir%")) {
    *out = installDir + text.substr(12);
    return true;
  }
  return false;
}

/* Whether `path` is `folder` or lies below it, ignoring case. */
bool Within(const std::u16string& path, const std::u16string& folder) {
  // The unit after the prefix must be a backslash, or a mere namesake would match:
  // "\Windows\AppMgr\x" is within "\Windows\AppMgr", "\Windows\AppMgrX" is not. `folder` must
  // therefore come without a trailing backslash.
  return StartsWithIgnoringCase(path, folder) && (path.size() == folder.size() || path[folder.size()] == u'\\');
}

/* The installer's own state, which no package may write: its folder of
 * journals and kept setup libraries, the device's store of trusted
 * publishers (a package placing a certificate there would vouch for the
 * next), and its records of applications. */
bool InstallerFolder(const std::u16string& devicePath) {
  // Expects a path already through DevicePath, with folder names replaced. "\Windows" itself is
  // not refused, so a file placed directly in it needs its full target checked as well.
  return Within(devicePath, u"\\Windows\\AppMgr") || Within(devicePath, u"\\Windows\\Certificates");
}
// Knows only the short root, so the key must have come through RegistryKeyPath:
// "HKEY_LOCAL_MACHINE\software\apps\X" is caught because it arrives here as
// "HKLM\software\apps\X".
bool InstallerKey(const std::u16string& key) { return Within(key, u"HKLM\\Software\\Apps"); }

bool HasControl(const std::u16string& s) {
  for (char16_t c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

/* A name the device's file system takes for one component. */
bool FileName(const std::u16string& name) {
  // Refusing "." and ".." here, and both slashes below, keeps a single name from climbing out of
  // its folder or reaching into another one.
  if (name.empty() || name == u"." || name == u".." || name.size() > 255 || HasControl(name)) return false;
  for (char16_t c : name)
    if (c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
        c == u'|')
      return false;
  return true;
}

// Takes decimal digits only and the whole string: "-1", " 5" and "0x10" fail, the last because
// parsing stops at the 'x'. *value is written only on success.
bool Number(const char* text, DWORD* value) {
  std::string_view s(text);
  unsigned long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The explicit bound matters where unsigned long has 64 bits: 4294967296 parses there without an
  // error but would become 0 in a DWORD.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > 0xFFFFFFFFul) return false;
  *value = static_cast<DWORD>(v);
  return true;
}

/* The parms of a characteristic by name; false for another kind of child
 * or a parm twice. */
bool Parms(const pugi::xml_node& node, std::map<std::string, pugi::xml_node>* parms, std::string* error) {
  for (const pugi::xml_node& child : node.children()) {
    // Text between the elements is skipped, not refused.
    if (child.type() != pugi::node_element) continue;
    std::string kind = child.name();
    if (kind != "parm") {
      *error = "unexpected <" + Shown(kind) + "> in characteristic " + Quoted(node.attribute("type").value());
      return false;
    }
    std::string name = child.attribute("name").value();
    if (name.empty() || !parms->emplace(name, child).second) {
      *error = "parm " + Quoted(name) + " is missing its name or given twice";
      return false;
    }
  }
  return true;
}

/* Elements of a node other than `characteristic` are not understood. */
bool OnlyCharacteristics(const pugi::xml_node& node, std::string* error) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (std::string(child.name()) != "characteristic") {
      *error = "unexpected <" + Shown(child.name()) + "> in " + Quoted(node.attribute("type").value());
      return false;
    }
  }
  return true;
}

// Serves one document: the counts, totals and path sets build up over all its sections and are
// never reset, so duplicates and limits are seen across several FileOperation or Registry
// characteristics.
class Reader {
 public:
  // Keeps references and pointers to the arguments, which must outlive the Reader.
  Reader(const std::set<std::string>& contents, const Limits& limits, Plan* plan, std::string* error)
      : contents_(contents), limits_(limits), plan_(plan), error_(error) {}

  bool Read(const std::string& document) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(document.data(), document.size());
    if (!parsed) return Fail(std::string("_setup.xml is not well formed: ") + parsed.description() + " at byte " +
                             std::to_string(parsed.offset));
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "wap-provisioningdoc") return Fail("_setup.xml is no wap-provisioningdoc");
    if (!OnlyCharacteristics(root, error_)) return false;
    // Install is looked up and read ahead of the loop, wherever it stands in the document, because
    // the other sections need installDir to replace "%InstallDir%".
    pugi::xml_node install = root.find_child_by_attribute("characteristic", "type", "Install");
    if (!install) return Fail("_setup.xml has no Install characteristic");
    if (!ReadInstall(install)) return false;
    for (const pugi::xml_node& c : root.children("characteristic")) {
      std::string type = c.attribute("type").value();
      // Compares the node itself, not its type, so any further Install reaches the next test and
      // is refused.
      if (c == install) continue;
      if (type == "Install") return Fail("_setup.xml has two Install characteristics");
      if (type == "FileOperation") {
        if (!ReadFileOperation(c)) return false;
      } else if (type == "Registry") {
        if (!ReadRegistry(c)) return false;
      } else {
        return Fail("_setup.xml asks for " + Quoted(type) + ", which this installer does not do");
      }
    }
    // Has to come last, when the plan holds everything that was listed.
    return CheckCounts();
  }

 private:
  // Returns false so that a check can report and leave in one statement.
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  bool ReadInstall(const pugi::xml_node& install) {
    std::map<std::string, pugi::xml_node> parms;
    if (!Parms(install, &parms, error_)) return false;
    // A missing parm reads as an empty string; where the difference matters, parms.count is asked
    // first.
    auto value = [&](const char* name) -> std::string {
      auto it = parms.find(name);
      return it == parms.end() ? std::string() : it->second.attribute("value").value();
    };
    // An unknown parm is refused, not ignored, so a package cannot ask for something that would
    // silently not happen.
    for (const auto& [name, node] : parms) {
      static const char* const kKnown[] = {"InstallPhase", "AppName",    "InstallDir", "SetupDLL",   "NumDirs",
                                           "NumFiles",     "NumRegKeys", "NumRegVals", "NumShortcuts"};
      bool known = false;
      for (const char* k : kKnown) known = known || name == k;
      if (!known) return Fail("unknown Install parm " + Quoted(name));
    }
    if (parms.count("InstallPhase") && value("InstallPhase") != "install")
      return Fail("InstallPhase is " + Quoted(value("InstallPhase")) + ", not \"install\"");
    plan_->appName = Utf16(value("AppName"));
    const std::u16string& app = plan_->appName;
    // The length is counted in UTF-16 units. Since the name must pass FileName, it holds no
    // backslash and can serve as a single path component.
    if (app.empty() || app.size() > 70 || !FileName(app) || app.front() == u' ' || app.back() == u' ' ||
        app.back() == u'.')
      return Fail("AppName " + Quoted(value("AppName")) + " is missing or cannot name an application");
    // The empty second argument makes an InstallDir written in terms of "%InstallDir%" fail. The
    // root alone is a valid device path, so it is refused separately.
    if (!DevicePath(Utf16(value("InstallDir")), u"", &plan_->installDir) || plan_->installDir == u"\\")
      return Fail("InstallDir " + Quoted(value("InstallDir")) + " is missing or leaves the device");
    if (InstallerFolder(plan_->installDir))
      return Fail("InstallDir " + Quoted(value("InstallDir")) + " is the installer's own folder");
    // Being the first path spelt, the install folder sets the case that later paths below it take
    // over.
    plan_->installDir = Spelled(plan_->installDir);
    plan_->setupDll = value("SetupDLL");
    // The lookup in the package's names is exact, case included, unlike the comparison of device
    // paths.
    if (parms.count("SetupDLL") && !contents_.count(plan_->setupDll))
      return Fail("the setup library " + Quoted(plan_->setupDll) + " is not in the package");
    // Each count is optional; one that is left out has no entry in counts_ and CheckCounts passes
    // over it.
    for (const char* count : {"NumDirs", "NumFiles", "NumRegKeys", "NumRegVals", "NumShortcuts"}) {
      if (!parms.count(count)) continue;
      DWORD n;
      if (!Number(value(count).c_str(), &n)) return Fail(std::string(count) + " is not a number");
      counts_[count] = n;
    }
    return true;
  }

  bool ReadFileOperation(const pugi::xml_node& node) {
    if (!OnlyCharacteristics(node, error_)) return false;
    for (const pugi::xml_node& folderNode : node.children("characteristic")) {
      std::string folderText = folderNode.attribute("type").value();
      std::u16string folder;
      if (!DevicePath(Utf16(folderText), plan_->installDir, &folder) || folder == u"\\")
        return Fail("the folder " + Quoted(folderText) + " leaves the device");
      if (InstallerFolder(folder)) return Fail("the folder " + Quoted(folderText) + " is the installer's own");
      if (!OnlyCharacteristics(folderNode, error_)) return false;
      for (const pugi::xml_node& op : folderNode.children("characteristic")) {
        std::string name = op.attribute("type").value();
        if (name == "MakeDir") {
          // MakeDir stands for the enclosing folder itself, so it must be empty.
          if (op.first_child()) return Fail("MakeDir of " + Quoted(folderText) + " holds something");
          AddFolder(folder);
          // Counts each MakeDir, repeated ones too, for comparison with NumDirs, whereas AddFolder
          // lists a folder once: MakeDir for "\Evil" and "\EVIL" gives made_ 2 and one folder.
          ++made_;
          continue;
        }
        std::u16string file = Utf16(name), target;
        // FileName runs on the name alone, before joining; otherwise a name with a backslash would
        // pass as a deeper path.
        if (!FileName(file) || !DevicePath(folder + u"\\" + file, plan_->installDir, &target))
          return Fail("the file " + Quoted(folderText + "\\" + name) + " leaves the device or cannot be named");
        // The folder check above does not cover this: "\Windows" is allowed as a folder, but a
        // file "AppMgr" in it would take the place of the installer's folder.
        if (InstallerFolder(target)) return Fail("the file " + Quoted(Utf8(target)) + " is the installer's own");
        if (!OnlyCharacteristics(op, error_)) return false;
        pugi::xml_node extract = op.child("characteristic");
        // Exactly one characteristic, of type Extract, may describe the file.
        if (!extract || std::string(extract.attribute("type").value()) != "Extract" ||
            extract.next_sibling("characteristic"))
          return Fail("the file " + Quoted(name) + " is to be made another way than by Extract");
        std::map<std::string, pugi::xml_node> parms;
        if (!Parms(extract, &parms, error_)) return false;
        if (parms.size() != 1 || !parms.count("Source")) return Fail("Extract of " + Quoted(name) + " names no Source");
        std::string source = parms["Source"].attribute("value").value();
        if (!contents_.count(source)) return Fail("_setup.xml names " + Quoted(source) + ", which is not in the package");
        target = Spelled(target);
        // Compared folded, since "\A\x.dll" and "\a\X.DLL" are one file on the device and the
        // second would overwrite the first.
        if (!targets_.insert(FoldedPath(target)).second) return Fail(Quoted(Utf8(target)) + " is extracted twice");
        // Tested before adding, so the plan never holds more than the limit.
        if (plan_->files.size() >= limits_.files)
          return Fail("the package extracts more than " + std::to_string(limits_.files) + " files (at most " +
                      DescribeLimits(limits_) + ")");
        plan_->files.push_back(FileToInstall{target, source});
      }
    }
    return true;
  }

  void AddFolder(const std::u16string& folder) {
    const std::u16string spelled = Spelled(folder);
    // The set answers whether the folder is new, while the vector keeps the order in which folders
    // were first made.
    if (folders_.insert(FoldedPath(spelled)).second) plan_->folders.push_back(spelled);
  }

  /* `path` with each of its leading folders spelt as first given. */
  std::u16string Spelled(std::u16string path) {
    // Walks the prefixes that end before a backslash or at the end of the path, shortest first.
    // After "\Evil" was recorded, "\EVIL\a.dll" has its first 5 units replaced and becomes
    // "\Evil\a.dll". The replacement must keep the length, or `end` would no longer sit on a
    // component boundary.
    for (size_t end = 1; end <= path.size(); ++end) {
      if (end != path.size() && path[end] != u'\\') continue;
      auto [it, added] = spellings_.emplace(FoldedPath(std::u16string_view(path).substr(0, end)), path.substr(0, end));
      if (!added) path.replace(0, end, it->second);  // folding keeps the length
    }
    return path;
  }

  bool ReadRegistry(const pugi::xml_node& node) {
    if (!OnlyCharacteristics(node, error_)) return false;
    for (const pugi::xml_node& keyNode : node.children("characteristic")) {
      std::string keyText = keyNode.attribute("type").value();
      std::u16string key;
      if (!RegistryKeyPath(Utf16(keyText), &key)) return Fail("the registry key " + Quoted(keyText) + " cannot be written");
      if (InstallerKey(key)) return Fail("the registry key " + Quoted(keyText) + " is the installer's record");
      // Listed even when it has no values, so an empty key can be created. A key given twice is
      // listed twice and counts twice towards NumRegKeys.
      plan_->keys.push_back(key);
      std::map<std::string, pugi::xml_node> parms;
      if (!Parms(keyNode, &parms, error_)) return false;
      for (const auto& [name, parm] : parms) {
        RegistryValue v;
        v.key = key;
        v.name = Utf16(name);
        if (HasControl(v.name)) return Fail("the value name " + Quoted(name) + " cannot be written");
        std::string type = parm.attribute("datatype").value();
        std::u16string value = Utf16(parm.attribute("value").value());
        // Only a parm marked translation="install" has its folder name replaced; without the mark,
        // a value such as "%CE1%\X" is kept literally.
        if (std::string(parm.attribute("translation").value()) == "install" &&
            !Translate(value, plan_->installDir, &value))
          return Fail("the value " + Quoted(name) + " names an unknown folder");
        if (type.empty() || type == "string") {
          if (HasControl(value)) return Fail("the value " + Quoted(name) + " holds a control character");
          v.type = REG_SZ;
          v.text = value;
        } else if (type == "integer") {
          v.type = REG_DWORD;
          // v.number is unsigned, so negative integers and values above 4294967295 are refused.
          if (!Number(Utf8(value).c_str(), &v.number)) return Fail("the value " + Quoted(name) + " is not an integer");
        } else {
          return Fail("the value " + Quoted(name) + " is of datatype " + Quoted(type) + ", which this installer does not write");
        }
        // Size as stored: 4 bytes for a DWORD, two per UTF-16 unit plus the terminator for a
        // string, so "abc" adds 8. Names and keys are not counted.
        registryBytes_ += v.type == REG_DWORD ? 4 : (v.text.size() + 1) * 2;
        if (registryBytes_ > limits_.registryBytes)
          return Fail("the package's registry values hold more than " + std::to_string(limits_.registryBytes) +
                      " bytes (at most " + DescribeLimits(limits_) + ")");
        plan_->values.push_back(v);
      }
    }
    return true;
  }

  // The counts are the document's own claim about itself; a mismatch suggests an incomplete or
  // wrongly edited document and refuses the whole plan.
  bool CheckCounts() {
    const std::pair<const char*, size_t> listed[] = {{"NumDirs", made_},
                                                     {"NumFiles", plan_->files.size()},
                                                     {"NumRegKeys", plan_->keys.size()},
                                                     {"NumRegVals", plan_->values.size()},
                                                     {"NumShortcuts", 0}};
    for (const auto& [name, n] : listed) {
      auto it = counts_.find(name);
      if (it != counts_.end() && it->second != n)
        return Fail(std::string("_setup.xml gives ") + name + " " + std::to_string(it->second) + " but lists " +
                    std::to_string(n));
    }
    return true;
  }

  const std::set<std::string>& contents_;
  const Limits& limits_;
  Plan* plan_;
  std::string* error_;
  std::map<std::string, DWORD> counts_;
  size_t made_ = 0;
  size_t registryBytes_ = 0;
  // Folded paths: the files to extract, the folders to make, and the
  // spelling each folder was first given.
  std::unordered_set<std::u16string> targets_, folders_;
  std::unordered_map<std::u16string, std::u16string> spellings_;
};

}  // namespace

// *path is written only on success. The root "\" passes, having no components to check, so callers
// that need a real folder must refuse it themselves.
bool DevicePath(const std::u16string& text, const std::u16string& installDir, std::u16string* path) {
  std::u16string translated;
  if (!Translate(text, installDir, &translated) || translated.empty() || translated[0] != u'\\' ||
      HasControl(translated))
    return false;
  std::u16string normal;
  if (!programs::NormalizeDevicePath(translated, &normal)) return false;
  // Every component must be a name the file system takes.
  size_t at = 1;
  // Starts after the leading backslash and cuts at each further one: "\A\b.dll" gives "A", then
  // "b.dll". An empty component fails in FileName.
  while (at < normal.size()) {
    size_t end = normal.find(u'\\', at);
    if (end == std::u16string::npos) end = normal.size();
    if (!FileName(normal.substr(at, end - at))) return false;
    at = end + 1;
  }
  *path = normal;
  return true;
}

// Scans the whole list on each call; for many lookups, a set of FoldedPath strings is the cheaper
// way.
bool HoldsPath(const std::vector<std::u16string>& paths, const std::u16string& path) {
  for (const std::u16string& p : paths)
    if (lstrcmpiW(p.c_str(), path.c_str()) == 0) return true;
  return false;
}

bool RegistryKeyPath(const std::u16string& text, std::u16string* path) {
  static const std::pair<const char16_t*, const char16_t*> kRoots[] = {
      {u"HKLM", u"HKLM"}, {u"HKEY_LOCAL_MACHINE", u"HKLM"}, {u"HKCU", u"HKCU"},
      {u"HKEY_CURRENT_USER", u"HKCU"}, {u"HKCR", u"HKCR"}, {u"HKEY_CLASSES_ROOT", u"HKCR"}};
  size_t slash = text.find(u'\\');
  // A root alone, "HKLM" or "HKLM\", is refused: a key below it must be named.
  if (slash == std::u16string::npos || slash + 1 >= text.size()) return false;
  std::u16string root = text.substr(0, slash), rest = text.substr(slash + 1);
  const char16_t* shortRoot = nullptr;
  // The long and short names of a root map to the same abbreviation, so later comparisons have one
  // form to deal with.
  for (const auto& [name, abbreviation] : kRoots)
    if (lstrcmpiW(root.c_str(), name) == 0) shortRoot = abbreviation;
  if (!shortRoot || HasControl(rest)) return false;
  size_t at = 0;
  // The <= lets a trailing backslash be noticed: for "A\" the second round starts at 2, the
  // length, finds an empty part and refuses it. For "A" the loop ends after one round.
  while (at <= rest.size()) {
    size_t end = rest.find(u'\\', at);
    if (end == std::u16string::npos) end = rest.size();
    std::u16string part = rest.substr(at, end - at);
    if (part.empty() || part.size() > 255 || part.find_first_of(u"[]") != std::u16string::npos) return false;
    at = end + 1;
  }
  *path = std::u16string(shortRoot) + u"\\" + rest;
  return true;
}

// Reading stops at the first failure and leaves in *plan what was read so far, so the plan may be
// used only when the result is true. *error is set only on failure.
bool ReadPlan(const std::string& document, const std::set<std::string>& contents, Plan* plan, std::string* error,
              const Limits& limits) {
  *plan = Plan{};
  return Reader(contents, limits, plan, error).Read(document);
}

std::u16string FoldedPath(std::u16string_view path) {
  std::u16string folded(path);
  // Folding unit by unit keeps the length, which Spelled relies on when it swaps one prefix for
  // another.
  for (char16_t& c : folded) c = static_cast<char16_t>(towupper(c));
  return folded;
}

std::string DescribeLimits(const Limits& limits) {
  auto size = [](unsigned long long bytes) {
    // Picks the largest unit that divides evenly, so nothing is rounded: 1572864 shows as "1536
    // KiB" and 1536 as "1536 bytes".
    if (bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (1ull << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
  };
  return size(limits.expandedBytes) + " expanded, " + std::to_string(limits.files) + " files, " +
         size(limits.registryBytes) + " of registry data";
}

// Builds the plan without the checks or limits of ReadPlan; the names in `contents` are joined to
// the install folder as they are.
Plan EarlierFormPlan(const std::set<std::string>& contents) {
  Plan plan;
  plan.appName = u"Selenodia";
  plan.installDir = u"\\Program Files\\Selenodia";
  plan.folders = {plan.installDir};
  for (const std::string& name : contents) plan.files.push_back({plan.installDir + u"\\" + Utf16(name), name});
  const std::u16string key = u"HKLM\\Software\\Microsoft\\Today\\Items\\Selenodia";
  plan.keys = {key};
  plan.values = {{key, u"DLL", REG_SZ, plan.installDir + u"\\Selenodia.dll", 0},
                 {key, u"Enabled", REG_DWORD, u"", 1},
                 {key, u"Type", REG_DWORD, u"", 4},
                 {key, u"Options", REG_DWORD, u"", 1}};
  return plan;
}

int BitmapDpi(const std::string& head) {
  if (head.size() < 14 + 40 || head[0] != 'B' || head[1] != 'M') return 0;
  auto get32 = [&](size_t at) {
    uint32_t v = 0;
    // Little-endian, built from the highest byte down. The cast to unsigned char stops bytes from
    // 0x80 up from being sign-extended into the upper bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(head[at + i]);
    return v;
  };
  // The info header starts at 14 with its own size; one shorter than 40 bytes does not have the
  // resolution field read next.
  if (get32(14) < 40) return 0;
  const uint32_t perMetre = get32(14 + 24);  // biXPelsPerMeter
  // The field is signed in the format, so a negative value shows up here as a huge one and falls
  // to the upper bound.
  if (perMetre == 0 || perMetre > 1000000) return 0;
  // An inch is 0.0254 m, hence the factor 254/10000; adding 5000 rounds to nearest. For 3780:
  // 960120 + 5000 = 965120, which divides to 96. Values below 20 round to 0, the same answer as
  // for no resolution.
  return static_cast<int>((perMetre * 254ull + 5000) / 10000);
}

}  // namespace selenodia::install
