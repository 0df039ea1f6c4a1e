// The real SelenodiaConfig.dll: its exports, UpdateRegistry on fresh,
// complete and upgraded settings keys, and its resources (the Japanese
// strings and the five page templates).

#include "config_device.h"

#include <cstdint>

namespace {

using configtest::Dword;
using configtest::KeyContents;
using configtest::ReadSettingsKey;
using configtest::SetSetting;
using configtest::Sz;
using configtest::WString;

// Adds to the device fixture a way to run the loaded library's own UpdateRegistry. The tests seed
// or leave empty the settings key of a temporary device, make that call, and compare the key read
// back; the resource tests use only the module handle that SetUp loaded.
class Library : public configtest::ConfigDevice {
 protected:
  void CallUpdateRegistry() {
    // Looked up by name in the loaded library, so the code under test is the library's and not the
    // copy of the record code linked into this process.
    auto update = reinterpret_cast<void (*)()>(GetProcAddressW(library, TEXT("UpdateRegistry")));
    // A failed assertion here returns from this helper only; the test that called it runs on to
    // its own checks.
    ASSERT_NE(update, nullptr);
    update();
  }
};

TEST_F(Library, ExportsTheTwoEntriesByNameOnly) {
  EXPECT_NE(GetProcAddressW(library, TEXT("ShowConfigDialog")), nullptr);
  EXPECT_NE(GetProcAddressW(library, TEXT("UpdateRegistry")), nullptr);
  // LoadSettings exists in the configuration code, as the fixture's direct call to it shows, so a
  // null result means that it is not exported under its name.
  EXPECT_EQ(GetProcAddressW(library, TEXT("LoadSettings")), nullptr);
  EXPECT_EQ(GetProcAddressW(library, TEXT("DllMain")), nullptr);
}

TEST_F(Library, UpdateRegistryOnAFreshKeyWritesTheSixDefaults) {
  CallUpdateRegistry();
  // The whole key is compared, so a seventh value fails the test just as a missing one does.
  KeyContents expected = {
      {"ActionFile", Sz(TEXT("\\Windows\\clock.exe"))},
      {"ActionName", Sz(TEXT("時計とアラーム"))},
      {"DateActionID", Dword(2)},
      {"MoonActionID", Dword(1)},
      {"TimeActionID", Dword(2)},
      {"RiseSetActionID", Dword(2)},
  };
  EXPECT_EQ(ReadSettingsKey(), expected);
}

// A key as an earlier version left it, every value present.
void WriteCompleteKey(const WCHAR* firstName) {
  SetSetting(TEXT("SkinFile"), Sz(TEXT("\\Skins\\Night.skn")));
  SetSetting(TEXT("ShowRiseSetPage"), Dword(0));
  SetSetting(TEXT("TapSelectEnabled"), Dword(1));
  SetSetting(TEXT("ActionFile"), Sz(TEXT("\\Windows\\Timer.exe")));
  SetSetting(TEXT("ActionParam"), Sz(TEXT("")));
  // The first slot has a file, so an empty firstName gives the one case of a file without a name.
  SetSetting(TEXT("ActionName"), Sz(firstName));
  SetSetting(TEXT("ActionConfirm"), Dword(1));
  // The first slot's values carry no number and the others end in 2 to 4, so index k stands for
  // slot k + 2.
  const WCHAR* files[] = {TEXT("ActionFile2"), TEXT("ActionFile3"), TEXT("ActionFile4")};
  const WCHAR* params[] = {TEXT("ActionParam2"), TEXT("ActionParam3"), TEXT("ActionParam4")};
  const WCHAR* names[] = {TEXT("ActionName2"), TEXT("ActionName3"), TEXT("ActionName4")};
  const WCHAR* confirms[] = {TEXT("ActionConfirm2"), TEXT("ActionConfirm3"), TEXT("ActionConfirm4")};
  for (int k = 0; k < 3; ++k) {
    // These slots have neither file nor name. The tests expect their empty names to stay empty,
    // since there is no file to derive one from.
    SetSetting(files[k], Sz(TEXT("")));
    SetSetting(params[k], Sz(TEXT("")));
    SetSetting(names[k], Sz(TEXT("")));
    SetSetting(confirms[k], Dword(0));
  }
  SetSetting(TEXT("DateActionID"), Dword(0));
  SetSetting(TEXT("MoonActionID"), Dword(2));
  SetSetting(TEXT("TimeActionID"), Dword(1));
  SetSetting(TEXT("RiseSetActionID"), Dword(0));
  // The registry holds an unsigned DWORD, so the negative latitude is stored as its two's
  // complement bits.
  SetSetting(TEXT("Latitude"), Dword(static_cast<DWORD>(-52428800)));
  SetSetting(TEXT("Longitude"), Dword(754974720));
}

// A location stored off the pages' range (90 degrees, 200 degrees) is the
// user's: a reinstall's update leaves it as it is.
TEST_F(Library, UpdateRegistryKeepsAStoredLocationOffThePagesRange) {
  SetSetting(TEXT("Latitude"), Dword(static_cast<DWORD>(EncodeLocation(90))));
  SetSetting(TEXT("Longitude"), Dword(static_cast<DWORD>(EncodeLocation(200))));
  CallUpdateRegistry();
  KeyContents key = ReadSettingsKey();
  // If the update had removed the value, the map lookup would create a REG_NONE entry without
  // bytes, which differs from any Dword, so the check would still fail.
  EXPECT_EQ(key["Latitude"], Dword(static_cast<DWORD>(EncodeLocation(90))));
  EXPECT_EQ(key["Longitude"], Dword(static_cast<DWORD>(EncodeLocation(200))));
}

TEST_F(Library, UpdateRegistryOnACompleteKeyWritesNothing) {
  WriteCompleteKey(TEXT("タイマー"));
  KeyContents before = ReadSettingsKey();
  // Skin and two flags make 3, four slots of four values 16, the four areas 4 and the two angles
  // 2: 25 in all. A misspelt or repeated name in the setup would change the count.
  ASSERT_EQ(before.size(), 25u);
  CallUpdateRegistry();
  EXPECT_EQ(ReadSettingsKey(), before);
}

TEST_F(Library, UpdateRegistryReplacesAnEmptyNameOfAFileWithTheDerivedName) {
  WriteCompleteKey(TEXT(""));
  KeyContents expected = ReadSettingsKey();
  // The derived name is the file's name without folder and extension: \Windows\Timer.exe gives
  // Timer. All other values must stay as they were.
  expected["ActionName"] = Sz(TEXT("Timer"));
  CallUpdateRegistry();
  EXPECT_EQ(ReadSettingsKey(), expected);
}

TEST_F(Library, StringTable) {
  struct Case {
    UINT id;
    const WCHAR* text;
  } cases[] = {
      {302, TEXT("全般")},     {303, TEXT("Act.登録")},       {304, TEXT("Act.割当")},
      {305, TEXT("観測地")},   {306, TEXT("バージョン情報")}, {310, TEXT("時計とアラーム")},
      {311, TEXT("Action1")},  {312, TEXT("Action2")},        {313, TEXT("Action3")},
      {314, TEXT("Action4")},  {320, TEXT("なし")},           {321, TEXT("表示切替え")},
      {340, TEXT("北を上に")}, {341, TEXT("南半球では逆さに")}, {342, TEXT("空に見える向き")},
      {501, TEXT("正しい角度を入力してください。")},
  };
  for (const Case& c : cases) {
    WCHAR buffer[256];
    // LoadStringW returns the number of characters copied, and 0 when the module has no such
    // string.
    EXPECT_GT(LoadStringW(library, c.id, buffer, 256), 0) << c.id;
    EXPECT_EQ(WString(buffer), WString(c.text)) << c.id;
  }
}

// One control of a dialog template: its class atom, id and text.
struct TemplateItem {
  // Stays 0 when the template gives the class as a string instead of an atom.
  WORD classAtom;
  WORD id;
  WString text;
  DWORD style;
};

struct TemplateInfo {
  short cx = 0, cy = 0;
  WORD pointSize = 0;
  WString font;
  std::vector<TemplateItem> items;
};

// Reads a DLGTEMPLATE (no menu, no class, no caption) and its items.
TemplateInfo ReadTemplate(HMODULE module, WORD id) {
  TemplateInfo info;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCE(id), RT_DIALOG);
  // A missing template yields the zeroed info, which then fails the caller's size and item count
  // checks.
  if (!found) return info;
  const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  const BYTE* p = base;
  auto word = [&p] {
    WORD w;
    // Copied bytewise, so the read does not depend on the alignment of p.
    std::memcpy(&w, p, 2);
    p += 2;
    return w;
  };
  auto dword = [&] {
    // The low word is read in a statement of its own, because the order of two calls within one
    // expression is not fixed. Words 0x0040 and 0x8000 give 0x80000040.
    DWORD lo = word();
    return lo | static_cast<DWORD>(word()) << 16;
  };
  auto text = [&] {
    WString s;
    // The closing zero is consumed too, so an absent menu, class or caption, stored as a single
    // zero word, is passed by one call.
    for (WORD c; (c = word()) != 0;) s += static_cast<WCHAR>(c);
    return s;
  };
  DWORD style = dword();
  dword();
  WORD count = word();
  word();
  word();
  info.cx = static_cast<short>(word());
  info.cy = static_cast<short>(word());
  text();  // menu
  text();  // class
  text();  // caption
  // Point size and font name are present only with this style bit; reading them without it would
  // shift every item after them.
  if (style & 0x40)  /* DS_SETFONT */ {
    info.pointSize = word();
    info.font = text();
  }
  for (WORD i = 0; i < count; ++i) {
    // Each item starts on a DWORD boundary counted from the template's start: offset 50 moves to
    // 52, and 52 stays.
    p = base + ((p - base + 3) & ~3);
    TemplateItem item{};
    item.style = dword();
    dword();
    for (int k = 0; k < 4; ++k) word();
    item.id = word();
    // 0xFFFF announces an atom in the next word. Otherwise the word just read was the first letter
    // of a class name, and text() skips the rest.
    if (word() == 0xFFFF) item.classAtom = word();
    else text();
    // 0xFFFF means a resource number follows, which is dropped, and 0 means no text. Otherwise
    // this is already the first letter: for "Skin:" it is S, and text() adds "kin:".
    WORD first = word();
    if (first == 0xFFFF) word();
    else if (first != 0) {
      item.text += static_cast<WCHAR>(first);
      item.text += text();
    }
    // The right side is evaluated first, so p has already passed the count word when the count of
    // creation data bytes is added.
    p += word();
    info.items.push_back(item);
  }
  return info;
}

