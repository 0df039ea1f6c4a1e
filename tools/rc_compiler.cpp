/*
 * rc_compiler.cpp: the resource compiler (see rc_compiler.h and the
 * selenodia-rc program in rc.cpp).
 *
 * The .rc subset the libraries and ordinary device projects use, each
 * resource in the platform's binary layout:
 *   STRINGTABLE            RT_STRING blocks of 16 counted UTF-16 strings
 *   MENU                   a menu template (MF_POPUP / MF_END item flags)
 *   DIALOG / DIALOGEX      DLGTEMPLATE / DLGTEMPLATEEX with their items
 *                          (written by the dialog template writer)
 *   VERSIONINFO            VS_VERSIONINFO with StringFileInfo, VarFileInfo
 *   ICON                   an RT_ICON per image of the .ico file and the
 *                          RT_GROUP_ICON directory naming them
 *   BITMAP                 the .bmp file without its file header
 * TEXTINCLUDE and DESIGNINFO (the resource editor's notes) are read and
 * dropped. A file a resource names is found beside its script, then in
 * the include folders; \ and / both separate its components. Memory
 * options (DISCARDABLE, MOVEABLE, PURE, ...) are accepted and mean
 * nothing. LANGUAGE sets the language of the resources that follow (or of
 * one resource, inside its header). Scripts are UTF-8, UTF-16 after a
 * byte-order mark, or ANSI text after #pragma code_page(N). The
 * preprocessor knows #include "file" (beside the including file, then in
 * the include folders) and #include <file> (in the include folders), a
 * file named in another case found as the device's build machines find
 * it, #define of plain names, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif
 * with C's expressions (defined, ! && ||, comparisons, arithmetic); other
 * #pragmas are ignored; RC_INVOKED and _WIN32 are defined. In a .h file
 * only its directives count, as resource headers hold #defines.
 * The compiler knows no constant of its own: the platform's styles, flags
 * and ids come from the #defines of the platform's headers a script
 * includes (<windows.h>, <afxres.h>, ...), read with RC_INVOKED defined
 * as the device's resource compiler reads them. A resource type or
 * statement outside this subset is an error: "file:line: message".
 */
#include "rc_compiler.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "dialog_template.h"
#include "selenodia/text.h"

namespace fs = std::filesystem;
namespace dt = selenodia::dlgtemplate;

