// The open-file dialog: where it starts, what it lists under each filter,
// folders, names that must exist, Cancel, and the answer's fields.
#include <commdlg.h>

#include <functional>

#include "dialog_test_support.h"

namespace {

using namespace dialogtest;

// Adds a small file tree to the device and runs GetOpenFileNameW against it. A test queues an
// answer, a cancel or a modal step first, then makes the call, then reads the result fields and
// the record the chooser left. The expected listings depend on this tree: the upper-case .SKN, the
// text file and the nested Old folder each serve a case, so a file added here changes them.
class FileChooser : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (const char* f : {"My Documents/notes.txt", "My Documents/Skins/Blue.skn", "My Documents/Skins/Red.SKN",
                          "My Documents/Skins/readme.txt", "My Documents/Skins/Old/Green.skn",
                          "Program Files/Selenodia/Default.skn"})
      device_.WriteFile(f, "x");
    // The buffer is input as well as output: text left in it can decide the folder the chooser
    // starts in.
    file_[0] = 0;
  }
  // The configuration pages' call: one filter pair, an empty buffer, must exist.
  OPENFILENAMEW Params(const WCHAR* filter = u"Skin file(*.skn)\0*.skn\0", DWORD flags = OFN_FILEMUSTEXIST) {
    // The record points at the fixture's own buffers, so two records share them, and calling
    // Params again does not clear file_. A filter is a run of name and pattern strings, each with
    // its own \0; the literal's terminator adds the second \0 that ends the list.
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = 260;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = 64;
    ofn.Flags = flags;
    return ofn;
  }
  // With no record yet this gives a default one, so a test fails on its comparison instead of
  // reading the back of an empty vector. It also works from a modal step, while the chooser is
  // still open.
  automation::FileChooserRecord Last() {
    std::vector<automation::FileChooserRecord> r = automation::FileChoosers();
    return r.empty() ? automation::FileChooserRecord{} : r.back();
  }
  WCHAR file_[260];
  WCHAR title_[64];
};

using Strings = std::vector<std::u16string>;

TEST_F(FileChooser, ListsFoldersAndTheFilesOfTheFilterInTheFolderShown) {
  struct Case {
    const char* what;
    const WCHAR* filter;
    DWORD index;
    const WCHAR* initial;
    std::u16string folder;
    Strings entries;
  } cases[] = {
      {"My Documents at first", u"Skin file(*.skn)\0*.skn\0", 1, nullptr, u"\\My Documents", {u"..\\", u"Skins\\"}},
      {"patterns match ignoring case", u"Skin file(*.skn)\0*.skn\0", 1, u"\\My Documents\\Skins",
       u"\\My Documents\\Skins", {u"..\\", u"Old\\", u"Blue.skn", u"Red.SKN"}},
      {"the second pair, two patterns", u"Skin\0*.skn\0Text or skin\0*.txt;*.skn\0", 2, u"\\My Documents\\Skins",
       u"\\My Documents\\Skins", {u"..\\", u"Old\\", u"Blue.skn", u"readme.txt", u"Red.SKN"}},
      {"every file", u"All file(*.*)\0*.*\0", 1, u"\\My Documents", u"\\My Documents",
       {u"..\\", u"Skins\\", u"notes.txt"}},
      {"a missing initial folder: My Documents", u"All\0*.*\0", 1, u"\\Nowhere", u"\\My Documents",
       {u"..\\", u"Skins\\", u"notes.txt"}},
      {"the root has no way up", u"All\0*.*\0", 1, u"\\", u"\\",
       {u"My Documents\\", u"Program Files\\", u"Temp\\", u"Windows\\"}},
  };
  // The cases share file_ and count on a cancelled call leaving it empty for the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OPENFILENAMEW ofn = Params(c.filter);
    ofn.nFilterIndex = c.index;
    ofn.lpstrInitialDir = c.initial;
    EXPECT_FALSE(GetOpenFileNameW(&ofn)) << "headless without an answer: cancelled";
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    automation::FileChooserRecord r = Last();
    EXPECT_EQ(r.folder, c.folder);
    EXPECT_EQ(r.entries, c.entries);
    EXPECT_EQ(r.flags, static_cast<unsigned>(OFN_FILEMUSTEXIST));
  }
  // The folder of a path already in the buffer comes before My Documents.
  OPENFILENAMEW ofn = Params();
  // Written after Params, which is fine because the record holds a pointer to file_ and not a copy
  // of its text.
  lstrcpyW(file_, u"\\Program Files\\Selenodia\\Default.skn");
  GetOpenFileNameW(&ofn);
  EXPECT_EQ(Last().folder, u"\\Program Files\\Selenodia");
  ASSERT_EQ(Last().filters.size(), 1u);
  EXPECT_EQ(Last().filters[0].first, u"Skin file(*.skn)");
  EXPECT_EQ(Last().filters[0].second, u"*.skn");
}

