/*
 * selenodia-fuzz-seeds: writes the fuzz targets' seed corpora and the
 * skin dictionary with the project's own code.
 *
 *   selenodia-fuzz-seeds SOURCE_DIR OUTPUT_DIR
 *
 * OUTPUT_DIR receives corpus/TARGET/ files and dict/ini.dict (the skin keys):
 * skins from the skin format's own key table, BMP files from DibImage
 * images, mask files from the mask writer, ".reg" files exported by the
 * registry of a temporary device, code page texts converted by the
 * platform, resource blocks compiled by the resource compiler from the
 * project's own .rc files (SOURCE_DIR), which are seeds themselves with
 * its .def files, and the dialog templates and version blocks of those
 * blocks and of the platform's test libraries; the installer's Cabinets
 * written by its Cabinet writer, the package's own _setup.xml, the probe
 * package's of the installer tests (SOURCE_DIR) and variants of it, and
 * journals written by the installer's journal; scripts, PNG and
 * BMP pictures and settings keys for the Today screen's targets; and the
 * smallest device libraries, one for each of the dynamic linker's symbol
 * hash tables. Run by
 * tools/fuzz.sh --seeds; the output is committed under fuzz/.
 */
#include <windows.h>

#include <elf.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "cab.h"
#include "graphics.h"
#include "journal.h"
#include "mask_writer.h"
#include "package.h"
#include "rc_compiler.h"
#include "selenodia/device.h"
#include "selenodia/module.h"
#include "selenodia/png.h"
#include "selenodia/registry.h"
#include "skin.h"
#include "temp_device.h"

namespace fs = std::filesystem;