namespace {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Script text quoted in a message, control characters escaped, so that a
// message stays one line.
std::string Shown(const std::string& text) { return selenodia::text::EscapeControls(text); }

// ---- Script text --------------------------------------------------------

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The code page of a "#pragma code_page(N)" line: N, 0 for DEFAULT (the
// compiler's own, UTF-8), nullopt when the line is no such pragma.
std::optional<unsigned> CodePagePragma(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  std::string rest;
  for (char c : line.substr(i + 1))
    if (!std::isspace(static_cast<unsigned char>(c))) rest += c;
  rest = Lower(rest);
  const std::string head = "pragmacode_page(";
  if (rest.rfind(head, 0) != 0 || rest.find(')') == std::string::npos) return std::nullopt;
  std::string value = rest.substr(head.size(), rest.find(')') - head.size());
  if (value == "default") return 0u;
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return static_cast<unsigned>(std::stoul(value));
}

// The lines of one code page as UTF-8, through one ICU converter opened at
// the first line that needs it; a code page ICU does not have, or a byte
// sequence the code page does not have, is an error at its line.
class CodePageText {
 public:
  explicit CodePageText(unsigned cp) : cp_(cp) {}
  CodePageText(const CodePageText&) = delete;
  CodePageText& operator=(const CodePageText&) = delete;
  ~CodePageText() {
    if (conv_) ucnv_close(conv_);
  }

  std::string Line(const std::string& line, const std::string& where) {
    UErrorCode err = U_ZERO_ERROR;
    if (!conv_) {
      const std::string name = cp_ == 932 ? "ibm-943_P15A-2003" : "windows-" + std::to_string(cp_);
      conv_ = ucnv_open(name.c_str(), &err);
      if (U_FAILURE(err)) {
        conv_ = nullptr;
        throw Error(where + "unknown code page " + std::to_string(cp_));
      }
      ucnv_setToUCallBack(conv_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    }
    std::u16string wide(line.size() + 1, u'\0');
    const int32_t n = ucnv_toUChars(conv_, wide.data(), static_cast<int32_t>(wide.size()), line.data(),
                                    static_cast<int32_t>(line.size()), &err);
    if (U_FAILURE(err)) throw Error(where + "text is not in code page " + std::to_string(cp_));
    wide.resize(static_cast<size_t>(n));
    return selenodia::text::Utf8(wide);
  }

 private:
  unsigned cp_;
  UConverter* conv_ = nullptr;
};

// A script or header as UTF-8 text, as the device's resource compiler reads
// it: UTF-16 (little- or big-endian) after its byte-order mark; else UTF-8,
// its byte-order mark dropped, where each "#pragma code_page(N)" makes the
// lines after it, in file order, text of code page N (65001 and DEFAULT:
// UTF-8 again).
std::string ScriptText(std::string raw, const std::string& file) {
  const bool little = raw.rfind("\xFF\xFE", 0) == 0, big = raw.rfind("\xFE\xFF", 0) == 0;
  if (little || big) {
    if (raw.size() % 2) throw Error(file + ": UTF-16 text of an odd number of bytes");
    std::u16string wide;
    for (size_t i = 2; i < raw.size(); i += 2) {
      const auto a = static_cast<unsigned char>(raw[i]), b = static_cast<unsigned char>(raw[i + 1]);
      wide += static_cast<char16_t>(little ? a | b << 8 : b | a << 8);
    }
    std::string out;
    for (size_t i = 0; i < wide.size();) {
      const size_t at = i;
      const char32_t c = selenodia::text::NextCodePoint(wide, &i);
      if (selenodia::text::IsSurrogate(c)) {
        const size_t line = static_cast<size_t>(std::count(wide.begin(), wide.begin() + static_cast<long>(at), u'\n'));
        throw Error(file + ":" + std::to_string(line + 1) + ": unpaired surrogate in UTF-16 text");
      }
      selenodia::text::AppendUtf8(&out, c);
    }
    return out;
  }
  if (raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
  std::string out;
  unsigned cp = 0;
  std::unique_ptr<CodePageText> codePage;  // for cp, made when a line needs it
  size_t number = 0;
  for (size_t start = 0; start <= raw.size();) {
    size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    ++number;
    if (cp != 0 && cp != 65001) {
      if (!codePage) codePage = std::make_unique<CodePageText>(cp);
      line = codePage->Line(line, file + ":" + std::to_string(number) + ": ");
    }
    if (auto pragma = CodePagePragma(line); pragma && *pragma != cp) {
      cp = *pragma;
      codePage.reset();
    }
    out += line;
    if (end < raw.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// ---- Preprocessor -------------------------------------------------------

struct Line {
  std::string text;
  std::string file;
  int number;
};

class Preprocessor {
 public:
  Preprocessor(std::vector<fs::path> includes, std::map<std::string, std::string> defines,
               const selenodia::rc::RcFiles& files)
      : includes_(std::move(includes)), defines_(std::move(defines)), files_(files) {
    // As the device's resource compiler: headers keep their C declarations
    // from it behind #ifndef RC_INVOKED, and scripts their Win32 parts
    // (LANGUAGE, #pragma code_page) behind #ifdef _WIN32.
    defines_.emplace("RC_INVOKED", "1");
    defines_.emplace("_WIN32", "1");
  }

  void Run(const fs::path& file, bool directivesOnly) {
    std::string raw;
    if (!files_.Read(file, &raw)) throw Error(file.string() + ": cannot open");
    if (++depth_ > 32) throw Error(file.string() + ": #include nested too deeply");
    dependencies.insert(fs::absolute(file).lexically_normal().string());
    std::vector<std::string> physical = StripComments(ScriptText(std::move(raw), file.string()));
    struct Cond {
      bool active, taken, parentActive;
    };
    std::vector<Cond> conds;
    auto active = [&] { return conds.empty() || conds.back().active; };
    for (size_t i = 0; i < physical.size(); ++i) {
      int number = static_cast<int>(i) + 1;
      std::string text = physical[i];
      while (!text.empty() && text.back() == '\\' && i + 1 < physical.size()) {
        text.pop_back();
        text += physical[++i];
      }
      size_t first = text.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      if (text[first] != '#') {
        if (active() && !directivesOnly) lines.push_back({text, file.string(), number});
        continue;
      }
      std::istringstream d(text.substr(first + 1));
      std::string word;
      d >> word;
      std::string rest;
      std::getline(d, rest);
      rest = Trim(rest);
      auto where = [&] { return file.string() + ":" + std::to_string(number) + ": "; };
      if (word == "if" || word == "ifdef" || word == "ifndef") {
        bool value = false;
        if (active()) {
          if (word == "ifdef") value = defines_.count(FirstWord(rest)) > 0;
          else if (word == "ifndef") value = defines_.count(FirstWord(rest)) == 0;
          else value = Condition(rest, where());
        }
        conds.push_back({active() && value, value, active()});
      } else if (word == "elif") {
        if (conds.empty()) throw Error(where() + "#elif without #if");
        Cond& c = conds.back();
        bool value = c.parentActive && !c.taken && Condition(rest, where());
        c.active = value;
        c.taken = c.taken || value;
      } else if (word == "else") {
        if (conds.empty()) throw Error(where() + "#else without #if");
        Cond& c = conds.back();
        c.active = c.parentActive && !c.taken;
        c.taken = true;
      } else if (word == "endif") {
        if (conds.empty()) throw Error(where() + "#endif without #if");
        conds.pop_back();
      } else if (!active()) {
        continue;
      } else if (word == "define") {
        std::string name = FirstWord(rest);
        if (name.empty()) throw Error(where() + "#define needs a name");
        if (rest.size() > name.size() && rest[name.size()] == '(') continue;  // function-like: not for resources
        defines_[name] = Trim(rest.substr(name.size()));
      } else if (word == "undef") {
        defines_.erase(FirstWord(rest));
      } else if (word == "include") {
        // "file" beside the including file first; <file> in the include folders only.
        const bool system = !rest.empty() && rest[0] == '<';
        const char close = system ? '>' : '"';
        if (rest.size() < 2 || (!system && rest[0] != '"') || rest.find(close, 1) == std::string::npos)
          throw Error(where() + "bad #include");
        const std::string spelled = rest.substr(0, rest.find(close, 1) + 1);
        fs::path found = Find(spelled.substr(1, spelled.size() - 2), file.parent_path(), !system);
        if (found.empty()) throw Error(where() + "cannot find include file " + spelled);
        const std::string ext = Lower(found.extension().string());
        bool header = ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".c" || ext == ".cpp";
        Run(found, directivesOnly || header);
      } else if (word == "pragma" || word == "line") {
      } else if (word == "error") {
        throw Error(where() + "#error " + rest);
      } else {
        throw Error(where() + "unknown directive #" + word);
      }
    }
    if (!conds.empty()) throw Error(file.string() + ": #if without #endif");
    --depth_;
  }

  // The value of a name #defined by the script, its headers or the options.
  std::optional<std::string> Lookup(const std::string& name) const {
    auto it = defines_.find(name);
    if (it != defines_.end()) return it->second;
    return std::nullopt;
  }

  std::vector<Line> lines;
  std::set<std::string> dependencies;

 private:
  static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  }
  static std::string FirstWord(const std::string& s) {
    size_t n = 0;
    while (n < s.size() && (std::isalnum(static_cast<unsigned char>(s[n])) || s[n] == '_')) ++n;
    return s.substr(0, n);
  }

  // Removes // and /* */ comments outside string literals, keeping lines.
  static std::vector<std::string> StripComments(const std::string& raw) {
    std::vector<std::string> out(1);
    bool block = false, string = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == '\n') {
        out.emplace_back();
        string = false;
        continue;
      }
      if (block) {
        if (c == '*' && i + 1 < raw.size() && raw[i + 1] == '/') {
          block = false;
          ++i;
        }
        continue;
      }
      if (string) {
        out.back() += c;
        if (c == '\\' && i + 1 < raw.size() && raw[i + 1] != '\n') out.back() += raw[++i];
        else if (c == '"') string = false;
        continue;
      }
      if (c == '"') string = true;
      if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/') {
        while (i + 1 < raw.size() && raw[i + 1] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
        block = true;
        ++i;
        continue;
      }
      out.back() += c;
    }
    return out;
  }

  // `name` in `from` when `besideFirst`, then in the include folders; in
  // each folder a file whose name differs only in case is found too (its
  // folders must be spelled right), as on the device's build machines.
  fs::path Find(const std::string& name, const fs::path& from, bool besideFirst) const {
    std::vector<fs::path> folders;
    if (besideFirst) folders.push_back(from);
    folders.insert(folders.end(), includes_.begin(), includes_.end());
    for (const fs::path& dir : folders) {
      if (files_.Exists(dir / name)) return dir / name;
      const fs::path spelled = dir / name;
      for (const std::string& entry : files_.List(spelled.parent_path()))
        if (Lower(entry) == Lower(spelled.filename().string())) return spelled.parent_path() / entry;
    }
    return {};
  }

  // "defined(X)" / "defined X" become 1 or 0; the rest is evaluated as a
  // resource expression.
  bool Condition(const std::string& text, const std::string& where);

  std::vector<fs::path> includes_;
  std::map<std::string, std::string> defines_;
  const selenodia::rc::RcFiles& files_;
  int depth_ = 0;
};

// ---- Tokens -------------------------------------------------------------

enum class Kind { Name, Number, String, Punct, End };

struct Token {
  Kind kind = Kind::End;
  std::string text;     // name, punctuation, or the string's UTF-8 value
  long long value = 0;  // number
  bool longSuffix = false;
  std::string file;
  int line = 0;
};

// Strict UTF-8 reading: a resource script with malformed text is an error
// at its place, never text with replacement characters.
std::u16string Utf16(const std::string& s, const std::string& where) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t len;
    if (!selenodia::text::DecodeUtf8(s, i, &c, &len) || selenodia::text::IsSurrogate(c))
      throw Error(where + "text is not UTF-8");
    selenodia::text::AppendUtf16(&out, c);
    i += len;
  }
  return out;
}

class Lexer {
 public:
  Lexer(const std::vector<Line>& lines, const Preprocessor& pp) : pp_(pp) {
    for (const Line& line : lines) Scan(line);
    Token end;
    end.kind = Kind::End;
    if (!lines.empty()) {
      end.file = lines.back().file;
      end.line = lines.back().number;
    }
    tokens_.push_back(end);
  }

  const Token& Peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
  Token Next() {
    Token t = Peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }

 private:
  void Scan(const Line& line, int depth = 0) {
    const std::string& s = line.text;
    std::string where = line.file + ":" + std::to_string(line.number) + ": ";
    size_t i = 0;
    while (i < s.size()) {
      char c = s[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      Token t;
      t.file = line.file;
      t.line = line.number;
      if ((c == 'L' || c == 'u') && i + 1 < s.size() && s[i + 1] == '"') {
        ++i;
        c = '"';
      }
      if (c == '"') {
        t.kind = Kind::String;
        ++i;
        for (;;) {
          if (i >= s.size()) throw Error(where + "unterminated string");
          char d = s[i++];
          if (d == '"') {
            if (i < s.size() && s[i] == '"') {
              t.text += '"';
              ++i;
              continue;
            }
            break;
          }
          if (d == '\\' && i < s.size()) {
            char e = s[i++];
            switch (e) {
              case 'n': t.text += '\n'; break;
              case 't': t.text += '\t'; break;
              case 'r': t.text += '\r'; break;
              case 'a': t.text += '\b'; break;  // rc's \a: the right-alignment mark in menus
              case '0': t.text += '\0'; break;
              case '\\': t.text += '\\'; break;
              case '"': t.text += '"'; break;
              default: t.text += '\\'; t.text += e;
            }
            continue;
          }
          t.text += d;
        }
        // Adjacent strings join, as in C.
        if (!tokens_.empty() && tokens_.back().kind == Kind::String && joinNext_) {
          tokens_.back().text += t.text;
          continue;
        }
        tokens_.push_back(t);
        joinNext_ = true;
        continue;
      }
      joinNext_ = false;
      if (std::isdigit(static_cast<unsigned char>(c))) {
        size_t start = i;
        while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
        std::string n = s.substr(start, i - start);
        while (!n.empty() && (n.back() == 'L' || n.back() == 'l' || n.back() == 'U' || n.back() == 'u')) {
          if (n.back() == 'L' || n.back() == 'l') t.longSuffix = true;
          n.pop_back();
        }
        t.kind = Kind::Number;
        try {
          size_t used = 0;
          t.value = std::stoll(n, &used, 0);
          if (used != n.size()) throw Error("");
        } catch (...) {
          throw Error(where + "bad number '" + s.substr(start, i - start) + "'");
        }
        tokens_.push_back(t);
        continue;
      }
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t start = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        std::string name = s.substr(start, i - start);
        if (auto value = pp_.Lookup(name)) {
          if (depth > 16) throw Error(where + "macro '" + name + "' expands into itself");
          Scan(Line{*value, line.file, line.number}, depth + 1);
          continue;
        }
        t.kind = Kind::Name;
        t.text = name;
        tokens_.push_back(t);
        continue;
      }
      if (std::string("{},|+-()~&*/%!=<>^").find(c) == std::string::npos)
        throw Error(where + "unexpected character '" + Shown(std::string(1, c)) + "'");
      t.kind = Kind::Punct;
      t.text = std::string(1, c);
      static const std::set<std::string> pairs = {"==", "!=", "<=", ">=", "<<", ">>", "&&", "||"};
      if (i + 1 < s.size() && pairs.count(s.substr(i, 2))) {
        t.text = s.substr(i, 2);
        ++i;
      }
      ++i;
      tokens_.push_back(t);
    }
  }

  const Preprocessor& pp_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  bool joinNext_ = false;
};

// ---- Expressions --------------------------------------------------------

// Integer expressions of C (| ^ & == != < > + - * / % ~ ! and parentheses)
// over numbers and constants; `NOT x` (resource style syntax) yields x in
// `notBits`, to be cleared from the default style. Arithmetic is 64-bit
// and wraps around; a shift count outside 0..63 is an error, and so is
// nesting deeper than kMaxNesting (each level is a call). Condition()
// reads the expression of an #if: || and && besides, and a name that no
// #define gives a value is 0, as in C.
class Expr {
 public:
  static constexpr int kMaxNesting = 256;

  explicit Expr(Lexer& lex) : lex_(lex) {}

  long long Condition() {
    condition_ = true;
    long long v = LogicalOr();
    if (lex_.Peek().kind != Kind::End) throw At(lex_.Peek(), "unexpected '" + Shown(lex_.Peek().text) + "'");
    return v;
  }

  long long Parse(long long* notBits = nullptr) {
    long long value = 0;
    bool any = false;
    for (;;) {
      if (IsName(lex_.Peek(), "NOT")) {
        lex_.Next();
        long long bits = Unary();
        if (!notBits) throw At(lex_.Peek(), "NOT is only allowed in styles");
        *notBits |= bits;
        value &= ~bits;
      } else {
        long long v = Xor();
        value = any ? (value | v) : v;
      }
      any = true;
      if (lex_.Peek().kind == Kind::Punct && lex_.Peek().text == "|") {
        lex_.Next();
        continue;
      }
      return value;
    }
  }

  static Error At(const Token& t, const std::string& message) {
    return Error(t.file + ":" + std::to_string(t.line) + ": " + message);
  }
  static bool IsName(const Token& t, const char* name) {
    if (t.kind != Kind::Name) return false;
    std::string u = t.text;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u == name;
  }

 private:
  bool Punct(const char* p) {
    if (lex_.Peek().kind == Kind::Punct && lex_.Peek().text == p) {
      lex_.Next();
      return true;
    }
    return false;
  }
  // Both sides are read (an #if has no side effects to skip).
  long long LogicalOr() {
    long long v = LogicalAnd();
    while (Punct("||")) v = LogicalAnd() || v;
    return v;
  }
  long long LogicalAnd() {
    long long v = BitOr();
    while (Punct("&&")) v = BitOr() && v;
    return v;
  }
  long long BitOr() {
    long long v = Xor();
    while (Punct("|")) v |= Xor();
    return v;
  }
  long long Xor() {
    long long v = And();
    while (Punct("^")) v ^= And();
    return v;
  }
  long long And() {
    long long v = Equality();
    while (lex_.Peek().kind == Kind::Punct && lex_.Peek().text == "&") {
      lex_.Next();
      v &= Equality();
    }
    return v;
  }
  long long Equality() {
    long long v = Relation();
    for (;;) {
      if (Punct("==")) v = v == Relation();
      else if (Punct("!=")) v = v != Relation();
      else return v;
    }
  }
  long long Relation() {
    long long v = Shift();
    for (;;) {
      if (Punct("<")) v = v < Shift();
      else if (Punct(">")) v = v > Shift();
      else if (Punct("<=")) v = v <= Shift();
      else if (Punct(">=")) v = v >= Shift();
      else return v;
    }
  }
  // Two's complement results of 64 bits.
  static long long Wrap(unsigned long long v) { return static_cast<long long>(v); }
  static unsigned long long Bits(long long v) { return static_cast<unsigned long long>(v); }

  long long Shift() {
    long long v = Sum();
    for (;;) {
      const bool left = IsPunctText("<<");
      if (!left && !IsPunctText(">>")) return v;
      Token t = lex_.Next();
      const long long n = Sum();
      if (n < 0 || n > 63) throw At(t, "shift count " + std::to_string(n) + " outside 0..63");
      v = left ? Wrap(Bits(v) << n) : v >> n;
    }
  }
  long long Sum() {
    long long v = Product();
    for (;;) {
      if (Punct("+")) v = Wrap(Bits(v) + Bits(Product()));
      else if (Punct("-")) v = Wrap(Bits(v) - Bits(Product()));
      else return v;
    }
  }
  long long Product() {
    long long v = Unary();
    for (;;) {
      if (Punct("*")) {
        v = Wrap(Bits(v) * Bits(Unary()));
      } else if (lex_.Peek().kind == Kind::Punct && lex_.Peek().text == "/") {
        Token t = lex_.Next();
        long long d = Unary();
        if (d == 0) throw At(t, "division by zero");
        v = d == -1 ? Wrap(0 - Bits(v)) : v / d;
      } else if (lex_.Peek().kind == Kind::Punct && lex_.Peek().text == "%") {
        Token t = lex_.Next();
        long long d = Unary();
        if (d == 0) throw At(t, "division by zero");
        v = d == -1 ? 0 : v % d;
      } else {
        return v;
      }
    }
  }
  bool IsPunctText(const char* p) const { return lex_.Peek().kind == Kind::Punct && lex_.Peek().text == p; }

  // Counts the levels of Unary() calls that are open.
  struct Nesting {
    Nesting(int& depth, const Token& at) : depth_(depth) {
      if (++depth_ > kMaxNesting) throw At(at, "expression nested too deeply");
    }
    ~Nesting() { --depth_; }
    int& depth_;
  };

  long long Unary() {
    Nesting nesting(depth_, lex_.Peek());
    if (Punct("-")) return Wrap(0 - Bits(Unary()));
    if (Punct("+")) return Unary();
    if (Punct("~")) return ~Unary();
    if (Punct("!")) return !Unary();
    Token t = lex_.Next();
    if (t.kind == Kind::Number) return t.value;
    if (t.kind == Kind::Punct && t.text == "(") {
      long long v = condition_ ? LogicalOr() : Parse();
      if (!Punct(")")) throw At(lex_.Peek(), "')' expected");
      return v;
    }
    if (t.kind == Kind::Name && condition_) return 0;
    if (t.kind == Kind::Name) throw At(t, "unknown name '" + t.text + "'");
    throw At(t, "number expected");
  }

  Lexer& lex_;
  int depth_ = 0;
  bool condition_ = false;
};

bool Preprocessor::Condition(const std::string& text, const std::string& where) {
  std::string s;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 7, "defined") == 0 && (i + 7 >= text.size() || !std::isalnum(static_cast<unsigned char>(text[i + 7])))) {
      size_t j = i + 7;
      while (j < text.size() && (text[j] == ' ' || text[j] == '(')) ++j;
      std::string name = FirstWord(text.substr(j));
      j += name.size();
      while (j < text.size() && (text[j] == ' ' || text[j] == ')')) ++j;
      s += defines_.count(name) ? " 1 " : " 0 ";
      i = j;
    } else {
      s += text[i++];
    }
  }
  Lexer lex({Line{s, where, 0}}, *this);
  try {
    Expr e(lex);
    return e.Condition() != 0;
  } catch (const Error&) {
    throw Error(where + "cannot evaluate #if " + text);
  }
}