TEST_F(FileChooser, AnswersTheFullDevicePathAndItsParts) {
  struct Case {
    const char* what;
    std::u16string answer;
    const WCHAR* initial;
    const WCHAR* defExt;
    std::u16string path;
  } cases[] = {
      {"a full path", u"\\Program Files\\Selenodia\\Default.skn", nullptr, nullptr,
       u"\\Program Files\\Selenodia\\Default.skn"},
      {"a name in the folder shown", u"Skins\\Blue.skn", nullptr, nullptr, u"\\My Documents\\Skins\\Blue.skn"},
      {"dots resolved", u"Skins\\Old\\..\\.\\Red.SKN", nullptr, nullptr, u"\\My Documents\\Skins\\Red.SKN"},
      {"the default extension added", u"Blue", u"\\My Documents\\Skins", u"skn", u"\\My Documents\\Skins\\Blue.skn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path answered in the previous case is still here and could choose the folder for this
    // one.
    file_[0] = 0;
    OPENFILENAMEW ofn = Params();
    ofn.lpstrInitialDir = c.initial;
    ofn.lpstrDefExt = c.defExt;
    automation::AnswerNextFileChooser(c.answer);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file_), c.path);
    // Both offsets count characters from the start of the path. In \My Documents\Skins\Blue.skn
    // the last backslash is at 19 and the dot at 24, so the name starts at 20, the extension at
    // 25, and the title is Blue.skn.
    size_t cut = c.path.find_last_of(u'\\');
    EXPECT_EQ(ofn.nFileOffset, cut + 1);
    EXPECT_EQ(ofn.nFileExtension, c.path.find_last_of(u'.') + 1);
    EXPECT_EQ(std::u16string(title_), c.path.substr(cut + 1));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_TRUE(Last().scripted);
    EXPECT_EQ(Last().answer, c.path);
  }
}

TEST_F(FileChooser, AMissingFileIsRefusedWhenItMustExist) {
  OPENFILENAMEW ofn = Params();
  automation::AnswerNextFileChooser(u"\\My Documents\\missing.skn");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_TRUE(Last().refused);
  EXPECT_TRUE(Last().answer.empty());
  ASSERT_EQ(automation::MessageBoxes().size(), 1u) << "the chooser said why";
  // The type also carries button bits, so the mask leaves just the icon to compare.
  EXPECT_EQ(automation::MessageBoxes()[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONEXCLAMATION));
  // A folder that is missing is refused even when only the path must exist.
  ofn = Params(u"All\0*.*\0", OFN_PATHMUSTEXIST);
  automation::AnswerNextFileChooser(u"\\Nowhere\\new.txt");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_TRUE(Last().refused);
  // Without the flags any name is taken.
  ofn = Params(u"All\0*.*\0", 0);
  automation::AnswerNextFileChooser(u"\\My Documents\\new.txt");
  EXPECT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\new.txt");
  EXPECT_FALSE(Last().refused);
}

TEST_F(FileChooser, CancelAndBadParameters) {
  OPENFILENAMEW ofn = Params();
  lstrcpyW(file_, u"kept");
  automation::CancelNextFileChooser();
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file_), u"kept") << "Cancel leaves the buffer alone";
  EXPECT_TRUE(Last().scripted);
  // The device's record size is accepted, others are not.
  ofn = Params();
  // 76 is the size with 32-bit pointers, worked out in records_test.cpp. Only the number changes
  // here: the fields are still laid out as in this build.
  ofn.lStructSize = 76;
  automation::AnswerNextFileChooser(u"\\Program Files\\Selenodia\\Default.skn");
  EXPECT_TRUE(GetOpenFileNameW(&ofn));
  // No answer is queued, because the size is expected to be turned down before one is needed.
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // A buffer too small for the answer says how much it needs.
  ofn = Params();
  ofn.nMaxFile = 10;
  automation::AnswerNextFileChooser(u"\\Program Files\\Selenodia\\Default.skn");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On this error the first character of the buffer holds a count, not text. The path has 36
  // characters, so 37 is expected.
  EXPECT_EQ(file_[0], std::u16string(u"\\Program Files\\Selenodia\\Default.skn").size() + 1)
      << "the characters with the terminator";
}

TEST_F(FileChooser, FoldersOpenWithTheKeysAndAFolderNameOpensIt) {
  std::vector<std::u16string> seen;
  OPENFILENAMEW ofn = Params(u"Skin\0*.skn\0Text\0*.txt\0");
  // GetOpenFileNameW does not return until the chooser closes, so the step is queued before the
  // call and runs inside it. It captures by reference, which holds because seen outlives the call.
  automation::QueueModalStep([&] {
    // A folder typed as the name opens it.
    automation::Type(u"Skins");
    automation::PressOk();
    seen.push_back(Last().lastFolder);
    // Down to "Old" in the list, Return opens it; Backspace goes up.
    SetFocus(GetDlgItem(automation::ActiveDialog(), 1101));
    automation::Key(VK_DOWN);
    automation::Key(VK_DOWN);
    automation::Key(VK_RETURN);
    seen.push_back(Last().lastFolder);
    automation::Key(VK_BACK);
    seen.push_back(Last().lastFolder);
    // The second filter lists the text files.
    automation::ChooseEntry(1102, 1);
    Strings entries = Last().entries;
    EXPECT_EQ(entries, (Strings{u"..\\", u"Old\\", u"readme.txt"}));
    // A file chosen in the list, then OK.
    SetFocus(GetDlgItem(automation::ActiveDialog(), 1101));
    // End reaches readme.txt, the last of the three entries, and the Downs leave the selection
    // there. Return on a file closes the chooser with it, where Return on a folder opened the
    // folder.
    automation::Key(VK_END);
    automation::Key(VK_DOWN);
    automation::Key(VK_DOWN);
    automation::Key(VK_DOWN);
    automation::Key(VK_RETURN);
  });
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(seen, (Strings{u"\\My Documents\\Skins", u"\\My Documents\\Skins\\Old", u"\\My Documents\\Skins"}));
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\Skins\\readme.txt");
  // ChooseEntry counts the filters from 0 and nFilterIndex from 1, so entry 1 comes back as 2.
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

}  // namespace