namespace {

// The output root. main sets it before it calls a generator, and Write joins corpus paths onto it.
// Resources and DialogsAndVersions also read it, to find the all.rc seed again. The locals called
// out in Cabinets, SettingValue and Text hide it only inside those functions.
fs::path out;

// Target folders are created on demand, and creating one that exists is harmless, so generators
// may call this in any order. Binary mode keeps line ends and NUL bytes exactly as passed, and
// truncation lets a second run replace a seed of the same name. Names must therefore differ within
// a target.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(out / "corpus" / target);
  std::ofstream f(out / "corpus" / target / name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Bytes(const std::vector<BYTE>& v) { return std::string(v.begin(), v.end()); }

// Returns an empty string for a file that cannot be opened as well as for an empty one;
// SetupDocuments uses that to notice a package document that is not there.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- Skins -----------------------------------------------------------

// Every key of the format with a value of its type.
std::string FullSkin(const char* eol) {
  // The name of the section being written. A header is emitted each time the table's section
  // changes, so the keys of one section must stand together in SkinKeys(); otherwise its header
  // would appear more than once.
  std::string text, section;
  for (const SkinKeyInfo& key : SkinKeys()) {
    if (section != key.section) {
      section = key.section;
      // The extra line end separates sections, and is left out before the first one so that the
      // text starts with its header.
      text += std::string(text.empty() ? "" : eol) + "[" + section + "]" + eol;
    }
    // Stays empty for a key type the switch does not list, which would give "Key=" with nothing
    // after it, so a new SkinKeyType needs a case here.
    std::string value;
    switch (key.type) {
      case SkinKeyType::Colour24:
      case SkinKeyType::Colour32: value = "0x10AEFF"; break;
      case SkinKeyType::Int: value = "3"; break;
      case SkinKeyType::Bool: value = "1"; break;
      case SkinKeyType::FontSize: value = "9"; break;
      case SkinKeyType::Enum: value = "1"; break;
      case SkinKeyType::Text: value = "yyyy'/'MM'/'dd dddd"; break;
      case SkinKeyType::File: value = "img\\moon.bmp"; break;
    }
    text += std::string(key.key) + "=" + value + eol;
  }
  return text;
}

// Lines at the edge of the syntax: a key before the first section, spaces inside brackets and
// around the equals sign, an unclosed header, a repeated section, numbers at the 32-bit limits and
// numbers with trailing letters. The last line ends without a line end on purpose, so do not add
// one.
const char kOddSkin[] =
    "Opacity=10\n"
    "[ Panel ]\n"
    "[[Panel]]\n"
    "Color = 5\n"
    "Color= 0x10\n"
    "Color=0x01FF8040 # a comment\n"
    "Opacity=\n"
    "LeftMargin=-3\n"
    "TopMargin=100\n"
    "no equals sign\n"
    "=empty key\n"
    "[Date\n"
    "Visible=yes\n"
    "FontSize=-12\n"
    "HAlignP=-1\n"
    "Type=4294967295\n"
    "Format=\n"
    "[Time]\n"
    "DigitSpacing=0x7FFFFFFF\n"
    "MarkerSpacing=0x80000000\n"
    "LeadingZero=010\n"
    "[Time]\n"
    "DigitSpacing=1\n"
    "[RiseSet]\n"
    "SunBarLightColor=-1\n"
    "FontSize=0xZ\n"
    "[]\n"
    "MoonTextNormalColor=12px";

void Skins() {
  const std::string full = FullSkin("\n");
  // The byte order mark goes in front of the first section header, so a reader that did not skip
  // it would miss that section. The same seed also covers CRLF line ends.
  const std::string crlf = "\xEF\xBB\xBF" + FullSkin("\r\n");
  for (const char* target : {"ini", "skin"}) {
    Write(target, "full.skn", full);
    Write(target, "crlf-bom.skn", crlf);
    Write(target, "odd.skn", kOddSkin);
  }
  // The skin target splits its input at the first NUL: the plug-in's skin,
  // then the user's.
  Write("skin", "layered.skn", full + std::string(1, '\0') + kOddSkin);
  // The separator is built with a count because a "\0" literal would be taken as an empty C string
  // and add nothing. Here the user's half after the NUL is empty.
  Write("skin", "empty-user.skn", full + std::string(1, '\0'));

  // The dictionary: every section and key, and the syntax.
  fs::create_directories(out / "dict");
  std::ofstream dict(out / "dict" / "ini.dict", std::ios::trunc);
  // A dictionary entry is a quoted string on its own line. The CRLF entry goes out as the escape
  // text \x0d\x0a, which the fuzzer decodes, and not as the two raw bytes, which would break the
  // line.
  dict << "# Written by selenodia-fuzz-seeds from the skin format's key table.\n"
       << "\"[\"\n\"]\"\n\"=\"\n\"#\"\n\"\\x0d\\x0a\"\n\"0x\"\n\"-\"\n";
  // The set drops repeats, since a section comes up once for each of its keys and a key name may
  // occur in several sections. It also sorts the words, so the file does not depend on the table's
  // order.
  std::set<std::string> words;
  for (const SkinKeyInfo& key : SkinKeys()) {
    words.insert("[" + std::string(key.section) + "]");
    words.insert(std::string(key.key) + "=");
  }
  // Words go between the quotes unescaped, which holds as long as no section or key name contains
  // a quote or a backslash.
  for (const std::string& w : words) dict << "\"" << w << "\"\n";
}

// ---- Bitmaps ---------------------------------------------------------

// A BMP file of `image`, bottom-up unless `topDown`.
std::string BmpOf(const DibImage& image, bool topDown) {
  // Lays out the 14-byte file header, then the image's own header block, then the rows. headerSize
  // includes the palette: pixels start at 14 + 40 = 54 for a 24-bit image, and at 14 + 40 + 1024 =
  // 1078 for an 8-bit one with 256 colours.
  const int h = image.Height();
  const size_t stride = size_t(image.Stride());
  const size_t headerSize = image.headerSize;
  const size_t off = 14 + headerSize;
  std::string file(off, '\0');
  // Stores a 32-bit value low byte first, as BMP fields are. The bytes of the file header not
  // written through it or as 'B' and 'M' stay zero.
  auto put = [&file](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = static_cast<char>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, uint32_t(off + stride * size_t(h)));
  put(10, uint32_t(off));
  file.replace(14, headerSize, reinterpret_cast<const char*>(image.header), headerSize);
  // Offset 22 is biHeight, 8 bytes into the info header. Callers create their images with a
  // negative height, which marks rows stored from the top, so the bottom-up form needs the
  // positive value here. The sign must agree with the row order chosen in the loop below.
  if (!topDown) put(22, uint32_t(h));
  for (int r = 0; r < h; ++r) {
    // With h = 3 the bottom-up form appends rows 2, 1, 0, and the top-down form 0, 1, 2.
    const int row = topDown ? r : h - 1 - r;
    file.append(reinterpret_cast<const char*>(image.pixels + size_t(row) * stride), stride);
  }
  return file;
}

void Bitmaps() {
  // 256 entries of four bytes in the order blue, green, red, reserved. The fourth byte stays zero,
  // and i * 7 wraps at 256, so entry 40 gets red 280 - 256 = 24.
  std::vector<BYTE> palette(1024);
  for (int i = 0; i < 256; ++i) {
    palette[4 * i] = BYTE(i);
    palette[4 * i + 1] = BYTE(255 - i);
    palette[4 * i + 2] = BYTE(i * 7);
  }
  for (int depth : {8, 16, 24, 32}) {
    // Odd widths make the rows need padding to four bytes: at 24 bits the widths 1, 3 and 5 take
    // 3, 9 and 15 bytes and are stored as 4, 12 and 16.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 4}}) {
      DibImage image;
      image.Create(w, -h, depth, 0, nullptr, depth == 8 ? palette.data() : nullptr);
      // Fills the padding bytes as well as the pixels with a fixed pattern, so the seed has the
      // same bytes each run. Adding the depth makes the pattern start at a different value for
      // each format.
      for (int i = 0; i < image.Stride() * h; ++i) image.pixels[i] = BYTE(i * 37 + depth);
      const std::string name = std::to_string(depth) + "bit-" + std::to_string(w) + "x" + std::to_string(h);
      Write("bitmap", name + ".bmp", BmpOf(image, false));
      // One size per depth is enough for the top-down form, as only the sign of the height and the
      // row order change.
      if (w == 3) Write("bitmap", name + "-topdown.bmp", BmpOf(image, true));
    }
  }
  // A 24-bit file with a 108-byte info header, and an 8-bit one whose
  // palette has 16 entries.
  DibImage image;
  image.Create(2, -2, 24, 0, nullptr, nullptr);
  std::string v4 = BmpOf(image, false);
  // Grows the 40-byte info header to 108 with 68 zero bytes, which moves the pixels. The size and
  // offset fields are patched afterwards because both depend on this insertion.
  v4.insert(14 + 40, std::string(68, '\0'));
  v4[14] = 108;
  // One byte is enough for each field: the offset becomes 14 + 108 = 122, and the file has 122
  // bytes plus two rows of 8, which is 138. The upper bytes were already zero in the unpatched
  // file, whose offset was 54 and size 70.
  v4[10] = char(14 + 108);
  v4[2] = char(v4.size());
  Write("bitmap", "24bit-v4-header.bmp", v4);
  image.Create(4, -2, 8, 0, nullptr, palette.data());
  std::string shortPalette = BmpOf(image, false);
  // Keeps the first 16 entries of four bytes, 64 bytes, and removes the other 960, so the pixels
  // follow the short palette directly.
  shortPalette.erase(14 + 40 + 64, 1024 - 64);
  shortPalette[14 + 32] = 16;  // biClrUsed
  const uint32_t off = 14 + 40 + 64;
  // Both low bytes have to be rewritten here, as the full palette put the pixels at 1078, or
  // 0x436. The new offset is 118, or 0x76, and the second byte must go back from 4 to 0. The file
  // size likewise drops from 1086 to 126.
  shortPalette[10] = char(off & 0xFF);
  shortPalette[11] = char(off >> 8);
  shortPalette[2] = char(shortPalette.size() & 0xFF);
  shortPalette[3] = char(shortPalette.size() >> 8);
  Write("bitmap", "8bit-16-colours.bmp", shortPalette);
}

// ---- Masks -----------------------------------------------------------

void Masks() {
  // Paired by index with names below, so the two lists must keep the same order and length.
  const int codings[] = {kMaskPlain, kMaskRuns, kMaskBackReferences};
  const char* names[] = {"plain", "runs", "backrefs"};
  for (int c = 0; c < 3; ++c) {
    std::vector<MaskFrame> frames;
    // Each file holds four frames of one coding, from phase 0 to 100 percent, so the uniform and
    // the partly lit cases both pass through that coding.
    for (int percent : {0, 25, 50, 100}) {
      const std::vector<BYTE> levels = MakePhaseLevels(16, percent);
      frames.push_back({codings[c], EncodeMaskFrame(MaskHalfOf(levels, 16, 16), codings[c])});
    }
    Write("mask", std::string(names[c]) + ".mask", Bytes(BuildMaskFile(16, 16, frames)));
  }
  // One frame in each coding, odd width and height.
  std::vector<BYTE> levels(15 * 15);
  // Keeps the levels within 0 to 127: pixel 25 gets 125 and pixel 26 gets 130 - 128 = 2. As 5 and
  // 128 share no factor, the sequence repeats only after 128 pixels, which leaves few equal
  // neighbours for the codings to join.
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = BYTE((i * 5) % 128);
  std::vector<MaskFrame> mixed;
  for (int coding : codings) mixed.push_back({coding, EncodeMaskFrame(MaskHalfOf(levels, 15, 15), coding)});
  Write("mask", "mixed-odd.mask", Bytes(BuildMaskFile(15, 15, mixed)));
}

// ---- Registry files --------------------------------------------------

const char kRegUtf8[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; a comment\r\n"
    "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia]\r\n"
    "\"SkinFile\"=\"\\\\Storage Card\\\\Skins\\\\Blue.skn\"\r\n"
    "\"Latitude\"=dword:0221a4c0\r\n"
    "\"Quote\"=\"a \\\"b\\\" c\"\r\n"
    "@=\"default\"\r\n"
    "\"Bytes\"=hex:01,02,ff,\\\r\n"
    "  10,20\r\n"
    "\"Strings\"=hex(7):41,00,00,00,42,00,00,00,00,00\r\n"
    "\"Gone\"=-\r\n"
    "\r\n"
    "[HKLM\\Software\\Microsoft\\Today\\Items\\Selenodia]\r\n"
    "\"Enabled\"=dword:1\r\n"
    "[-HKCR\\Old]\r\n"
    "[HKEY_LOCAL_MACHINE\\nls\\overrides]\r\n"
    "\"SSDte\"=\"yy/MM/dd\"\r\n";

void RegistryFiles() {
  Write("regimport", "utf8.reg", kRegUtf8);
  // The import, the direct registry calls and the export below all work on this device's registry,
  // so it has to be created before the first of them and live until the export is done.
  selenodia::test::TempDevice device;
  std::string error;
  // The text seed must itself import, because the exported seed is built on its keys. A failure
  // ends the run with status 1.
  if (!selenodia::registry::ImportRegFile(kRegUtf8, &error)) {
    std::fprintf(stderr, "seeds: import failed: %s\n", error.c_str());
    std::exit(1);
  }
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Types"), 0, nullptr, 0, 0, nullptr, &key, nullptr);
  // Three bytes cannot be whole UTF-16 units either, so the exporter meets a string with an odd
  // size as well as no terminator.
  const BYTE odd[3] = {'x', 0, 'y'};  // a REG_SZ without its terminator
  RegSetValueExW(key, TEXT("Odd"), 0, REG_SZ, odd, 3);
  const BYTE qword[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Type 11 is REG_QWORD, whose data is eight bytes.
  RegSetValueExW(key, TEXT("Qword"), 0, 11, qword, 8);
  // Two bytes where a REG_DWORD has four, so the exporter sees a size that does not fit its type.
  const BYTE shortDword[2] = {1, 2};
  RegSetValueExW(key, TEXT("ShortDword"), 0, REG_DWORD, shortDword, 2);
  RegSetValueExW(key, TEXT("Empty"), 0, REG_BINARY, nullptr, 0);
  RegCloseKey(key);
  std::string exported;
  if (!selenodia::registry::ExportRegFile(u"", &exported, &error)) {
    std::fprintf(stderr, "seeds: export failed: %s\n", error.c_str());
    std::exit(1);
  }
  Write("regimport", "exported-utf16.reg", exported);
}

// ---- Date and time pictures ------------------------------------------

// The target's layout: locale choice, flags, year, month, day, hour,
// minute, second, then the picture in UTF-16LE.
std::string DateInput(uint8_t locale, uint8_t flags, int year, int month, int day, const std::u16string& picture) {
  // The result is nine fixed bytes followed by two for each UTF-16 unit of the picture, so an
  // empty picture gives exactly nine bytes.
  std::string s;
  s += char(locale);
  s += char(flags);
  // Years count from 1601, the first year of FILETIME, and are stored low byte first: 2019 becomes
  // 418, or 0x1A2, written as A2 01. A year before 1601 would go negative and must not be passed.
  const int y = year - 1601;
  s += char(y & 0xFF);
  s += char(y >> 8);
  // Month and day are stored from zero, so 1 January 1601 has zeros in all four of its date bytes.
  s += char(month - 1);
  s += char(day - 1);
  // The time is the same in each case, 15:07:42: an afternoon hour separates the 12-hour and
  // 24-hour forms, and a single-digit minute separates m from mm.
  s += char(15);
  s += char(7);
  s += char(42);
  for (char16_t c : picture) {
    s += char(c & 0xFF);
    s += char(c >> 8);
  }
  return s;
}

void DatePictures() {
  // The dates sit on calendar edges: 2019-05-01 and 1989-01-08 are the first days of the Reiwa and
  // Heisei eras, 2024-02-29 is a leap day and 1601-01-01 is the earliest date the layout can hold.
  // The "quotes" case has doubled quotes and ends inside an open one.
  struct {
    const char* name;
    uint8_t locale, flags;
    int year, month, day;
    std::u16string picture;
  } const cases[] = {
      {"ja-era", 1, 0x02, 2019, 5, 1, u"gg y'年'M'月'd'日' dddd"},
      {"en-long", 2, 0x00, 2024, 2, 29, u"dddd, MMMM d, yyyy"},
      {"de-genitive", 3, 0x00, 1999, 12, 31, u"d. MMMM yyyy"},
      {"quotes", 2, 0x00, 2000, 1, 1, u"'It''s' yy ''MM'' 'unclosed"},
      {"time", 1, 0x28, 1601, 1, 1, u"hh:mm:ss tt H:m:s t"},
      {"long-default", 1, 0x81, 2010, 6, 15, u""},
      {"short-alt", 1, 0x82, 1989, 1, 8, u""},
      {"th-buddhist", 7, 0x02, 2024, 3, 3, u"ddd d MMM yyyy gg"},
  };
  for (const auto& c : cases) Write("datetime", c.name, DateInput(c.locale, c.flags, c.year, c.month, c.day, c.picture));
}

// ---- Code page texts -------------------------------------------------

std::string Narrow(UINT codePage, const std::u16string& text) {
  // The first call, without a buffer, only returns the number of bytes needed. The length is
  // passed explicitly, so no terminator is counted or written; callers that want one add it
  // themselves. A failed conversion gives an empty string.
  const int n = WideCharToMultiByte(codePage, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), int(text.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void CodePageTexts() {
  // First byte: code page index (932, 1252, UTF-8, ACP, OEM), 0x10 strict,
  // 0x20 precomposed, 0x40 terminated.
  const std::u16string japanese = u"月齢 12.3日 ｶﾀｶﾅ ①";
  const std::u16string western = u"Café €5 – «ÿ»";
  Write("codepage", "932", std::string(1, '\x00') + Narrow(932, japanese));
  // The appended 0x81 is a lead byte in code page 932 and 0x20 is not a valid trail byte, so
  // strict conversion meets a broken pair after a run of good text.
  Write("codepage", "932-strict-bad", std::string(1, '\x10') + Narrow(932, japanese) + "\x81\x20\xFF\xA0");
  // The five bytes at the end are the ones code page 1252 leaves undefined.
  Write("codepage", "1252", std::string(1, '\x21') + Narrow(1252, western) + "\x81\x8D\x8F\x90\x9D");
  // The last character lies outside the Basic Multilingual Plane: four bytes in UTF-8 and a
  // surrogate pair in UTF-16, so the two lengths differ in a way the other characters do not show.
  Write("codepage", "utf8", std::string(1, '\x12') + Narrow(CP_UTF8, japanese + western + u"\U0001F319"));
  // Four kinds of malformed UTF-8: an overlong slash, the encoded surrogate U+D800, U+110000,
  // which is one past the last code point, and a sequence cut off after two of its three bytes.
  // The literal is split because b, c and d are hex digits and would be read as part of the escape
  // before them.
  Write("codepage", "utf8-bad", std::string(1, '\x02') + "a\xC0\xAF" "b\xED\xA0\x80" "c\xF4\x90\x80\x80" "d\xE3\x81");
  // The bytes after the NUL lie beyond the terminator, so a conversion that stops there and one
  // that takes the whole input give different results.
  Write("codepage", "acp-terminated", std::string(1, '\x43') + Narrow(932, japanese) + std::string(1, '\0') + "tail");
}

// ---- Resource scripts, .def files and resource blocks ----------------

const char kAllRc[] =
    "// Every resource type and preprocessor form the compiler knows.\n"
    "#include <windows.h>\n"
    "#include <commctrl.h>\n"
    "#include \"ids.h\"\n"
    "#define IDS_OTHER (IDS_TITLE + 1)\n"
    "#if defined(FUZZ) & (IDS_TITLE == 100)\n"
    "LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\n"
    "#elif 0\n"
    "#error not here\n"
    "#else\n"
    "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
    "#endif\n"
    "STRINGTABLE DISCARDABLE\n"
    "BEGIN\n"
    "    IDS_TITLE \"月齢\"\n"
    "    IDS_OTHER, L\"tab\\there \"\"quoted\"\" \" \"joined\"\n"
    "    65535 \"last\"\n"
    "END\n"
    "IDM_MENU MENU\n"
    "BEGIN\n"
    "    POPUP \"&Menu\"\n"
    "    BEGIN\n"
    "        MENUITEM \"&Switch\\tF1\", 1001, CHECKED\n"
    "        MENUITEM SEPARATOR\n"
    "        POPUP \"More\", GRAYED\n"
    "        BEGIN\n"
    "            MENUITEM \"Options\", 1002\n"
    "        END\n"
    "    END\n"
    "END\n"
    "IDD_OPTIONS DIALOG 0, 0, 160, 100\n"
    "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME | NOT WS_BORDER\n"
    "CAPTION \"Options\"\n"
    "FONT 9, \"Tahoma\"\n"
    "BEGIN\n"
    "    LTEXT \"Latitude:\", IDC_STATIC, 4, 4, 60, 10\n"
    "    EDITTEXT 1100, 70, 4, 80, 12, ES_AUTOHSCROLL\n"
    "    CONTROL \"Show\", 1101, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 20, 80, 10\n"
    "    COMBOBOX 1102, 4, 34, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL\n"
    "    DEFPUSHBUTTON \"OK\", IDOK, 4, 80, 40, 14\n"
    "END\n"
    "501 DIALOGEX 0, 0, 100, 50, 7\n"
    "EXSTYLE WS_EX_CAPTIONOKBTN\n"
    "MENU IDM_MENU\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "    CONTROL \"\", 1200, \"msctls_trackbar32\", TBS_AUTOTICKS, 0, 0, 90, 12, WS_EX_STATICEDGE\n"
    "END\n"
    "VS_VERSION_INFO VERSIONINFO\n"
    " FILEVERSION 1,2,3,4\n"
    " PRODUCTVERSION 1,2\n"
    " FILEFLAGS 0x0L\n"
    " FILEOS VOS_WINCE\n"
    "BEGIN\n"
    "    BLOCK \"StringFileInfo\"\n"
    "    BEGIN\n"
    "        BLOCK \"041104b0\"\n"
    "        BEGIN\n"
    "            VALUE \"FileVersion\", \"1, 2, 3, 4\"\n"
    "        END\n"
    "    END\n"
    "    BLOCK \"VarFileInfo\"\n"
    "    BEGIN\n"
    "        VALUE \"Translation\", 0x411, 1200\n"
    "    END\n"
    "END\n"
    "#include \"extra.rc\"\n";

// The entries differ in one form each: no ordinal, an ordinal without a name, a space after the @,
// a renamed symbol, and data. The last line opens a second EXPORTS and has its first entry on the
// same line.
const char kAllDef[] =
    "; every form the reader knows\n"
    "LIBRARY Everything\n"
    "DESCRIPTION \"ignored\"\n"
    "EXPORTS\n"
    "    Plain\n"
    "    Unnamed @240 NONAME\n"
    "    Spaced @ 241 PRIVATE\n"
    "    Renamed=Internal @9\n"
    "    Table DATA\n"
    "EXPORTS First @1\n";


// A version block with what the project's own scripts leave out: two
// tables and translations, an empty value, a binary value among the
// strings.
const char kVersionRc[] =
    "#include <windows.h>\n"
    "1 VERSIONINFO\n"
    " FILEVERSION 0,9,0,1\n"
    " PRODUCTVERSION 0,9\n"
    " FILEFLAGSMASK 0x3F\n"
    " FILEFLAGS 0x1L\n"
    " FILEOS VOS_WINCE\n"
    " FILETYPE VFT_APP\n"
    "BEGIN\n"
    "    BLOCK \"StringFileInfo\"\n"
    "    BEGIN\n"
    "        BLOCK \"040904b0\"\n"
    "        BEGIN\n"
    "            VALUE \"ProductName\", \"Two tables\"\n"
    "            VALUE \"Comments\", \"\"\n"
    "            VALUE \"Build\", 7, 8\n"
    "        END\n"
    "        BLOCK \"041104b0\"\n"
    "        BEGIN\n"
    "            VALUE \"ProductName\", \"二つの表\"\n"
    "            VALUE \"FileVersion\", \"0, 9, 0, 1\"\n"
    "        END\n"
    "    END\n"
    "    BLOCK \"VarFileInfo\"\n"
    "    BEGIN\n"
    "        VALUE \"Translation\", 0x409, 1200, 0x411, 1200\n"
    "    END\n"
    "END\n";

// The fuzzer's in-memory files for kAllRc's includes, and kVersionRc.
class SeedFiles : public selenodia::rc::RcFiles {
 public:
  // Answers for the same three names as Read, and the two must stay in step: a name added to only
  // one would be found but not readable, or readable but not found. Only the file name is
  // compared, so these texts take the place of a file of that name in whatever folder; other paths
  // go to the disk.
  bool Exists(const fs::path& path) const override {
    return path.filename() == "ids.h" || path.filename() == "extra.rc" || path.filename() == "versions.rc" ||
           RcFiles::Exists(path);
  }
  bool Read(const fs::path& path, std::string* bytes) const override {
    // kAllRc relies on these numbers: IDS_TITLE must stay 100 for its #if to hold, which also
    // makes IDS_OTHER 101.
    if (path.filename() == "ids.h") {
      *bytes = "#define IDS_TITLE 100\n#define IDM_MENU 135\n#define IDD_OPTIONS 500\n";
      return true;
    }
    if (path.filename() == "extra.rc") {
      *bytes = "STRINGTABLE\nBEGIN\n  200 \"extra\"\nEND\n";
      return true;
    }
    if (path.filename() == "versions.rc") {
      *bytes = kVersionRc;
      return true;
    }
    return RcFiles::Read(path, bytes);
  }
};

// The resource block selenodia-rc compiles from `rc`, with the platform's
// headers of the source tree.
std::string CompiledBlock(const fs::path& rc, const fs::path& source) {
  SeedFiles files;
  selenodia::rc::RcOptions options;
  options.includes = {source / "platform" / "include"};
  options.defines = {{"FUZZ", "1"}};
  options.files = &files;
  selenodia::rc::RcOutput compiled;
  std::string error;
  if (!selenodia::rc::Compile(rc, options, &compiled, &error)) {
    std::fprintf(stderr, "seeds: %s\n", error.c_str());
    std::exit(1);
  }
  return std::string(compiled.block.begin(), compiled.block.end());
}

void Resources(const fs::path& source) {
  std::vector<fs::path> scripts = {source / "resources" / "Selenodia.rc",
                                   source / "resources" / "SelenodiaConfig.rc",
                                   source / "resources" / "SelenodiaSetup.rc"};
  const fs::path all = out / "corpus" / "rc" / "all.rc";
  Write("rc", "all.rc", kAllRc);
  for (const fs::path& rc : scripts) Write("rc", rc.filename().string(), ReadFile(rc));
  scripts.push_back(all);

  for (const fs::path& rc : scripts) {
    const std::string block = CompiledBlock(rc, source);
    const std::string stem = rc.stem().string();
    Write("resources", stem + ".block", block);
    Write("resources", stem + ".dll", selenodia::fuzz::ResourceLibrary(block));
  }

  Write("def", "all.def", kAllDef);
  for (const char* def : {"resources/Selenodia.def", "resources/SelenodiaConfig.def", "resources/SelenodiaSetup.def",
                          "platform/kernel/tests/modules/attach.def"})
    Write("def", fs::path(def).filename().string(), ReadFile(source / def));
}

// ---- The installer: Cabinets, _setup.xml, journals -------------------

// The probe package's _setup.xml, the installer tests' fixture: every
// element and parm the reader knows.
std::string ProbeXml(const fs::path& source) {
  const fs::path file = source / "apps/install/tests/data/probe_setup.xml";
  const std::string text = ReadFile(file);
  if (text.empty()) {
    std::fprintf(stderr, "seeds: no %s\n", file.c_str());
    std::exit(1);
  }
  return text;
}

// `text` with its first `from` replaced by `to`; the run stops when
// there is none, so that a changed fixture cannot turn a variant into a
// copy.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) {
    std::fprintf(stderr, "seeds: no %s in the probe's _setup.xml\n", from.c_str());
    std::exit(1);
  }
  return text.replace(at, from.size(), to);
}

void SetupDocuments(const std::string& probe) {
  const std::string package = ReadFile(SELENODIA_SETUP_XML);
  if (package.empty()) {
    std::fprintf(stderr, "seeds: no %s\n", SELENODIA_SETUP_XML);
    std::exit(1);
  }
  Write("setupxml", "package.xml", package);
  Write("setupxml", "probe.xml", probe);
  // The same plan in other spellings: a macro as a folder, the long name
  // of a root, character references in a value.
  Write("setupxml", "spellings.xml",
        Replaced(Replaced(Replaced(probe, R"(<characteristic type="%CE1%\Probe" translation="install">)",
                                   R"(<characteristic type="%InstallDir%" translation="install">)"),
                          R"(type="HKLM\Software\Probe")", R"(type="HKEY_LOCAL_MACHINE\Software\Probe")"),
                 R"(value="%InstallDir%\Probe.txt")", R"(value="&quot;%InstallDir%&quot; &amp; \Probe.txt")"));
  // A few that are refused, each at another check.
  Write("setupxml", "climbing.xml", Replaced(probe, "type=\"Notes.txt\"", "type=\"..\\..\\Notes.txt\""));
  Write("setupxml", "counts.xml", Replaced(probe, "\"NumFiles\" value=\"2\"", "\"NumFiles\" value=\"3\""));
  Write("setupxml", "unknown.xml", Replaced(probe, "type=\"Registry\"", "type=\"Shortcuts\""));
}

void Cabinets(const std::string& probe) {
  selenodia::test::TempDevice device;
  const fs::path folder = device.folder() / "package";
  fs::create_directories(folder);
  auto file = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    // The Cabinet keeps each file's time: one fixed time, the same seeds each run.
    const std::chrono::sys_seconds time(std::chrono::seconds(1262304000));  // 2010-01-01
    fs::last_write_time(folder / name, std::chrono::file_clock::from_sys(time));
    return std::pair<std::string, fs::path>(name, folder / name);
  };
  std::string big;  // more than one block of 32 KB
  for (int i = 0; big.size() < 70000; ++i) big += "line " + std::to_string(i * 7919 % 10007) + "\n";
  const std::vector<std::vector<std::pair<std::string, fs::path>>> cabs = {
      {file("_setup.xml", probe), file("notes.txt", "notes\n"), file("Default.skn", "[Panel]\nColor=0x10AEFF\n")},
      {file("one.txt", "x")},
      {file("empty.txt", ""), file("Second File.bin", std::string("\0\1\2\3\xff", 5))},
      {file("big.txt", big), file("tail.txt", "after the big one\n")},
  };
  const char* names[] = {"probe.cab", "one.cab", "empty-file.cab", "blocks.cab"};
  for (size_t i = 0; i < cabs.size(); ++i) {
    std::string error;
    const fs::path out = device.folder() / names[i];
    if (!selenodia::install::WriteCabinet(out, cabs[i], &error)) {
      std::fprintf(stderr, "seeds: %s\n", error.c_str());
      std::exit(1);
    }
    Write("cab", names[i], ReadFile(out));
  }
}

// The journal target's input: the application (0: "Selenodia", recorded
// with the token below; 1: "Fresh", not installed), then the journal.
void Journals() {
  using selenodia::install::JournalEntry;
  using selenodia::install::JournalText;
  const std::string recorded = "0123456789abcdef01234567", other = "fedcba9876543210fedcba98";
  const JournalText install{recorded, true,
                            {{JournalEntry::kFile, true, "Program Files/Selenodia/Selenodia.dll"},
                             {JournalEntry::kFile, false, "Program Files/Selenodia/Default.skn"},
                             {JournalEntry::kFile, true, "Windows/AppMgr/Selenodia.dll"},
                             {JournalEntry::kFolder, false, "Program Files/Selenodia/img"},
                             {JournalEntry::kObsolete, false, "Program Files/Selenodia/Old.bmp"}}};
  JournalText undone = install;
  undone.token = other;
  // Its hook had switched the item off: the undo puts Enabled back.
  undone.registry = {{selenodia::install::RegistryEntry::kKey, u"HKLM\\Software\\Microsoft\\Today\\Items\\Selenodia"},
                     {selenodia::install::RegistryEntry::kValue, u"HKLM\\Software\\Microsoft\\Today\\Items\\Selenodia",
                      u"Enabled", true, REG_DWORD, std::string("\x01\0\0\0", 4)}};
  undone.holder = 1;
  const JournalText fresh{other, true,
                          {{JournalEntry::kFolder, false, "Program Files/Fresh"},
                           {JournalEntry::kFile, false, "Program Files/Fresh/a.txt"},
                           {JournalEntry::kFile, false, "Program Files/Fresh/b.txt"},
                           {JournalEntry::kFolder, false, "Windows/AppMgr"}}};
  const JournalText removal{other, false,
                            {{JournalEntry::kFile, true, "Program Files/Fresh/a.txt"},
                             {JournalEntry::kFolder, false, "Program Files/Fresh"},
                             {JournalEntry::kObsolete, false, "Windows/AppMgr/Fresh.dll"}}};
  Write("journal", "committed-install", std::string(1, '\0') + FormatJournal(install));
  Write("journal", "undone-install", std::string(1, '\0') + FormatJournal(undone));
  Write("journal", "fresh-install", std::string(1, '\1') + FormatJournal(fresh));
  Write("journal", "removal", std::string(1, '\1') + FormatJournal(removal));
  // One as a run of the installer writes it.
  selenodia::test::TempDevice device;
  const fs::path root = selenodia::device::FilesRoot();
  selenodia::install::Journal journal(u"Fresh", "install");
  journal.Folder(root / "Program Files" / "Fresh");
  journal.File(root / "Program Files" / "Fresh" / "a.txt", false);
  journal.Obsolete(root / "Program Files" / "Fresh" / "gone.txt");
  std::string error;
  if (!journal.Write(&error)) {
    std::fprintf(stderr, "seeds: %s\n", error.c_str());
    std::exit(1);
  }
  // Its token is random and it names the process that wrote it: the seed
  // has a fixed token and a process that has ended (none has that number
  // and start), so that it is the same each run and reads as a run to undo.
  JournalText written;
  if (!ParseJournal(ReadFile(selenodia::install::Journal::PathOf(u"Fresh")), &written)) {
    std::fprintf(stderr, "seeds: the installer's journal does not read back\n");
    std::exit(1);
  }
  written.token = "00000000000000000000beef";
  written.holder = 0x7FFFFF00;
  written.holderStart = 1;
  Write("journal", "written", std::string(1, '\1') + FormatJournal(written));
}

// ---- Device scripts --------------------------------------------------

// Every command of the script language with words it takes, and the
// project's own script of the item's device tests.
void Scripts(const fs::path& source) {
  const std::string all =
      "# every command\n"
      "clock 2010-01-01T12:00:00+09:00\n"
      "advance 90s\n"
      "advance 2h\n"
      "tap 10 20\n"
      "hold 5 5\n"
      "key down\n"
      "key a\n"
      "type \"hello there\"\n"
      "answer ok\n"
      "menu 40001\n"
      "menu dismiss\n"
      "reg set HKCU\\Software\\Kestu\\Selenodia MoonActionID REG_DWORD 1\n"
      "reg import settings.reg\n"
      "shot a.png\n"
      "wait-idle\n"
      "expect-same a.png b.png\n"
      "expect-differ a.png b.png\n"
      "expect-pixel 0 0 #1A2B3C\n"
      "expect-started \\Windows\\clock.exe\n"
      "expect-started \\Windows\\pword.exe \"a b\"\n"
      "settings\n"
      "click 1003\n"
      "choose 1010 \"switch display\"\n"
      "tab 3\n"
      "ok\n"
      "cancel\n"
      "file \\My Documents\\a.skn\n"
      "file cancel\n"
      "expect-text 1001 \\Windows\\x.skn\n"
      "expect-checked IDOK 1\n"
      "expect-item Selenodia\n"
      "expect-no-item Other\n"
      "run \\Windows\\selenodia-reg.exe \"query HKCU\" 0\n";
  Write("script", "every-command.txt", all);
  std::string crlf;
  // Each line feed becomes CR LF and other characters are copied, so the two seeds differ only in
  // their line ends.
  for (char c : all) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Write("script", "every-command-crlf.txt", crlf);
  // The last command lacks its second coordinate, so the error comes after commands, an indented
  // comment and a blank line have been read, and its reported line depends on counting all of
  // them.
  Write("script", "bad-last-line.txt", "tap 1 1\n  # comment\n\nkey up\ntap 1\n");
  Write("script", "riseset-page.script", ReadFile(source / "plugin/host/tests/data/riseset-page.script"));
}

// ---- Background pictures ---------------------------------------------

// PNG files written by the platform's PNG writer and BMP files of DibImage
// images: what a user's background may be.
void Pictures(const fs::path& scratch) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{7, 9}}) {
    // Four bytes a pixel for RGBA and one for grey, with no padding between rows; the row sizes
    // handed to the PNG writer below rest on that.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4), grey(size_t(w) * size_t(h));
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 53 + 7);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 29);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const fs::path file = scratch / "picture.png";
    std::string error;
    // A picture that cannot be written is left out and the run goes on. The scratch file is reused
    // for each picture, so it must be read before the next one is written.
    if (selenodia::png::Write(file, w, h, selenodia::png::Format::Rgba, rgba.data(), size_t(w) * 4, &error))
      Write("picture", "rgba-" + size + ".png", ReadFile(file));
    if (selenodia::png::Write(file, w, h, selenodia::png::Format::Grey, grey.data(), size_t(w), &error))
      Write("picture", "grey-" + size + ".png", ReadFile(file));
  }
  std::vector<BYTE> palette(1024);
  // The commas join three assignments into one loop body. The fourth byte of each entry stays
  // zero.
  for (int i = 0; i < 256; ++i) palette[4 * i] = BYTE(i), palette[4 * i + 1] = BYTE(i / 2), palette[4 * i + 2] = BYTE(255 - i);
  for (int depth : {8, 16, 24, 32}) {
    DibImage image;
    image.Create(5, -3, depth, 0, nullptr, depth == 8 ? palette.data() : nullptr);
    // The 3 is the height given to Create. At 8, 16 and 24 bits, five pixels take 5, 10 and 15
    // bytes, stored as 8, 12 and 16, so these rows carry padding that the pattern fills too.
    for (int i = 0; i < image.Stride() * 3; ++i) image.pixels[i] = BYTE(i * 41 + depth);
    Write("picture", std::to_string(depth) + "bit-5x3.bmp", BmpOf(image, false));
  }
}