// Every resource is written with the template writer's little-endian
// appender.
using dt::Bytes;

// A type or a name: an integer id or an upper-cased string.
struct Id {
  bool numeric = true;
  uint32_t number = 0;
  std::u16string name;
  bool operator<(const Id& o) const {
    if (numeric != o.numeric) return numeric;
    return numeric ? number < o.number : name < o.name;
  }
};

struct Resource {
  Id type, name;
  uint32_t language;
  std::vector<uint8_t> data;
  std::string where;
};

// ---- Parser -------------------------------------------------------------

class Compiler {
 public:
  Compiler(Lexer& lex, const selenodia::rc::RcFiles& files, const std::vector<fs::path>& includes)
      : lex_(lex), expr_(lex), files_(files), includes_(includes) {}

  void Run() {
    while (lex_.Peek().kind != Kind::End) Statement();
    for (auto& [key, strings] : stringBlocks_) {
      Resource r;
      r.type = Id{true, 6, {}};
      r.name = Id{true, key.second, {}};
      r.language = key.first;
      Bytes b;
      for (int i = 0; i < 16; ++i) {
        b.Word(static_cast<uint32_t>(strings[i].size()));
        b.Text(strings[i], false);
      }
      r.data = b.data;
      resources.push_back(r);
    }
  }

