// The installer's readers of outside input, called directly: Cabinet files
// (ReadCabinet), _setup.xml (ReadPlan) and the journal of a killed run
// (ParseJournal, Journal::Recover), with the damaged inputs that must be
// refused without a trace, the limits, folders spelt in two cases, and the
// registry values a journal puts back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "cab.h"
#include "child_process.h"
#include "journal.h"
#include "package.h"
#include "selenodia/device.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;
namespace install = selenodia::install;
using ::testing::HasSubstr;

// Reads in binary so that no byte is translated. A file that can't be opened gives an empty
// string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates missing parent folders and replaces earlier contents. The stream is a temporary, so it
// is flushed and closed before the function returns and a reader called next sees all the bytes.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Tests follow one pattern: build a valid input with the installer's own writer, damage a few
// bytes, write it back and expect a refusal. Starting from a valid input ties the refusal to the
// damage.
class ReadersTest : public ::testing::Test {
 protected:
  // The folder is created but not emptied: a second call with the same name in one test returns
  // the same folder with whatever it holds.
  fs::path Scratch(const std::string& name) const {
    fs::path p = device.folder() / "scratch" / name;
    fs::create_directories(p);
    return p;
  }
  /* A Cabinet of `files` (name, contents) written by the installer's writer. */
  fs::path Cabinet(const std::vector<std::pair<std::string, std::string>>& files) const {
    const fs::path from = Scratch("from");
    std::vector<std::pair<std::string, fs::path>> list;
    for (const auto& [name, bytes] : files) {
      WriteFile(from / name, bytes);
      list.emplace_back(name, from / name);
    }
    // The path is fixed, so a test can form it again and overwrite the Cabinet with damaged bytes.
    // A second call in the same test replaces the first Cabinet.
    const fs::path cab = device.folder() / "scratch" / "package.cab";
    std::string error;
    EXPECT_TRUE(install::WriteCabinet(cab, list, &error)) << error;
    return cab;
  }

  // gtest constructs a new fixture for each test, so files left by one test are not seen through
  // the device of the next.
  selenodia::test::TempDevice device;
};

/* ---- Cabinet files ------------------------------------------------------- */

TEST_F(ReadersTest, ARefusedCabinetLeavesItsFolderEmpty) {
  // The first file comes out whole before the damaged block of the second
  // is found; it must not stay behind.
  std::string first;
  // Pseudo-random bytes, which hardly compress. The product wraps modulo 2^32, which is well
  // defined for unsigned values, and bits 16 to 23 are taken because the low bits of such a
  // generator repeat quickly. At 50000 bytes the file is larger than one Cabinet data block, which
  // unpacks to 32768 at most.
  for (uint32_t x = 1; first.size() < 50000; x = x * 1103515245 + 12345) first += static_cast<char>(x >> 16);
  const fs::path cab = Cabinet({{"first.bin", first}, {"second.txt", std::string(40000, 'z') + "end"}});
  std::string bytes = ReadFile(cab);
  // XOR with a nonzero value is certain to change the byte, whatever it was.
  bytes[bytes.size() - 20] ^= 0x5A;
  WriteFile(cab, bytes);

  // The folder exists and is empty before the call. ReadCabinet must leave the folder itself in
  // place, since is_empty below throws for a path that doesn't exist.
  const fs::path folder = Scratch("out");
  std::map<std::string, fs::path> contents;
  std::string error;
  EXPECT_FALSE(install::ReadCabinet(cab, folder, &contents, &error));
  EXPECT_THAT(error, HasSubstr("damaged"));
  EXPECT_TRUE(contents.empty());
  EXPECT_TRUE(fs::is_empty(folder));
}

/* The checksum of a Cabinet's data block: its bytes and then its two
 * lengths, XORed four bytes at a time. */
uint32_t BlockChecksum(const std::string& bytes, uint32_t seed) {
  // Starting from a seed lets one checksum continue another: the result over the packed data is
  // passed in as the seed for the length fields.
  uint32_t sum = seed;
  size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4)
    sum ^= uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint32_t(uint8_t(bytes[i + 2])) << 16 |
           uint32_t(uint8_t(bytes[i + 3])) << 24;
  uint32_t rest = 0;
  // The one to three bytes left over are joined with the first one highest, the reverse of the
  // whole words above. "AB" left over gives 0x4142, not 0x4241.
  for (; i < bytes.size(); ++i) rest = rest << 8 | uint8_t(bytes[i]);
  return sum ^ rest;
}