// ---- Settings --------------------------------------------------------

// One value in the settings target's input: the index of its name in the
// target's table, its type, its size and its bytes.
std::string SettingValue(int name, DWORD type, const std::string& bytes) {
  std::string out(1, char(name));
  out += char(type);
  // A size below 0xF0 is its own byte. The long form is 0xF0 and then size minus 256 in two bytes,
  // low byte first, which covers 256 to 65791: the 600-byte string below gives 344, or 0x158,
  // written as F0 58 01.
  if (bytes.size() < 0xF0) {
    out += char(bytes.size());
  } else {
    out += char(0xF0);
    out += char((bytes.size() - 256) & 0xFF);
    out += char((bytes.size() - 256) >> 8);
  }
  return out + bytes;
}
std::string Text(const std::u16string& text) {
  // UTF-16 with the low byte first and a two-byte terminator, so "a" becomes 61 00 00 00 and an
  // empty text is still two bytes long.
  std::string out;
  for (char16_t c : text) out += char(c & 0xFF), out += char(c >> 8);
  return out + std::string(2, '\0');
}
// Low byte first, independent of the host: 0x80000000 becomes 00 00 00 80.
std::string Dword(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The settings a fresh install writes, a key that sets every value,
// values of the wrong type, size or range, and the Today item key.
void Settings() {
  Write("settings", "empty", "");
  // The first argument of each SettingValue is a position in the target's name table, so a change
  // to that table's order has to be followed throughout this function.
  const std::string fresh = SettingValue(3, REG_SZ, Text(u"\\Windows\\clock.exe")) +
                            SettingValue(11, REG_SZ, Text(u"\u6642\u8a08\u3068\u30a2\u30e9\u30fc\u30e0")) +
                            SettingValue(19, REG_DWORD, Dword(2)) + SettingValue(20, REG_DWORD, Dword(1)) +
                            SettingValue(21, REG_DWORD, Dword(2)) + SettingValue(22, REG_DWORD, Dword(2));
  Write("settings", "fresh-install", fresh);
  std::string every = SettingValue(0, REG_SZ, Text(u"\\My Documents\\Night.skn")) +
                      SettingValue(1, REG_DWORD, Dword(0)) + SettingValue(2, REG_DWORD, Dword(0));
  // Indexes 3 to 22 form five runs of four, one value of each run per pass: k = 0 writes 3, 7, 11,
  // 15 and 19, and k = 3 writes 6, 10, 14, 18 and 22.
  for (int k = 0; k < 4; ++k) {
    // The spaces around the path are deliberate, so that the reader meets a value it may have to
    // trim. The digit makes the four paths differ, Tool1.exe to Tool4.exe.
    every += SettingValue(3 + k, REG_SZ, Text(u"  \\Program Files\\Tool" + std::u16string(1, u'1' + k) + u".exe "));
    every += SettingValue(7 + k, REG_SZ, Text(u"-x \"a b\""));
    // The second name is empty but present, which is a different case from a value that does not
    // exist.
    every += SettingValue(11 + k, REG_SZ, Text(k == 1 ? u"" : u"Tool"));
    every += SettingValue(15 + k, REG_DWORD, Dword(k & 1));
    every += SettingValue(19 + k, REG_DWORD, Dword(uint32_t(k + 2)));
  }
  // The negative number is stored in two's complement as 0xFCE00000, so the reader has to take the
  // DWORD as signed to get it back.
  every += SettingValue(23, REG_DWORD, Dword(uint32_t(-52428800))) + SettingValue(24, REG_DWORD, Dword(754974720));
  Write("settings", "every-value", every);
  // The mismatches are a string for a DWORD, binary data for a DWORD, a DWORD of two bytes, a
  // multi-string for a string, a name of 26 characters, and 600 bytes of text without a
  // terminator.
  Write("settings", "wrong-types",
        SettingValue(23, REG_SZ, Text(u"35.5")) + SettingValue(1, REG_BINARY, Dword(0)) +
            SettingValue(19, REG_DWORD, std::string(2, '\1')) + SettingValue(3, REG_MULTI_SZ, Text(u"a") + Text(u"")) +
            SettingValue(11, REG_SZ, Text(u"a name longer than sixteen")) +
            SettingValue(7, REG_SZ, std::string(600, 'a')));
  // The Today item key as an install leaves it (name bytes with the top
  // bit set), and a "DLL" too long for the setup library's buffer.
  Write("settings", "item-key",
        SettingValue(0x80, REG_DWORD, Dword(1)) +
            SettingValue(0x81, REG_SZ, Text(u"\\Program Files\\Selenodia\\Selenodia.dll")));
  // The path has 1 + 270 + 14 = 285 characters, more than MAX_PATH's 260. With its terminator it
  // takes 572 bytes and so uses the long size form.
  Write("settings", "item-key-long-dll",
        SettingValue(0x80, REG_DWORD, Dword(7)) +
            SettingValue(0x81, REG_SZ, Text(u"\\" + std::u16string(270, u'd') + u"\\Selenodia.dll")));
  // The two ends of the signed 32-bit range, a value far above those in the other seeds, and
  // 0xFFFFFFFF, which reads as -1 when taken as signed.
  Write("settings", "out-of-range",
        SettingValue(23, REG_DWORD, Dword(0x7FFFFFFF)) + SettingValue(24, REG_DWORD, Dword(0x80000000)) +
            SettingValue(20, REG_DWORD, Dword(99)) + SettingValue(21, REG_DWORD, Dword(0xFFFFFFFF)));
}

// ---- Dialog templates and version blocks -------------------------------

// The dialogs and version blocks of the libraries' scripts and of the
// platform's test libraries, as the resource compiler makes them.
void DialogsAndVersions(const fs::path& source) {
  const fs::path scripts[] = {source / "resources" / "Selenodia.rc",
                              source / "resources" / "SelenodiaConfig.rc",
                              source / "resources" / "SelenodiaSetup.rc",
                              out / "corpus" / "rc" / "all.rc",
                              source / "platform" / "user" / "tests" / "dialogs" / "dialogs.rc",
                              source / "platform" / "kernel" / "tests" / "modules" / "attach.rc",
                              out / "versions.rc"};
  for (const fs::path& rc : scripts) {
    const std::string block = CompiledBlock(rc, source);
    const std::string stem = rc.stem().string();
    // The dialog target's first byte: modeless, the indirect form too and
    // painted; or modal and the indirect form too. A child template gets
    // the parent window it needs, and is a property sheet's page too.
    int n = 0;
    for (const std::string& dialog : selenodia::fuzz::ResourcesOfType(block, 5)) {
      const uint32_t style = dialog.size() >= 16 && dialog.compare(0, 4, "\x01\x00\xff\xff", 4) == 0
                                 ? uint32_t(uint8_t(dialog[15])) << 24
                                 : uint32_t(uint8_t(dialog[3])) << 24;
      const char parent = (style & WS_CHILD) ? 4 : 0;
      const std::string name = stem + "-" + std::to_string(++n);
      Write("dialog", name + "-modeless", std::string(1, char(0x0A | parent)) + dialog);
      Write("dialog", name + "-modal", std::string(1, char(0x03 | parent)) + dialog);
      if (parent) Write("dialog", name + "-page", std::string(1, char(0x1A | parent)) + dialog);
    }
    n = 0;
    for (const std::string& version : selenodia::fuzz::ResourcesOfType(block, 16))
      Write("version", stem + (n++ ? "-" + std::to_string(n) : "") + ".block", version);
  }
}

}  // namespace