  std::vector<Resource> resources;

 private:
  using E = Expr;

  Error At(const Token& t, const std::string& m) { return E::At(t, m); }
  bool IsName(const char* n) { return E::IsName(lex_.Peek(), n); }
  bool IsPunct(const char* p) { return lex_.Peek().kind == Kind::Punct && lex_.Peek().text == p; }
  void SkipComma() {
    if (IsPunct(",")) lex_.Next();
  }
  void Expect(const char* p) {
    if (!IsPunct(p)) throw At(lex_.Peek(), std::string("'") + p + "' expected");
    lex_.Next();
  }
  void Begin() {
    if (IsName("BEGIN")) lex_.Next();
    else Expect("{");
  }
  bool AtEnd() {
    if (IsName("END") || IsPunct("}")) {
      lex_.Next();
      return true;
    }
    if (lex_.Peek().kind == Kind::End) throw At(lex_.Peek(), "END expected");
    return false;
  }
  long long Number() { return expr_.Parse(); }
  std::u16string String() {
    Token t = lex_.Next();
    if (t.kind != Kind::String) throw At(t, "string expected");
    return Utf16(t.text, t.file + ":" + std::to_string(t.line) + ": ");
  }
  std::string Where(const Token& t) { return t.file + ":" + std::to_string(t.line); }