TEST_F(ReadersTest, ABlockOfTheWrongLengthIsRefusedWithoutTheLibrarysWarning) {
  // The first data block says it unpacks to 10 bytes more than it does,
  // its checksum made to match.
  std::string bytes = ReadFile(Cabinet({{"notes.txt", std::string(3000, 'n') + "end"}}));
  // Reads four bytes with the lowest first, the byte order of a Cabinet. The cast through uint8_t
  // keeps a char of 0x80 or above from being sign-extended into the higher bytes.
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  // Overwrites in place, so the size of the file and the offsets stored in it stay valid.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (8 * i));
  };
  // A Cabinet header without optional fields takes 36 bytes. The folder record follows it and
  // begins with the offset of that folder's first data block.
  const size_t block = u32(36);  // the first folder's first block
  // A block starts with its checksum, then the packed length in the low 16 bits and the unpacked
  // length in the high 16 bits. The packed bytes start at block + 8.
  const uint32_t lengths = u32(block + 4), packed = lengths & 0xFFFF;
  // Only the high half changes: 3003 bytes become 3013, with no carry out of the field and the
  // packed length untouched.
  put32(block + 4, lengths + (10u << 16));
  // This must come after the lengths are changed, because the checksum covers them. With a stale
  // checksum the block would be refused for that reason and the length check would not be reached.
  put32(block, BlockChecksum(bytes.substr(block + 4, 4), BlockChecksum(bytes.substr(block + 8, packed), 0)));
  const fs::path cab = device.folder() / "scratch" / "package.cab";
  WriteFile(cab, bytes);

  std::map<std::string, fs::path> contents;
  std::string error;
  // The result is kept in a variable so that the capture ends before anything is checked. The
  // reader has to report through its error string alone, with nothing printed by the library.
  testing::internal::CaptureStderr();
  const bool read = install::ReadCabinet(cab, Scratch("out"), &contents, &error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(read);
  EXPECT_THAT(error, HasSubstr("is damaged"));
}

