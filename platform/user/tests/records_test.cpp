// The records of dialogs, property sheets, the file chooser, menu bars and
// version blocks keep the platform's field order: each field's offset here
// follows from the fields before it with this platform's pointer size, and
// the same fields with the device's 32-bit pointers give the device's
// record sizes.
#include <aygshell.h>
#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The value of Word and Dword is the size in bytes. Pointer is 0 as a mark, since its size depends
// on the layout being worked out.
enum Kind { Word = 2, Dword = 4, Pointer = 0 };

struct Field {
  const char* name;
  Kind kind;
  size_t offset;  // offsetof in this build
};

// Turns the Pointer mark into a real size. Layout divides by the result, so a 0 must not get
// through.
size_t SizeOf(Kind k, size_t pointer) { return k == Pointer ? pointer : static_cast<size_t>(k); }

// Offsets of the fields laid out naturally aligned with `pointer`-byte
// pointers, and the record's size (rounded to its largest alignment).
std::vector<size_t> Layout(const std::vector<Field>& fields, size_t pointer, size_t* size) {
  std::vector<size_t> out;
  // at is the running offset; align keeps the largest alignment met, and starting at 1 lets an
  // empty list come out with size 0.
  size_t at = 0, align = 1;
  for (const Field& f : fields) {
    size_t s = SizeOf(f.kind, pointer);
    // Rounds up to the next multiple of the field's size, which is also its alignment. After one
    // Dword at is 4: an 8-byte pointer moves to (4 + 7) / 8 * 8 = 8, while a 4-byte pointer stays
    // at 4.
    at = (at + s - 1) / s * s;
    out.push_back(at);
    at += s;
    align = std::max(align, s);
  }
  *size = (at + align - 1) / align * align;
  // The rounding of the size adds the padding at the tail. SHMENUBARINFO with 8-byte pointers has
  // its last Dword at 48 and ends at 52, which becomes 56; with 4-byte pointers its nine fields
  // take 36 and need no padding.
  return out;
}

// One row of the table: fields in declaration order, the size the compiler gives, and the size
// expected with 4-byte pointers.
struct Record {
  const char* name;
  std::vector<Field> fields;
  size_t size;        // sizeof in this build
  size_t deviceSize;  // on the device
};

// Takes the name and the offset from the same token, so a failure names the field that moved.
// offsetof also accepts a nested member such as hdr.code.
#define F(type, field, kind) Field{#field, kind, offsetof(type, field)}