  static bool MemoryOption(const Token& t) {
    for (const char* o : {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "SHARED",
                          "NONSHARED"})
      if (E::IsName(t, o)) return true;
    return false;
  }

  // LANGUAGE, CHARACTERISTICS, VERSION and memory options before a body.
  bool CommonOption(uint32_t* language) {
    if (MemoryOption(lex_.Peek())) {
      lex_.Next();
      return true;
    }
    if (IsName("LANGUAGE")) {
      lex_.Next();
      *language = Language();
      return true;
    }
    if (IsName("CHARACTERISTICS") || IsName("VERSION")) {
      lex_.Next();
      Number();
      return true;
    }
    return false;
  }

  uint32_t Language() {
    long long primary = Number();
    Expect(",");
    long long sub = Number();
    return static_cast<uint32_t>(((sub & 0x3F) << 10) | (primary & 0x3FF));
  }

  void Statement() {
    if (IsName("LANGUAGE")) {
      lex_.Next();
      language_ = Language();
      return;
    }
    if (IsName("STRINGTABLE")) {
      lex_.Next();
      StringTable();
      return;
    }
    if (E::IsName(lex_.Peek(1), "TEXTINCLUDE") || E::IsName(lex_.Peek(1), "DESIGNINFO")) {
      // The resource editor's own notes (its include lines, its guides):
      // nothing of them goes into the library.
      lex_.Next();
      lex_.Next();
      uint32_t ignored = language_;
      while (CommonOption(&ignored)) {
      }
      SkipBlock();
      return;
    }
    Token nameToken = lex_.Next();
    Id name;
    if (nameToken.kind == Kind::Number) {
      name.number = static_cast<uint32_t>(nameToken.value);
    } else if (nameToken.kind == Kind::Name || nameToken.kind == Kind::String) {
      // A name no #define gives a number is the resource's name.
      name.numeric = false;
      name.name = Utf16(nameToken.text, Where(nameToken) + ": ");
      for (char16_t& c : name.name)
        if (c < 0x80) c = static_cast<char16_t>(std::toupper(c));
    } else {
      throw At(nameToken, "resource name expected");
    }
    if (name.numeric && (name.number == 0 || name.number > 0xFFFF)) throw At(nameToken, "resource id out of range");
    Token type = lex_.Peek();
    Resource r;
    r.name = name;
    r.language = language_;
    r.where = Where(nameToken);
    if (IsName("MENU")) {
      lex_.Next();
      r.type = Id{true, 4, {}};
      r.data = Menu(&r.language);
    } else if (IsName("DIALOG") || IsName("DIALOGEX")) {
      bool ex = IsName("DIALOGEX");
      lex_.Next();
      r.type = Id{true, 5, {}};
      r.data = Dialog(ex, &r.language);
    } else if (IsName("VERSIONINFO")) {
      lex_.Next();
      r.type = Id{true, 16, {}};
      r.data = VersionInfo(&r.language);
    } else if (IsName("ICON")) {
      lex_.Next();
      r.type = Id{true, 14, {}};
      r.data = Icon(&r.language, r.where);
    } else if (IsName("BITMAP")) {
      lex_.Next();
      r.type = Id{true, 2, {}};
      r.data = Bitmap(&r.language);
    } else {
      throw At(type, "unsupported resource type '" + Shown(type.text) + "'");
    }
    for (const Resource& other : resources)
      if (!(other.type < r.type) && !(r.type < other.type) && !(other.name < r.name) && !(r.name < other.name) &&
          other.language == r.language)
        throw At(nameToken, "resource defined twice (first at " + other.where + ")");
    resources.push_back(std::move(r));
  }

  // A BEGIN/END (or { }) block with all it holds, nested blocks included.
  void SkipBlock() {
    Begin();
    for (int depth = 1; depth > 0;) {
      if (lex_.Peek().kind == Kind::End) throw At(lex_.Peek(), "END expected");
      if (IsName("BEGIN") || IsPunct("{")) ++depth;
      else if (IsName("END") || IsPunct("}")) --depth;
      lex_.Next();
    }
  }

  // ---- Files: icons and bitmaps
  // The file a resource statement names, written with / or \ between
  // components: an absolute path as it is, else beside the script that
  // names it, then in the include folders. Its bytes.
  std::string ResourceFile(uint32_t* language) {
    while (CommonOption(language)) {
    }
    Token t = lex_.Next();
    if (t.kind != Kind::String && t.kind != Kind::Name) throw At(t, "file name expected");
    std::string spelled = t.text;
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    std::vector<fs::path> candidates;
    if (fs::path(spelled).is_absolute()) {
      candidates.push_back(spelled);
    } else {
      candidates.push_back(fs::path(t.file).parent_path() / spelled);
      for (const fs::path& dir : includes_) candidates.push_back(dir / spelled);
    }
    for (const fs::path& path : candidates) {
      std::string bytes;
      if (files_.Exists(path) && files_.Read(path, &bytes)) {
        dependencies.insert(fs::absolute(path).lexically_normal().string());
        return bytes;
      }
    }
    throw At(t, "cannot open file \"" + Shown(t.text) + "\"");
  }