TEST_F(Library, PageTemplates) {
  constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kCombo = 0x85;
  // The style bits that make each control what it is.
  constexpr DWORD kPush = 0x0, kAutoCheck = 0x3, kDropDownList = 0x3, kAutoScroll = 0x80;
  constexpr DWORD kRight = 0x2, kCentre = 0x1, kNotify = 0x100;
  // Labels that code never addresses have id -1, which a template's 16-bit id field holds as
  // 0xFFFF.
  const WORD none = static_cast<WORD>(-1);
  // Every page is 138 x 80 dialog units but the location page, whose
  // Moon orientation list sits below its other controls.
  struct Page {
    WORD id;
    std::vector<TemplateItem> items;
    short height = 80;
  } pages[] = {
      {201,
       {{kStatic, none, TEXT("Skin:"), 0},
        {kEdit, 1001, TEXT(""), kAutoScroll},
        {kButton, 1003, TEXT("Reset"), kPush},
        {kButton, 1002, TEXT("..."), kPush},
        {kButton, 1004, TEXT("出没情報画面を表示する。"), kAutoCheck},
        {kButton, 1021, TEXT("タップ時に選択状態にする。"), kAutoCheck}}},
      {202,
       {{kCombo, 1005, TEXT(""), kDropDownList},
        {kButton, 1008, TEXT("Reset"), kPush},
        {kButton, 1009, TEXT("..."), kPush},
        {kEdit, 1006, TEXT(""), kAutoScroll},
        {kStatic, none, TEXT("オプション:"), kRight},
        {kEdit, 1022, TEXT(""), kAutoScroll},
        {kStatic, none, TEXT("表示名:"), kRight},
        {kEdit, 1007, TEXT(""), kAutoScroll},
        {kButton, 1016, TEXT("タップでの実行前に確認する。"), kAutoCheck}}},
      {203,
       {{kStatic, none, TEXT("日付:"), 0},
        {kCombo, 1010, TEXT(""), kDropDownList},
        {kStatic, none, TEXT("月アイコン:"), 0},
        {kCombo, 1011, TEXT(""), kDropDownList},
        {kStatic, none, TEXT("時計:"), 0},
        {kCombo, 1012, TEXT(""), kDropDownList},
        {kStatic, none, TEXT("出没情報:"), 0},
        {kCombo, 1013, TEXT(""), kDropDownList}}},
      {204,
       {{kStatic, none, TEXT("緯度:"), 0},
        {kEdit, 1014, TEXT(""), kAutoScroll},
        {kStatic, none, TEXT("経度:"), 0},
        {kEdit, 1015, TEXT(""), kAutoScroll},
        {kStatic, none,
         TEXT("10進小数表記度単位の値を入力してください。例えば 12°30' は 12.5 と入力します。\n"
              "緯度は ± 85°、経度は ± 180° が有効範囲です。"),
         0},
        {kStatic, none, TEXT("月の向き:"), 0},
        {kCombo, 1023, TEXT(""), kDropDownList}},
       98},
      {205,
       {{kStatic, 1018, TEXT(""), kCentre},
        {kStatic, 1019, TEXT("version %s.%s.%s"), kCentre},
        {kStatic, 1020, TEXT(""), kCentre},
        {kStatic, 1017, TEXT("Selenodia公開サイトを開く"), kCentre | kNotify}}},
  };
  for (const Page& page : pages) {
    TemplateInfo info = ReadTemplate(library, page.id);
    EXPECT_EQ(info.cx, 138) << page.id;
    EXPECT_EQ(info.cy, page.height) << page.id;
    EXPECT_EQ(info.pointSize, 9) << page.id;
    EXPECT_EQ(info.font, WString(TEXT("Tahoma"))) << page.id;
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(info.items.size(), page.items.size()) << page.id;
    for (size_t i = 0; i < page.items.size(); ++i) {
      const TemplateItem& want = page.items[i];
      const TemplateItem& got = info.items[i];
      EXPECT_EQ(got.classAtom, want.classAtom) << page.id << " item " << i;
      EXPECT_EQ(got.id, want.id) << page.id << " item " << i;
      EXPECT_EQ(got.text, want.text) << page.id << " item " << i;
      // Buttons and lists compare their whole type field, so a wrong type fails. An edit is masked
      // with the wanted bits alone: 0x80 must be set, and further styles are ignored.
      DWORD typeMask = got.classAtom == kButton ? 0xF : (got.classAtom == kCombo ? 0x3 : want.style);
      // Labels compare alignment and notify bits even where 0 is wanted, so a plain label that
      // came out centred or clickable fails.
      if (got.classAtom == kStatic) typeMask = 0x3 | kNotify;
      EXPECT_EQ(got.style & typeMask, want.style & typeMask) << page.id << " item " << i;
    }
  }
}

}  // namespace