TEST_F(ReadersTest, ACabinetNameWithAControlCharacterIsRefusedOnOneLine) {
  // The writer takes plain names only: the byte is put in afterwards.
  std::string bytes = ReadFile(Cabinet({{"aXb.txt", "x"}}));
  // One byte replaces one byte, so no offset moves. File names lie outside the data blocks, so no
  // block checksum needs to be made again.
  bytes[bytes.find("aXb.txt") + 1] = '\n';
  const fs::path cab = device.folder() / "scratch" / "package.cab";
  WriteFile(cab, bytes);
  std::map<std::string, fs::path> contents;
  std::string error;
  EXPECT_FALSE(install::ReadCabinet(cab, Scratch("out"), &contents, &error));
  EXPECT_THAT(error, HasSubstr("\"a\\nb.txt\", which is not a plain file name"));
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST_F(ReadersTest, TheLibrarysMessageQuotingANameStaysOneLine) {
  // A name given twice is refused by the Cabinet library itself, with a
  // message that quotes the name.
  std::string bytes = ReadFile(Cabinet({{"aXb.txt", "x"}, {"aYb.txt", "y"}}));
  // After both changes the two entries have the same name, a newline between "a" and "b.txt". The
  // different letters X and Y are what let each entry be found separately.
  bytes[bytes.find("aXb.txt") + 1] = '\n';
  bytes[bytes.find("aYb.txt") + 1] = '\n';
  const fs::path cab = device.folder() / "scratch" / "package.cab";
  WriteFile(cab, bytes);
  std::map<std::string, fs::path> contents;
  std::string error;
  EXPECT_FALSE(install::ReadCabinet(cab, Scratch("out"), &contents, &error));
  EXPECT_THAT(error, HasSubstr("a\\nb.txt"));
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST_F(ReadersTest, ACabinetOverALimitIsRefusedBeforeAnythingIsExtracted) {
  const fs::path cab = Cabinet({{"a.txt", std::string(3000, 'a')}, {"b.txt", std::string(2000, 'b')}});
  const struct {
    const char* what;
    install::Limits limits;
    bool read;
  } cases[] = {
      {"within the limits", {.expandedBytes = 5000, .files = 2}, true},
      {"one byte too many", {.expandedBytes = 4999, .files = 2}, false},
      {"one file too many", {.expandedBytes = 5000, .files = 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = Scratch(std::string("out-") + c.what);
    std::map<std::string, fs::path> contents;
    std::string error;
    EXPECT_EQ(install::ReadCabinet(cab, folder, &contents, &error, c.limits), c.read) << error;
    if (c.read) continue;
    EXPECT_THAT(error, HasSubstr("holds 2 files of 5000 bytes expanded, over the installer's limits ("));
    EXPECT_TRUE(fs::is_empty(folder));
  }

  // A small Cabinet whose file says it expands to 2 GiB meets the
  // installer's own limits, from its headers alone.
  std::string bytes = ReadFile(Cabinet({{"big.bin", "tiny"}}));
  const size_t files = uint8_t(bytes[16]) | uint8_t(bytes[17]) << 8 | uint8_t(bytes[18]) << 16;  // coffFiles
  bytes[files + 3] = '\x80';  // the first file's cbFile: 0x80000004
  const fs::path big = device.folder() / "scratch" / "big.cab";
  WriteFile(big, bytes);
  const fs::path folder = Scratch("out-big");
  std::map<std::string, fs::path> contents;
  std::string error;
  EXPECT_FALSE(install::ReadCabinet(big, folder, &contents, &error));
  EXPECT_THAT(error, HasSubstr("holds 1 file of 2147483652 bytes expanded, over the installer's limits (256 MiB"));
  EXPECT_TRUE(fs::is_empty(folder));
}

/* ---- _setup.xml ------------------------------------------------------------ */

const char kDocument[] = R"(<wap-provisioningdoc>
  <characteristic type="Install">
    <parm name="AppName" value="Probe"/>
    <parm name="InstallDir" value="%CE1%\Probe"/>
  </characteristic>
  <characteristic type="FileOperation">
    <characteristic type="%InstallDir%">
      <characteristic type="MakeDir"/>
      <characteristic type="a.txt">
        <characteristic type="Extract"><parm name="Source" value="a.txt"/></characteristic>
      </characteristic>
    </characteristic>
  </characteristic>
  <characteristic type="Registry">
    <characteristic type="HKCU\Software\Probe"><parm name="V" value="1" datatype="integer"/></characteristic>
  </characteristic>
</wap-provisioningdoc>)";

// Replaces the first match only. If the text isn't found, the expectation fails and replace then
// throws, so a case can't go on with an unedited document. Passing another result as `s` combines
// two edits.
std::string Edited(const std::string& from, const std::string& to, std::string s = kDocument) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

TEST_F(ReadersTest, DocumentTextInARefusalIsShownOnOneLine) {
  install::Plan plan;
  std::string error;
  // The unedited document has to be accepted first; otherwise the refusals below could come from
  // something other than the edit.
  ASSERT_TRUE(install::ReadPlan(kDocument, {"a.txt"}, &plan, &error)) << error;

  // Character references put any control character into a value or name.
  const struct {
    std::string document;
    const char* message;
  } cases[] = {
      {Edited(R"(value="Probe")", R"(value="Pro&#10;be")"), "AppName \"Pro\\nbe\""},
      {Edited(R"(name="AppName")", R"(name="AppName&#13;&#10;")"), "unknown Install parm \"AppName\\r\\n\""},
      {Edited(R"(type="Registry")", R"(type="Regis&#9;try&#1;")"), "asks for \"Regis\\ttry\\x01\""},
      {Edited(R"(value="a.txt")", R"(value="a&#10;.txt")"), "names \"a\\n.txt\", which is not in the package"},
      {Edited(R"(type="HKCU\Software\Probe")", R"(type="HKCU\Soft&#10;ware")"), "key \"HKCU\\Soft\\nware\""},
      {Edited(R"(datatype="integer")", R"(datatype="dword&#10;")"), "datatype \"dword\\n\""},
  };
  // `error` is carried from round to round, but the expected texts all differ, so a message left
  // from the previous case would not pass.
  for (const auto& c : cases) {
    EXPECT_FALSE(install::ReadPlan(c.document, {"a.txt"}, &plan, &error));
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
  }
}

TEST_F(ReadersTest, NoPackageWritesTheInstallersOwnState) {
  // Another application's record names its setup library, which its
  // removal loads and deletes; \Windows\AppMgr holds the journals.
  const struct {
    std::string document;
    const char* message;
  } cases[] = {
      {Edited(R"(type="HKCU\Software\Probe")", R"(type="HKLM\Software\Apps\Other")"),
       "\"HKLM\\Software\\Apps\\Other\" is the installer's record"},
      {Edited(R"(type="HKCU\Software\Probe")", R"(type="HKEY_LOCAL_MACHINE\SOFTWARE\APPS")"), "the installer's record"},
      {Edited(R"(value="%CE1%\Probe")", R"(value="%CE2%\AppMgr")"), "InstallDir \"%CE2%\\AppMgr\" is the installer's own"},
      {Edited(R"(type="%InstallDir%")", R"(type="%CE2%\appmgr\sub")"), "is the installer's own"},
      {Edited(R"(type="a.txt">)", R"(type="AppMgr">)", Edited(R"(type="%InstallDir%">)", R"(type="%CE2%">)")),
       "the file \"\\Windows\\AppMgr\" is the installer's own"},
      // The store of trusted publishers: a certificate there would vouch for later packages.
      {Edited(R"(type="%InstallDir%")", R"(type="%CE2%\Certificates")"), "is the installer's own"},
      {Edited(R"(type="a.txt">)", R"(type="certificates">)", Edited(R"(type="%InstallDir%">)", R"(type="%CE2%">)")),
       "the file \"\\Windows\\certificates\" is the installer's own"},
  };
  for (const auto& c : cases) {
    install::Plan plan;
    std::string error;
    EXPECT_FALSE(install::ReadPlan(c.document, {"a.txt"}, &plan, &error)) << c.document;
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

TEST_F(ReadersTest, APlanOverALimitIsRefused) {
  install::Plan plan;
  std::string error;
  // The value V is a DWORD: 4 bytes of registry data; a.txt is one file.
  EXPECT_TRUE(install::ReadPlan(kDocument, {"a.txt"}, &plan, &error, {.files = 1, .registryBytes = 4})) << error;
  EXPECT_FALSE(install::ReadPlan(kDocument, {"a.txt"}, &plan, &error, {.files = 0}));
  EXPECT_THAT(error, HasSubstr("extracts more than 0 files"));
  EXPECT_FALSE(install::ReadPlan(kDocument, {"a.txt"}, &plan, &error, {.registryBytes = 3}));
  EXPECT_THAT(error, HasSubstr("registry values hold more than 3 bytes"));
  EXPECT_EQ(install::DescribeLimits(install::Limits{}), "256 MiB expanded, 4096 files, 1 MiB of registry data");
}

TEST_F(ReadersTest, AFolderSpeltInTwoCasesIsOneFolder) {
  // Two more folders, each made and holding one file.
  auto folder = [](const std::string& type, const std::string& file) {
    return "<characteristic type=\"" + type + "\"><characteristic type=\"MakeDir\"/><characteristic type=\"" + file +
           "\"><characteristic type=\"Extract\"><parm name=\"Source\" value=\"a.txt\"/></characteristic>"
           "</characteristic></characteristic>";
  };
  const std::string document =
      Edited(R"(<characteristic type="%InstallDir%">)",
             folder(R"(%InstallDir%\Evil)", "b.txt") + folder(R"(%CE1%\PROBE\EVIL\Sub)", "c.txt") +
                 R"(<characteristic type="%InstallDir%">)");
  install::Plan plan;
  std::string error;
  ASSERT_TRUE(install::ReadPlan(document, {"a.txt"}, &plan, &error)) << error;
  EXPECT_EQ(plan.folders, (std::vector<std::u16string>{u"\\Program Files\\Probe\\Evil",
                                                       u"\\Program Files\\Probe\\Evil\\Sub",
                                                       u"\\Program Files\\Probe"}));
  std::vector<std::u16string> targets;
  for (const install::FileToInstall& f : plan.files) targets.push_back(f.target);
  EXPECT_EQ(targets, (std::vector<std::u16string>{u"\\Program Files\\Probe\\Evil\\b.txt",
                                                  u"\\Program Files\\Probe\\Evil\\Sub\\c.txt",
                                                  u"\\Program Files\\Probe\\a.txt"}));
}

/* ---- The journal ------------------------------------------------------------- */

class JournalTest : public ReadersTest {
 protected:
  // Each file's contents name the path it was created at, so a test can tell after a recovery
  // which file was moved where.
  void SetUp() override {
    root = selenodia::device::FilesRoot();
    for (const char* f : {"Program Files/Probe/a.txt", "Program Files/Probe/.a.txt.old", "Program Files/Probe/b.txt",
                          "Windows/other.dll"})
      WriteFile(root / f, std::string("contents of ") + f);
  }
  // Maps paths relative to the root, with forward slashes as in the journal, to contents. Folders
  // are not recorded, so an empty folder left behind doesn't show in a comparison.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out[e.path().lexically_relative(root).generic_string()] = ReadFile(e.path());
    return out;
  }
  fs::path JournalFile() const { return install::Journal::PathOf(u"Probe"); }

  // An installation of Probe, killed before its commit: a.txt replaced
  // (its earlier copy set aside), b.txt placed new, a file of another
  // program listed as obsolete.
  install::JournalText Killed() const {
    // The flag in an entry tells whether an earlier copy was set aside: true for a.txt, which has
    // ".a.txt.old" beside it, and false for b.txt.
    return {"00112233445566778899aabb",
            true,
            {{install::JournalEntry::kFile, true, "Program Files/Probe/a.txt"},
             {install::JournalEntry::kFile, false, "Program Files/Probe/b.txt"},
             {install::JournalEntry::kObsolete, false, "Windows/other.dll"}}};
  }

  fs::path root;
};

TEST_F(JournalTest, AWholeJournalIsUndone) {
  WriteFile(JournalFile(), install::FormatJournal(Killed()));
  EXPECT_EQ(install::Journal::Recover(u"Probe"), install::Journal::Recovery::kUndone);
  // A missing key read with [] gives an empty string, which fails the comparison. Absence is
  // tested with count, which adds nothing to the map.
  std::map<std::string, std::string> files = Files();
  EXPECT_EQ(files["Program Files/Probe/a.txt"], "contents of Program Files/Probe/.a.txt.old");  // the earlier copy back
  EXPECT_EQ(files.count("Program Files/Probe/b.txt"), 0u);  // the placed one gone
  EXPECT_EQ(files.count("Windows/other.dll"), 1u);          // obsolete only after a commit
  EXPECT_FALSE(fs::exists(JournalFile()));
}

TEST_F(JournalTest, ATornOrDamagedJournalIsSetAsideAndChangesNothing) {
  const std::string whole = install::FormatJournal(Killed());
  // Works on a copy, so the cases don't build on each other. Text that isn't found makes replace
  // throw.
  auto flip = [&](const std::string& from, const std::string& to) {
    std::string s = whole;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const struct {
    const char* what;
    // A std::string, because one case holds a NUL. That case gives its length, 7 + 1 + 4 = 12,
    // since a plain literal would end at "Probe/b". The first two cases leave only well-formed
    // lines, so checking line by line is not enough to refuse them.
    std::string text;
  } cases[] = {
      // One byte changed: a.txt would seem new, and be deleted with no
      // earlier copy to come back (there is one, set aside).
      {"a flag changed", flip("file 1 ", "file 0 ")},
      {"cut after a line", whole.substr(0, whole.find("obsolete"))},
      {"cut inside the last line", whole.substr(0, whole.size() - 3)},
      {"no kind line", flip("kind install\n", "")},
      {"a NUL in a path", flip("Probe/b.txt", std::string("Probe/b\0.txt", 12))},
      {"an empty journal", ""},
  };
  // Taken before a journal is written, so it serves as the expected state for every round.
  const std::map<std::string, std::string> before = Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    install::JournalText read;
    EXPECT_FALSE(install::ParseJournal(c.text, &read));
    WriteFile(JournalFile(), c.text);
    EXPECT_EQ(install::Journal::Recover(u"Probe"), install::Journal::Recovery::kSetAside);
    EXPECT_FALSE(fs::exists(JournalFile()));
    fs::path bad = JournalFile();
    // += appends to the file name itself, where / would name a child of the journal.
    bad += ".bad";
    EXPECT_EQ(ReadFile(bad), c.text);
    // The set-aside copy has to go before the snapshot is compared, and so that the next round
    // doesn't find it.
    fs::remove(bad);
    EXPECT_EQ(Files(), before);
  }
}

TEST_F(JournalTest, AnUndoPutsBackTheRegistryValuesTheRunKept) {
  // Before the run: the key holds A and B; a hook changes A, deletes B,
  // adds C below the key and D elsewhere.
  auto set = [](const char16_t* key, const char16_t* name, DWORD v) {
    selenodia::registry::Batch b;
    b.SetDword(key, name, v);
    ASSERT_EQ(b.Commit(), ERROR_SUCCESS);
  };
  set(u"HKLM\\Software\\Probe", u"A", 1);
  set(u"HKLM\\Software\\Probe", u"B", 2);
  install::Journal journal(u"Probe", "install");
  journal.KeepKey(u"HKLM\\Software\\Probe");
  const install::RegistryState before = install::ReadRegistryState();
  set(u"HKLM\\Software\\Probe", u"A", 0);
  selenodia::registry::Batch gone;
  gone.DeleteValue(u"HKLM\\Software\\Probe", u"B");
  ASSERT_EQ(gone.Commit(), ERROR_SUCCESS);
  set(u"HKLM\\Software\\Probe\\Sub", u"C", 3);
  set(u"HKCU\\Software\\Elsewhere", u"D", 4);
  EXPECT_TRUE(journal.KeepChanges(before));
  std::string error;
  ASSERT_TRUE(journal.Write(&error)) << error;

  // The journal reads back whole, and its recovery (the run was never
  // committed) puts every value back.
  install::JournalText read;
  ASSERT_TRUE(install::ParseJournal(ReadFile(JournalFile()), &read));
  EXPECT_EQ(install::FormatJournal(read), ReadFile(JournalFile()));
  EXPECT_EQ(read.holder, static_cast<int>(getpid()));
  const std::string written = ReadFile(JournalFile());
  journal.Close();  // as a killed run leaves it
  WriteFile(JournalFile(), written);
  EXPECT_EQ(install::Journal::Recover(u"Probe"), install::Journal::Recovery::kUndone);
  const install::RegistryState after = install::ReadRegistryState();
  EXPECT_EQ(after.values.size(), before.values.size());
  for (const auto& [folded, v] : before.values) {
    auto it = after.values.find(folded);
    ASSERT_NE(it, after.values.end()) << selenodia::text::Utf8(v.key + u"\\" + v.name);
    EXPECT_EQ(it->second.bytes, v.bytes) << selenodia::text::Utf8(v.key + u"\\" + v.name);
  }
}

TEST_F(JournalTest, TheJournalOfARunStillAtWorkIsNotRecovered) {
  selenodia::test::Child live({"sleep", "30"});
  ASSERT_TRUE(live.started());
  install::JournalText text = Killed();
  text.holder = live.pid();
  text.holderStart = install::ProcessStart(live.pid());
  ASSERT_NE(text.holderStart, 0u);
  WriteFile(JournalFile(), install::FormatJournal(text));
  const std::map<std::string, std::string> before = Files();
  int holder = 0;
  EXPECT_EQ(install::Journal::Recover(u"Probe", &holder), install::Journal::Recovery::kLive);
  EXPECT_EQ(holder, live.pid());
  EXPECT_EQ(Files(), before);  // the journal too

  // Once its process is gone (or another has its id), it is recovered.
  text.holderStart += 1;
  WriteFile(JournalFile(), install::FormatJournal(text));
  EXPECT_EQ(install::Journal::Recover(u"Probe"), install::Journal::Recovery::kUndone);
}

// Recovery deletes and moves files by these paths, so one that climbs with ".." could reach
// outside the device's root. The list also covers absolute, drive and backslash forms, empty and
// "." parts, a control character and a trailing slash.
TEST_F(JournalTest, PathsThatAreNoPlainDevicePathsAreRefused) {
  for (const char* path : {"../outside.txt", "Windows/../../x", "/etc/passwd", "Windows//x", "Windows/./x",
                           "Windows\\x", "C:/x", "Windows/x\x01", "", "Windows/"}) {
    SCOPED_TRACE(path);
    install::JournalText journal = Killed();
    // The bad path is added to a journal that is otherwise accepted, as the end of the test shows,
    // and goes through the real formatter, so the refusal comes from the path.
    journal.entries.push_back({install::JournalEntry::kFolder, false, path});
    install::JournalText read;
    EXPECT_FALSE(install::ParseJournal(install::FormatJournal(journal), &read));
  }
  install::JournalText read;
  EXPECT_TRUE(install::ParseJournal(install::FormatJournal(Killed()), &read));
  // Comparing the formatted texts checks that parsing lost nothing the format holds.
  EXPECT_EQ(install::FormatJournal(read), install::FormatJournal(Killed()));
}

}  // namespace