  static uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
  }

  // An .ico file: each image becomes an RT_ICON resource of its own (ids
  // counted from 1 over the script), and the statement's resource is the
  // RT_GROUP_ICON directory that names them. Planes and bit count left 0
  // in the file's directory are read from the image's header.
  std::vector<uint8_t> Icon(uint32_t* language, const std::string& where) {
    Token at = lex_.Peek();
    const std::string ico = ResourceFile(language);
    if (ico.size() < 6 || Le(ico, 0, 2) != 0 || Le(ico, 2, 2) != 1) throw At(at, "not an icon file");
    const uint32_t count = Le(ico, 4, 2);
    if (count == 0 || ico.size() < 6 + 16 * size_t{count}) throw At(at, "icon file directory cut short");
    Bytes group;
    group.Word(0);
    group.Word(1);
    group.Word(count);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t e = 6 + 16 * size_t{i};
      const uint32_t size = Le(ico, e + 8, 4), offset = Le(ico, e + 12, 4);
      if (offset > ico.size() || size > ico.size() - offset || size < 16) throw At(at, "icon image outside the file");
      uint32_t planes = Le(ico, e + 4, 2), bits = Le(ico, e + 6, 2);
      if (Le(ico, offset, 4) == 40) {
        if (planes == 0) planes = Le(ico, offset + 12, 2);
        if (bits == 0) bits = Le(ico, offset + 14, 2);
      }
      if (++iconIds_ > 0xFFFF) throw At(at, "more than 65535 icon images");
      Resource image;
      image.type = Id{true, 3, {}};
      image.name = Id{true, iconIds_, {}};
      image.language = *language;
      image.where = where;
      image.data.assign(ico.begin() + offset, ico.begin() + offset + size);
      resources.push_back(std::move(image));
      for (size_t k = 0; k < 4; ++k) group.Byte(static_cast<uint8_t>(ico[e + k]));  // width, height, colours, 0
      group.Word(planes);
      group.Word(bits);
      group.Dword(size);
      group.Word(iconIds_);
    }
    return group.data;
  }

  // A .bmp file: the resource is the file without its BITMAPFILEHEADER.
  std::vector<uint8_t> Bitmap(uint32_t* language) {
    Token at = lex_.Peek();
    const std::string bmp = ResourceFile(language);
    if (bmp.size() < 14 + 40 || bmp.compare(0, 2, "BM") != 0) throw At(at, "not a bitmap file");
    return std::vector<uint8_t>(bmp.begin() + 14, bmp.end());
  }

 public:
  std::set<std::string> dependencies;  // the icon and bitmap files read

 private:

  void StringTable() {
    uint32_t language = language_;
    while (CommonOption(&language)) {
    }
    Begin();
    while (!AtEnd()) {
      Token at = lex_.Peek();
      long long id = Number();
      SkipComma();
      std::u16string text = String();
      if (id < 0 || id > 0xFFFF) throw At(at, "string id out of range");
      auto& block = stringBlocks_[{language, static_cast<uint32_t>(id / 16 + 1)}];
      if (block.empty()) block.resize(16);
      auto key = std::make_pair(language, static_cast<uint32_t>(id));
      if (!stringIds_.insert(key).second) throw At(at, "string " + std::to_string(id) + " defined twice");
      block[static_cast<size_t>(id % 16)] = text;
    }
  }

  // ---- Menus
  struct MenuItem {
    uint32_t flags = 0;
    uint32_t id = 0;
    std::u16string text;
    bool popup = false;
    std::vector<MenuItem> children;
  };

  uint32_t MenuOptions() {
    uint32_t flags = 0;
    while (IsPunct(",") || lex_.Peek().kind == Kind::Name) {
      if (IsPunct(",")) {
        lex_.Next();
        continue;
      }
      if (IsName("CHECKED")) flags |= 0x0008;
      else if (IsName("GRAYED")) flags |= 0x0001;
      else if (IsName("INACTIVE")) flags |= 0x0002;
      else if (IsName("MENUBREAK")) flags |= 0x0040;
      else if (IsName("MENUBARBREAK")) flags |= 0x0020;
      else if (IsName("HELP")) flags |= 0x4000;
      else break;
      lex_.Next();
    }
    return flags;
  }

  // Popups nest as deep as the platform's menu reader takes them.
  static constexpr int kMaxMenuDepth = 16;

  std::vector<MenuItem> MenuItems(int depth = 0) {
    if (depth > kMaxMenuDepth) throw At(lex_.Peek(), "popups nested more than 16 deep");
    std::vector<MenuItem> items;
    Begin();
    while (!AtEnd()) {
      MenuItem item;
      if (IsName("MENUITEM")) {
        lex_.Next();
        if (IsName("SEPARATOR")) {
          lex_.Next();
        } else {
          item.text = String();
          SkipComma();
          item.id = static_cast<uint32_t>(Number()) & 0xFFFF;
          item.flags = MenuOptions();
        }
      } else if (IsName("POPUP")) {
        lex_.Next();
        item.popup = true;
        item.text = String();
        item.flags = MenuOptions() | 0x0010;
        item.children = MenuItems(depth + 1);
      } else {
        throw At(lex_.Peek(), "MENUITEM or POPUP expected");
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  static void WriteMenu(Bytes& b, const std::vector<MenuItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItem& item = items[i];
      uint32_t flags = item.flags | (i + 1 == items.size() ? 0x0080 : 0);
      b.Word(flags);
      if (!item.popup) b.Word(item.id);
      b.Text(item.text);
      if (item.popup) WriteMenu(b, item.children);
    }
  }

  std::vector<uint8_t> Menu(uint32_t* language) {
    while (CommonOption(language)) {
    }
    std::vector<MenuItem> items = MenuItems();
    Bytes b;
    b.Word(0);  // version
    b.Word(0);  // header size
    WriteMenu(b, items);
    return b.data;
  }

  // ---- Dialogs
  using Control = dt::Item;

  // Style expression with the default bits, and "NOT" clearing some.
  uint32_t Style(uint32_t defaults) {
    long long notBits = 0;
    long long v = expr_.Parse(&notBits);
    return static_cast<uint32_t>((defaults | v) & ~notBits);
  }

  Control ParseControl() {
    static const struct {
      const char* keyword;
      uint16_t atom;
      uint32_t style;
      bool hasText;
    } kinds[] = {
        {"LTEXT", dt::kStatic, 0x0 | 0x00020000, true},
        {"RTEXT", dt::kStatic, 0x2 | 0x00020000, true},
        {"CTEXT", dt::kStatic, 0x1 | 0x00020000, true},
        {"EDITTEXT", dt::kEdit, 0x0 | 0x00800000 | 0x00010000, false},
        {"PUSHBUTTON", dt::kButton, 0x0 | 0x00010000, true},
        {"DEFPUSHBUTTON", dt::kButton, 0x1 | 0x00010000, true},
        {"AUTOCHECKBOX", dt::kButton, 0x3 | 0x00010000, true},
        {"CHECKBOX", dt::kButton, 0x2 | 0x00010000, true},
        {"AUTORADIOBUTTON", dt::kButton, 0x9, true},
        {"RADIOBUTTON", dt::kButton, 0x4, true},
        {"GROUPBOX", dt::kButton, 0x7, true},
        {"COMBOBOX", dt::kComboBox, 0x1 | 0x00010000, false},
        {"LISTBOX", dt::kListBox, 0x1 | 0x00800000, false},
    };
    const uint32_t childVisible = 0x40000000 | 0x10000000;
    Control c;
    Token keyword = lex_.Next();
    if (E::IsName(keyword, "CONTROL")) {
      ControlText(c);
      SkipComma();
      c.id = static_cast<uint32_t>(Number());
      Expect(",");
      Token cls = lex_.Next();
      std::string className = cls.text;
      for (char& ch : className) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      static const std::map<std::string, uint16_t> atoms = {
          {"BUTTON", dt::kButton},   {"EDIT", dt::kEdit},           {"STATIC", dt::kStatic},
          {"LISTBOX", dt::kListBox}, {"SCROLLBAR", dt::kScrollBar}, {"COMBOBOX", dt::kComboBox}};
      if (cls.kind != Kind::String && cls.kind != Kind::Name) throw At(cls, "control class expected");
      auto atom = atoms.find(className);
      if (atom != atoms.end()) c.className = dt::Ordinal(atom->second);
      else c.className.name = Utf16(cls.text, Where(cls) + ": ");
      Expect(",");
      c.style = Style(childVisible);
      Expect(",");
      Rect(c);
      if (IsPunct(",")) {
        lex_.Next();
        c.exStyle = static_cast<uint32_t>(Number());
      }
      return c;
    }
    for (const auto& k : kinds) {
      if (!E::IsName(keyword, k.keyword)) continue;
      c.className = dt::Ordinal(k.atom);
      if (k.hasText) {
        ControlText(c);
        SkipComma();
      }
      c.id = static_cast<uint32_t>(Number());
      Expect(",");
      Rect(c);
      c.style = childVisible | k.style;
      if (IsPunct(",")) {
        lex_.Next();
        c.style = Style(childVisible | k.style);
        if (IsPunct(",")) {
          lex_.Next();
          c.exStyle = static_cast<uint32_t>(Number());
        }
      }
      return c;
    }
    throw At(keyword, "unsupported control '" + Shown(keyword.text) + "'");
  }

  void ControlText(Control& c) {
    if (lex_.Peek().kind == Kind::String) c.text.name = String();
    else c.text = dt::Ordinal(static_cast<uint16_t>(Number()));
  }

  void Rect(Control& c) {
    c.x = static_cast<int>(Number());
    Expect(",");
    c.y = static_cast<int>(Number());
    Expect(",");
    c.cx = static_cast<int>(Number());
    Expect(",");
    c.cy = static_cast<int>(Number());
  }

  std::vector<uint8_t> Dialog(bool ex, uint32_t* language) {
    dt::Template t;
    t.ex = ex;
    while (MemoryOption(lex_.Peek())) lex_.Next();
    t.x = static_cast<int>(Number());
    Expect(",");
    t.y = static_cast<int>(Number());
    Expect(",");
    t.cx = static_cast<int>(Number());
    Expect(",");
    t.cy = static_cast<int>(Number());
    if (ex && IsPunct(",")) {
      lex_.Next();
      t.helpId = static_cast<uint32_t>(Number());
    }
    t.style = 0x80000000 | 0x00800000 | 0x00080000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
    bool hasCaption = false;
    for (;;) {
      if (CommonOption(language)) continue;
      if (IsName("STYLE")) {
        lex_.Next();
        t.style = Style(0);
      } else if (IsName("EXSTYLE")) {
        lex_.Next();
        t.exStyle = static_cast<uint32_t>(Number());
      } else if (IsName("CAPTION")) {
        lex_.Next();
        t.caption = String();
        hasCaption = true;
      } else if (IsName("FONT")) {
        lex_.Next();
        dt::Font& font = t.font.emplace();
        font.pointSize = static_cast<uint16_t>(Number());
        Expect(",");
        font.face = String();
        if (ex && IsPunct(",")) {
          lex_.Next();
          font.weight = static_cast<uint16_t>(Number());
          if (IsPunct(",")) {
            lex_.Next();
            font.italic = static_cast<uint8_t>(Number());
            if (IsPunct(",")) {
              lex_.Next();
              font.charset = static_cast<uint8_t>(Number());
            }
          }
        }
      } else if (IsName("CLASS")) {
        lex_.Next();
        t.className.name = String();
      } else if (IsName("MENU")) {
        lex_.Next();
        Token m = lex_.Next();
        if (m.kind == Kind::Number) t.menu = dt::Ordinal(static_cast<uint16_t>(m.value));
        else t.menu.name = Utf16(m.text, Where(m) + ": ");
      } else {
        break;
      }
    }
    if (hasCaption) t.style |= 0x00C00000;  // WS_CAPTION
    Begin();
    while (!AtEnd()) t.items.push_back(ParseControl());
    return dt::Write(t);
  }

  // ---- Version information
  // One node of the VS_VERSIONINFO tree: header, key, value, children.
  struct Node {
    std::u16string key;
    bool text = true;
    std::vector<uint8_t> value;
    uint32_t valueLength = 0;  // in WCHARs for text, bytes for binary
    std::vector<Node> children;
  };

  static void WriteNode(Bytes& b, const Node& n) {
    b.Align4();
    size_t start = b.size();
    b.Word(0);
    b.Word(n.valueLength);
    b.Word(n.text ? 1 : 0);
    b.Text(n.key);
    b.Align4();
    b.data.insert(b.data.end(), n.value.begin(), n.value.end());
    for (const Node& child : n.children) WriteNode(b, child);
    b.SetWord(start, static_cast<uint32_t>(b.size() - start));
  }

  static constexpr int kMaxBlockDepth = 32;

  std::vector<Node> VersionBlock(int depth = 0) {
    if (depth > kMaxBlockDepth) throw At(lex_.Peek(), "version blocks nested more than 32 deep");
    std::vector<Node> nodes;
    Begin();
    while (!AtEnd()) {
      Node n;
      if (IsName("BLOCK")) {
        lex_.Next();
        n.key = String();
        n.children = VersionBlock(depth + 1);
      } else if (IsName("VALUE")) {
        lex_.Next();
        n.key = String();
        bool first = true;
        while (IsPunct(",") || first) {
          if (IsPunct(",")) lex_.Next();
          first = false;
          if (lex_.Peek().kind == Kind::String) {
            std::u16string s = String();
            Bytes v;
            v.Text(s);
            n.value.insert(n.value.end(), v.data.begin(), v.data.end());
            n.valueLength += static_cast<uint32_t>(s.size() + 1);
          } else {
            bool isLong = lex_.Peek().longSuffix;
            long long number = Number();
            Bytes v;
            if (isLong) v.Dword(static_cast<uint32_t>(number));
            else v.Word(static_cast<uint32_t>(number));
            n.text = false;
            n.value.insert(n.value.end(), v.data.begin(), v.data.end());
            n.valueLength += static_cast<uint32_t>(v.size());
          }
        }
      } else {
        throw At(lex_.Peek(), "BLOCK or VALUE expected");
      }
      nodes.push_back(std::move(n));
    }
    return nodes;
  }

  std::vector<uint8_t> VersionInfo(uint32_t* language) {
    uint32_t fixed[13] = {0xFEEF04BD, 0x00010000, 0, 0, 0, 0, 0x3F, 0, 0x4, 0x2, 0, 0, 0};
    for (;;) {
      if (CommonOption(language)) continue;
      auto quad = [&](int at) {
        long long v[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
          v[i] = Number();
          if (i < 3 && !IsPunct(",")) break;
          if (i < 3) lex_.Next();
        }
        fixed[at] = static_cast<uint32_t>(((v[0] & 0xFFFF) << 16) | (v[1] & 0xFFFF));
        fixed[at + 1] = static_cast<uint32_t>(((v[2] & 0xFFFF) << 16) | (v[3] & 0xFFFF));
      };
      if (IsName("FILEVERSION")) { lex_.Next(); quad(2); }
      else if (IsName("PRODUCTVERSION")) { lex_.Next(); quad(4); }
      else if (IsName("FILEFLAGSMASK")) { lex_.Next(); fixed[6] = static_cast<uint32_t>(Number()); }
      else if (IsName("FILEFLAGS")) { lex_.Next(); fixed[7] = static_cast<uint32_t>(Number()); }
      else if (IsName("FILEOS")) { lex_.Next(); fixed[8] = static_cast<uint32_t>(Number()); }
      else if (IsName("FILETYPE")) { lex_.Next(); fixed[9] = static_cast<uint32_t>(Number()); }
      else if (IsName("FILESUBTYPE")) { lex_.Next(); fixed[10] = static_cast<uint32_t>(Number()); }
      else break;
    }
    Node root;
    root.key = u"VS_VERSION_INFO";
    root.text = false;
    Bytes v;
    for (uint32_t d : fixed) v.Dword(d);
    root.value = v.data;
    root.valueLength = static_cast<uint32_t>(v.size());
    root.children = VersionBlock();
    Bytes b;
    WriteNode(b, root);
    return b.data;
  }

  Lexer& lex_;
  Expr expr_;
  const selenodia::rc::RcFiles& files_;
  const std::vector<fs::path>& includes_;
  uint32_t iconIds_ = 0;
  uint32_t language_ = 0;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<std::u16string>> stringBlocks_;
  std::set<std::pair<uint32_t, uint32_t>> stringIds_;
};

// ---- Output -------------------------------------------------------------

// The resources as one self-contained block (see selenodia/module.h),
// which the loader can also read from the library file without loading it.
std::vector<uint8_t> Block(const std::vector<Resource>& resources, std::vector<uint32_t>* dataOffsets,
                           std::vector<std::pair<uint32_t, uint32_t>>* nameOffsets) {
  Bytes b;
  b.Dword(0x43535253);  // "SRSC"
  b.Dword(1);
  b.Dword(static_cast<uint32_t>(resources.size()));
  size_t table = b.size();
  for (size_t i = 0; i < resources.size() * 7; ++i) b.Dword(0);
  auto setDword = [&](size_t at, uint32_t v) {
    b.SetWord(at, v & 0xFFFF);
    b.SetWord(at + 2, v >> 16);
  };
  for (size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    size_t entry = table + i * 28;
    auto name = [&](const Id& id) -> uint32_t {
      if (id.numeric) return 0;
      b.Align4();
      uint32_t at = static_cast<uint32_t>(b.size());
      b.Text(id.name);
      return at;
    };
    uint32_t typeName = name(r.type), nameName = name(r.name);
    b.Align4();
    uint32_t data = static_cast<uint32_t>(b.size());
    b.data.insert(b.data.end(), r.data.begin(), r.data.end());
    setDword(entry, r.type.number);
    setDword(entry + 4, typeName);
    setDword(entry + 8, r.name.number);
    setDword(entry + 12, nameName);
    setDword(entry + 16, r.language);
    setDword(entry + 20, data);
    setDword(entry + 24, static_cast<uint32_t>(r.data.size()));
    dataOffsets->push_back(data);
    nameOffsets->emplace_back(typeName, nameName);
  }
  b.Align4();
  return b.data;
}

std::string Source(const std::vector<Resource>& resources, const std::string& input) {
  std::vector<uint32_t> dataOffsets;
  std::vector<std::pair<uint32_t, uint32_t>> nameOffsets;
  std::vector<uint8_t> block = Block(resources, &dataOffsets, &nameOffsets);
  std::ostringstream out;
  out << "// Generated by selenodia-rc from " << input << "; do not edit.\n"
      << "#include <selenodia/module.h>\n\n"
      << "namespace {\n"
      << "alignas(4) const unsigned char kBlock[" << block.size()
      << "] __attribute__((section(SELENODIA_RESOURCE_SECTION), used)) = {";
  for (size_t k = 0; k < block.size(); ++k) {
    if (k % 16 == 0) out << "\n   ";
    out << " " << static_cast<unsigned>(block[k]) << ",";
  }
  out << "\n};\n";
  if (!resources.empty()) {
    out << "const SelenodiaResource kEntries[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
      const Resource& r = resources[i];
      auto id = [](const Id& x, uint32_t offset) {
        return x.numeric ? std::to_string(x.number) + ", nullptr"
                         : "0, reinterpret_cast<const char16_t*>(kBlock + " + std::to_string(offset) + ")";
      };
      out << "    {" << id(r.type, nameOffsets[i].first) << ", " << id(r.name, nameOffsets[i].second) << ", "
          << r.language << ", kBlock + " << dataOffsets[i] << ", " << r.data.size() << "},\n";
    }
    out << "};\n";
  }
  out << "}  // namespace\n\n"
      << "extern \"C\" __attribute__((visibility(\"hidden\"))) const SelenodiaResourceTable "
         "selenodia_module_resources = {"
      << resources.size() << ", " << (resources.empty() ? "nullptr" : "kEntries") << "};\n";
  return out.str();
}

}  // namespace

namespace selenodia::rc {

bool RcFiles::Exists(const fs::path& path) const {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::vector<std::string> RcFiles::List(const fs::path& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

bool RcFiles::Read(const fs::path& path, std::string* bytes) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool Compile(const fs::path& input, const RcOptions& options, RcOutput* output, std::string* error) {
  const RcFiles host;
  try {
    const selenodia::rc::RcFiles& files = options.files ? *options.files : host;
    Preprocessor pp(options.includes, options.defines, files);
    pp.Run(input, false);
    Lexer lex(pp.lines, pp);
    Compiler compiler(lex, files, options.includes);
    compiler.Run();
    std::vector<uint32_t> dataOffsets;
    std::vector<std::pair<uint32_t, uint32_t>> nameOffsets;
    output->block = Block(compiler.resources, &dataOffsets, &nameOffsets);
    output->source = Source(compiler.resources, input.string());
    output->dependencies = std::move(pp.dependencies);
    output->dependencies.insert(compiler.dependencies.begin(), compiler.dependencies.end());
  } catch (const Error& e) {
    *error = e.what();
    return false;
  }
  return true;
}

}  // namespace selenodia::rc