/* ---- Library files: device libraries as the loader checks them ---------- */

/* The smallest device library of this platform as the dynamic linker sees
 * it: one PT_LOAD segment holding the dynamic section, a symbol table with
 * the module record, its names and the hash tables asked for. */
std::string DeviceLibrary(bool gnuHash, bool sysvHash) {
  static const char kNames[] = "\0selenodia_module_info";
  uint32_t hash = 5381;
  for (const char* c = kNames + 1; *c; ++c) hash = hash * 33 + static_cast<unsigned char>(*c);
  std::string file(sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr), '\0');
  auto add = [&file](const void* bytes, size_t size) {
    while (file.size() % 8) file += '\0';
    const size_t at = file.size();
    file.append(static_cast<const char*>(bytes), size);
    return at;
  };
  const size_t names = add(kNames, sizeof kNames);
  const std::string record(sizeof(SelenodiaModuleInfo), '\0');
  const size_t recordAt = add(record.data(), record.size());
  Elf64_Sym symbols[2] = {};
  symbols[1].st_name = 1;
  symbols[1].st_info = ELF64_ST_INFO(STB_GLOBAL, STT_OBJECT);
  symbols[1].st_shndx = 1;
  symbols[1].st_value = recordAt;
  symbols[1].st_size = record.size();
  const size_t symtab = add(symbols, sizeof symbols);
  std::vector<Elf64_Dyn> dynamic = {{DT_SYMTAB, {symtab}}, {DT_STRTAB, {names}}, {DT_STRSZ, {sizeof kNames}},
                                    {DT_SYMENT, {sizeof(Elf64_Sym)}}};
  if (gnuHash) {
    // One bucket, symbols from 1, one Bloom word with the name's two bits.
    const uint32_t shift = 6;
    uint32_t header[4] = {1, 1, 1, shift};
    const uint64_t bloom = (uint64_t(1) << (hash % 64)) | (uint64_t(1) << ((hash >> shift) % 64));
    const uint32_t rest[2] = {1, hash | 1};  // the bucket, the chain
    const size_t at = add(header, sizeof header);
    add(&bloom, sizeof bloom);
    file.append(reinterpret_cast<const char*>(rest), sizeof rest);
    dynamic.push_back({DT_GNU_HASH, {at}});
  }
  if (sysvHash) {
    const uint32_t table[5] = {1, 2, 1, 0, 0};  // one bucket, two chains
    dynamic.push_back({DT_HASH, {add(table, sizeof table)}});
  }
  dynamic.push_back({DT_NULL, {0}});
  const size_t dynamicAt = add(dynamic.data(), dynamic.size() * sizeof(Elf64_Dyn));

  Elf64_Ehdr h = {};
  std::memcpy(h.e_ident, ELFMAG, SELFMAG);
  h.e_ident[EI_CLASS] = ELFCLASS64;
  h.e_ident[EI_DATA] = ELFDATA2LSB;
  h.e_ident[EI_VERSION] = EV_CURRENT;
  h.e_type = ET_DYN;
  h.e_machine = EM_X86_64;
  h.e_version = EV_CURRENT;
  h.e_phoff = sizeof h;
  h.e_ehsize = sizeof h;
  h.e_phentsize = sizeof(Elf64_Phdr);
  h.e_phnum = 2;
  Elf64_Phdr load = {};
  load.p_type = PT_LOAD;
  load.p_flags = PF_R | PF_W;
  load.p_filesz = load.p_memsz = file.size();
  load.p_align = 0x1000;
  Elf64_Phdr dyn = {};
  dyn.p_type = PT_DYNAMIC;
  dyn.p_flags = PF_R | PF_W;
  dyn.p_offset = dyn.p_vaddr = dynamicAt;
  dyn.p_filesz = dyn.p_memsz = dynamic.size() * sizeof(Elf64_Dyn);
  dyn.p_align = 8;
  file.replace(0, sizeof h, reinterpret_cast<const char*>(&h), sizeof h);
  file.replace(sizeof h, sizeof load, reinterpret_cast<const char*>(&load), sizeof load);
  file.replace(sizeof h + sizeof load, sizeof dyn, reinterpret_cast<const char*>(&dyn), sizeof dyn);
  return file;
}

void Libraries() {
  Write("library", "gnu-hash.dll", DeviceLibrary(true, false));
  Write("library", "sysv-hash.dll", DeviceLibrary(false, true));
  Write("library", "both.dll", DeviceLibrary(true, true));
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: selenodia-fuzz-seeds SOURCE_DIR OUTPUT_DIR\n");
    return 2;
  }
  const fs::path source = argv[1];
  out = argv[2];
  Skins();
  Bitmaps();
  Masks();
  RegistryFiles();
  DatePictures();
  CodePageTexts();
  Resources(source);
  const std::string probe = ProbeXml(source);
  SetupDocuments(probe);
  Cabinets(probe);
  Journals();
  Scripts(source);
  selenodia::test::TempDevice device;  // the PNG writer's scratch file
  Pictures(device.folder());
  Settings();
  DialogsAndVersions(source);
  Libraries();
  return 0;
}