TEST(Records, FieldOrderAndTheDevicesSizes) {
  // The fields must be listed in order with none left out, since each offset is worked out from
  // those before it. The device size can be checked by hand: OPENFILENAMEW has 18 fields of four
  // bytes and 2 of two, 72 + 4 = 76.
  const Record records[] = {
      {"OPENFILENAMEW",
       {F(OPENFILENAMEW, lStructSize, Dword), F(OPENFILENAMEW, hwndOwner, Pointer),
        F(OPENFILENAMEW, hInstance, Pointer), F(OPENFILENAMEW, lpstrFilter, Pointer),
        F(OPENFILENAMEW, lpstrCustomFilter, Pointer), F(OPENFILENAMEW, nMaxCustFilter, Dword),
        F(OPENFILENAMEW, nFilterIndex, Dword), F(OPENFILENAMEW, lpstrFile, Pointer),
        F(OPENFILENAMEW, nMaxFile, Dword), F(OPENFILENAMEW, lpstrFileTitle, Pointer),
        F(OPENFILENAMEW, nMaxFileTitle, Dword), F(OPENFILENAMEW, lpstrInitialDir, Pointer),
        F(OPENFILENAMEW, lpstrTitle, Pointer), F(OPENFILENAMEW, Flags, Dword), F(OPENFILENAMEW, nFileOffset, Word),
        F(OPENFILENAMEW, nFileExtension, Word), F(OPENFILENAMEW, lpstrDefExt, Pointer),
        F(OPENFILENAMEW, lCustData, Pointer), F(OPENFILENAMEW, lpfnHook, Pointer),
        F(OPENFILENAMEW, lpTemplateName, Pointer)},
       sizeof(OPENFILENAMEW), 76},
      {"PROPSHEETPAGEW",
       {F(PROPSHEETPAGEW, dwSize, Dword), F(PROPSHEETPAGEW, dwFlags, Dword), F(PROPSHEETPAGEW, hInstance, Pointer),
        F(PROPSHEETPAGEW, pszTemplate, Pointer), F(PROPSHEETPAGEW, hIcon, Pointer),
        F(PROPSHEETPAGEW, pszTitle, Pointer), F(PROPSHEETPAGEW, pfnDlgProc, Pointer),
        F(PROPSHEETPAGEW, lParam, Pointer), F(PROPSHEETPAGEW, pfnCallback, Pointer),
        F(PROPSHEETPAGEW, pcRefParent, Pointer)},
       sizeof(PROPSHEETPAGEW), 40},
      {"PROPSHEETHEADERW",
       {F(PROPSHEETHEADERW, dwSize, Dword), F(PROPSHEETHEADERW, dwFlags, Dword),
        F(PROPSHEETHEADERW, hwndParent, Pointer), F(PROPSHEETHEADERW, hInstance, Pointer),
        F(PROPSHEETHEADERW, hIcon, Pointer), F(PROPSHEETHEADERW, pszCaption, Pointer),
        F(PROPSHEETHEADERW, nPages, Dword), F(PROPSHEETHEADERW, pStartPage, Pointer),  // a union with nStartPage
        F(PROPSHEETHEADERW, phpage, Pointer), F(PROPSHEETHEADERW, pfnCallback, Pointer)},
       sizeof(PROPSHEETHEADERW), 40},
      {"SHMENUBARINFO",
       {F(SHMENUBARINFO, cbSize, Dword), F(SHMENUBARINFO, hwndParent, Pointer), F(SHMENUBARINFO, dwFlags, Dword),
        F(SHMENUBARINFO, nToolBarId, Dword), F(SHMENUBARINFO, hInstRes, Pointer), F(SHMENUBARINFO, nBmpId, Dword),
        F(SHMENUBARINFO, cBmpImages, Dword), F(SHMENUBARINFO, hwndMB, Pointer), F(SHMENUBARINFO, clrBk, Dword)},
       sizeof(SHMENUBARINFO), 36},
      {"PSHNOTIFY",
       {F(PSHNOTIFY, hdr.hwndFrom, Pointer), F(PSHNOTIFY, hdr.idFrom, Pointer), F(PSHNOTIFY, hdr.code, Dword),
        F(PSHNOTIFY, lParam, Pointer)},
       sizeof(PSHNOTIFY), 16},
      {"VS_FIXEDFILEINFO",
       {F(VS_FIXEDFILEINFO, dwSignature, Dword), F(VS_FIXEDFILEINFO, dwStrucVersion, Dword),
        F(VS_FIXEDFILEINFO, dwFileVersionMS, Dword), F(VS_FIXEDFILEINFO, dwFileVersionLS, Dword),
        F(VS_FIXEDFILEINFO, dwProductVersionMS, Dword), F(VS_FIXEDFILEINFO, dwProductVersionLS, Dword),
        F(VS_FIXEDFILEINFO, dwFileFlagsMask, Dword), F(VS_FIXEDFILEINFO, dwFileFlags, Dword),
        F(VS_FIXEDFILEINFO, dwFileOS, Dword), F(VS_FIXEDFILEINFO, dwFileType, Dword),
        F(VS_FIXEDFILEINFO, dwFileSubtype, Dword), F(VS_FIXEDFILEINFO, dwFileDateMS, Dword),
        F(VS_FIXEDFILEINFO, dwFileDateLS, Dword)},
       sizeof(VS_FIXEDFILEINFO), 52},
  };
  for (const Record& r : records) {
    SCOPED_TRACE(r.name);
    size_t here = 0, device = 0;
    // The first layout is compared with the compiler's offsets and size. The second uses 4-byte
    // pointers and yields just a size to compare, because this build has no such record whose
    // offsets could be read.
    std::vector<size_t> offsets = Layout(r.fields, sizeof(void*), &here);
    Layout(r.fields, 4, &device);
    for (size_t i = 0; i < r.fields.size(); ++i) EXPECT_EQ(r.fields[i].offset, offsets[i]) << r.fields[i].name;
    // Offsets alone would miss a field added after the last one listed; the size can show it.
    EXPECT_EQ(r.size, here);
    EXPECT_EQ(device, r.deviceSize);
  }
  // The templates are packed to two bytes, as resources hold them.
  EXPECT_EQ(sizeof(DLGTEMPLATE), 18u);
  // Two Dwords and five Words make 8 + 10 = 18 bytes. Natural alignment would round that up to 20,
  // and walking the items of a dialog resource would then go wrong.
  EXPECT_EQ(sizeof(DLGITEMTEMPLATE), 18u);
  EXPECT_EQ(offsetof(DLGITEMTEMPLATE, id), 16u);
  // The unions of the sheet records.
  EXPECT_EQ(offsetof(PROPSHEETPAGEW, pResource), offsetof(PROPSHEETPAGEW, pszTemplate));
  // Members of a union share one offset, so code may fill in either name.
  EXPECT_EQ(offsetof(PROPSHEETHEADERW, ppsp), offsetof(PROPSHEETHEADERW, phpage));
  EXPECT_EQ(offsetof(PROPSHEETHEADERW, pStartPage), offsetof(PROPSHEETHEADERW, nStartPage));
}

TEST(Records, NotificationCodesAndFlagsHaveThePlatformsValues) {
  // The codes are unsigned, counting down from 0, so the cast brings back the negative numbers.
  EXPECT_EQ(static_cast<int>(PSN_SETACTIVE), -200);
  EXPECT_EQ(static_cast<int>(PSN_KILLACTIVE), -201);
  EXPECT_EQ(static_cast<int>(PSN_APPLY), -202);
  // Checking the flags joined covers both at once: 0x8 and 0x400 here, 0x100 and 0x2000 in the
  // next line.
  EXPECT_EQ(PSP_USETITLE | PSP_PREMATURE, 0x408);
  EXPECT_EQ(PSH_USECALLBACK | PSH_MAXIMIZE, 0x2100);
  EXPECT_EQ(COMCTL32_VERSION, 526);
  EXPECT_EQ(PSCB_INITIALIZED, 1);
  EXPECT_EQ(PSCB_GETVERSION, 3);
  EXPECT_EQ(OFN_FILEMUSTEXIST, 0x1000);
  // A dialog keeps its message result first, then its procedure, then the user's slot. With 8-byte
  // pointers these offsets are 8 and 16, with 4-byte pointers 4 and 8, so code must use the names
  // and not fixed numbers.
  EXPECT_EQ(DWLP_DLGPROC, sizeof(LRESULT));
  EXPECT_EQ(DWLP_USER, sizeof(LRESULT) + sizeof(DLGPROC));
}

}  // namespace
