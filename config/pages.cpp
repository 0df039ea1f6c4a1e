// The five pages of the property sheet. Each page keeps the record it was
// created with, shows its part of it when activated, and stores its
// controls back when it is left; the general page saves the whole record
// when the sheet applies. Only the location page refuses to be left.

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>
#include <shellapi.h>

#include "config.h"
#include "pages.h"
#include "settings.h"

namespace {

// Controls.
enum : int {
  kSkinEdit = 1001,
  kSkinChoose = 1002,
  kSkinReset = 1003,
  kShowRiseSet = 1004,
  kSlotList = 1005,
  kSlotFile = 1006,
  kSlotName = 1007,
  kSlotReset = 1008,
  kSlotChoose = 1009,
  kDateList = 1010,  // then moon, time, rise/set
  kLatitudeEdit = 1014,
  kLongitudeEdit = 1015,
  kSlotConfirm = 1016,
  kLink = 1017,
  kProductName = 1018,
  kVersionText = 1019,
  kCopyright = 1020,
  kTapSelect = 1021,
  kSlotParam = 1022,
  kOrientationList = 1023,
};

// Strings.
enum : UINT {
  kFirstSlotString = 311,
  kNoneString = 320,
  kSwitchString = 321,
  kFirstOrientationString = 340,  // then one for each MoonOrientation
  kWebAddressString = 330,
  kInvalidAngleString = 501,
};

// Page state, one copy for the loaded library.
ConfigSettings* generalRecord = NULL;
ConfigSettings* registrationRecord = NULL;
ConfigSettings* assignmentRecord = NULL;
ConfigSettings* locationRecord = NULL;
int currentSlot = 0;
DWORD assignmentValues[kLastSlotAction + 1];  // the action id of each list entry
// Owned by the version page; not NULL means that the link already has its underlined font.
HFONT linkFont = NULL;

// The record a page was created with (its creation parameter), and the
// hidden child that makes the input panel follow the page's edits.
ConfigSettings* StartPage(HWND page, LPARAM lParam) {
  // The window is a child of the page and is destroyed with it, so its handle is not kept.
  CreateWindowExW(0, TEXT("SIPPREF"), TEXT(""), WS_CHILD, -1, -1, 1, 1, page, NULL, ConfigModule(), NULL);
  // A property page gets its PROPSHEETPAGE structure as the WM_INITDIALOG parameter; the record is
  // that structure's own lParam.
  const PROPSHEETPAGEW* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  return sheetPage ? reinterpret_cast<ConfigSettings*>(sheetPage->lParam) : NULL;
}

// Answers a sheet notification: 0 accepts, 1 refuses.
INT_PTR Answer(HWND page, LONG result) {
  // A dialog procedure's return value only says that the message was handled. The sheet reads the
  // actual answer from DWL_MSGRESULT, so both are needed to refuse.
  SetWindowLongW(page, DWL_MSGRESULT, result);
  return TRUE;
}

// The limit does not count the terminator, so callers pass the field's size less one. It restricts
// what the user enters, not text set by the program.
void LimitText(HWND page, int control, int characters) {
  SendDlgItemMessageW(page, control, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void SetCheck(HWND page, int control, bool on) { CheckDlgButton(page, control, on ? BST_CHECKED : BST_UNCHECKED); }

bool Checked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }

// Asks for a file (which must exist) of the one filter pair `filter`;
// true with its path in `path` (260 characters).
bool AskForFile(HWND page, LPCWSTR filter, LPWSTR path) {
  // The dialog takes the buffer's content as the initial file name, so it has to be terminated
  // before the call.
  path[0] = 0;
  OPENFILENAMEW parameters = {};
  parameters.lStructSize = sizeof parameters;
  parameters.hwndOwner = page;
  // The filter has to end in two zeros. The callers' literals write one after the pattern, and the
  // compiler adds the second.
  parameters.lpstrFilter = filter;
  parameters.lpstrFile = path;
  parameters.nMaxFile = kPathChars - 1;
  parameters.Flags = OFN_FILEMUSTEXIST;
  return ChooseFile(&parameters) != 0;
}

// Answers the sheet's notifications for a page that shows its part of the
// record when it is activated and stores it back when it is left, and never
// refuses to be left.
INT_PTR ShowAndStore(HWND page, LPARAM lParam, void (*show)(HWND), void (*store)(HWND)) {
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_SETACTIVE:
      show(page);
      return Answer(page, 0);
    case PSN_KILLACTIVE:
      store(page);
      return Answer(page, 0);
    case PSN_APPLY:
      return Answer(page, 0);
  }
  return FALSE;
}

UINT CommandId(WPARAM wParam) { return LOWORD(wParam); }
UINT CommandCode(WPARAM wParam) { return HIWORD(wParam); }

// ---- General ----------------------------------------------------------------

INT_PTR OnGeneralNotify(HWND page, const NMHDR* header) {
  ConfigSettings* record = generalRecord;
  switch (header->code) {
    case PSN_SETACTIVE:
      SetDlgItemTextW(page, kSkinEdit, record->skinFile);
      SetCheck(page, kShowRiseSet, record->showRiseSetPage);
      SetCheck(page, kTapSelect, record->tapSelectEnabled);
      return Answer(page, 0);
    case PSN_KILLACTIVE:
      // From here on the record, not the control, holds the edit; SaveSettings never looks at the
      // controls.
      GetDlgItemTextW(page, kSkinEdit, record->skinFile, kPathChars);
      TrimSpaces(record->skinFile);
      record->showRiseSetPage = Checked(page, kShowRiseSet);
      record->tapSelectEnabled = Checked(page, kTapSelect);
      return Answer(page, 0);
    case PSN_APPLY:
      // The sheet sends PSN_KILLACTIVE to the active page before PSN_APPLY, so the last edits are
      // already in the record. One save covers all pages, which is why the others only accept
      // PSN_APPLY.
      SaveSettings(record);
      return Answer(page, 0);
  }
  return FALSE;
}

}  // namespace

// Choosing or resetting the skin changes only the edit control. The record follows when the page
// is left and the registry when the sheet applies, so cancelling writes nothing.
INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      generalRecord = StartPage(page, lParam);
      LimitText(page, kSkinEdit, kPathChars - 1);
      return TRUE;
    case WM_NOTIFY:
      // Without a record, notifications go unanswered instead of reaching a null pointer.
      if (!generalRecord) return FALSE;
      return OnGeneralNotify(page, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      if (CommandCode(wParam) != BN_CLICKED) return FALSE;
      if (CommandId(wParam) == kSkinChoose) {
        WCHAR path[kPathChars];
        if (AskForFile(page, TEXT("Skin file(*.skn)\0*.skn\0"), path)) SetDlgItemTextW(page, kSkinEdit, path);
        return TRUE;
      }
      if (CommandId(wParam) == kSkinReset) {
        SetDlgItemTextW(page, kSkinEdit, TEXT(""));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// ---- Action registration ------------------------------------------------------

namespace {

// Overwrites whatever the controls hold, so edits that should survive have to go through StoreSlot
// first.
void ShowSlot(HWND page) {
  const ActionSlot& slot = registrationRecord->actions[currentSlot];
  SetDlgItemTextW(page, kSlotFile, slot.file);
  SetDlgItemTextW(page, kSlotParam, slot.param);
  SetDlgItemTextW(page, kSlotName, slot.name);
  SetCheck(page, kSlotConfirm, slot.confirm);
}

// The controls into slot `currentSlot`; areas that ran a slot which now has
// no file run nothing.
void StoreSlot(HWND page) {
  ConfigSettings* record = registrationRecord;
  UINT slot = static_cast<UINT>(currentSlot);
  WCHAR text[kPathChars];
  GetDlgItemTextW(page, kSlotFile, text, kPathChars);
  SetActionFile(record, text, slot);
  GetDlgItemTextW(page, kSlotParam, text, kPathChars);
  SetActionParam(record, text, slot, true);
  GetDlgItemTextW(page, kSlotName, text, kPathChars);
  SetActionName(record, text, slot, true);
  SetActionConfirm(record, Checked(page, kSlotConfirm), slot);
  for (LONG& id : record->areaActions) {
    const DWORD action = static_cast<DWORD>(id);
    if (action < kFirstSlotAction || action > kLastSlotAction) continue;
    if (!record->actions[action - kFirstSlotAction].file[0]) id = kNoAction;
  }
}

}  // namespace

INT_PTR CALLBACK ActionRegistrationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      registrationRecord = StartPage(page, lParam);
      LimitText(page, kSlotFile, kPathChars - 1);
      LimitText(page, kSlotParam, kPathChars - 1);
      LimitText(page, kSlotName, kNameChars - 1);
      for (UINT k = 0; k < kSlotCount; ++k) {
        WCHAR entry[64];
        LoadStringW(ConfigModule(), kFirstSlotString + k, entry, 64);
        SendDlgItemMessageW(page, kSlotList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      }
      currentSlot = 0;
      SendDlgItemMessageW(page, kSlotList, CB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_NOTIFY:
      if (!registrationRecord) return FALSE;
      return ShowAndStore(page, lParam, ShowSlot, StoreSlot);
    case WM_COMMAND:
      if (!registrationRecord) return FALSE;
      switch (CommandId(wParam)) {
        case kSlotList: {
          if (CommandCode(wParam) != CBN_SELCHANGE) return FALSE;
          LRESULT chosen = SendDlgItemMessageW(page, kSlotList, CB_GETCURSEL, 0, 0);
          if (chosen < 0 || chosen >= kSlotCount) return TRUE;
          StoreSlot(page);
          currentSlot = static_cast<int>(chosen);
          ShowSlot(page);
          return TRUE;
        }
        case kSlotReset:
          if (CommandCode(wParam) != BN_CLICKED) return FALSE;
          ResetActionSlot(registrationRecord, static_cast<UINT>(currentSlot));
          ShowSlot(page);
          return TRUE;
        case kSlotChoose: {
          if (CommandCode(wParam) != BN_CLICKED) return FALSE;
          WCHAR path[kPathChars];
          if (AskForFile(page, TEXT("All file(*.*)\0*.*\0"), path)) {
            WCHAR name[kNameChars];
            DisplayNameForFile(registrationRecord, name, sizeof name, path);
            SetDlgItemTextW(page, kSlotFile, path);
            SetDlgItemTextW(page, kSlotParam, TEXT(""));
            SetDlgItemTextW(page, kSlotName, name);
          }
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}

// ---- Action assignment ----------------------------------------------------------

namespace {

void ShowAssignments(HWND page) {
  const ConfigSettings* record = assignmentRecord;
  WCHAR none[kNameChars], switchPage[kNameChars];
  LoadStringW(ConfigModule(), kNoneString, none, kNameChars);
  LoadStringW(ConfigModule(), kSwitchString, switchPage, kNameChars);
  int count = 0;
  assignmentValues[count++] = kNoAction;
  assignmentValues[count++] = kSwitchPageAction;
  for (int area = 0; area < kAreaCount; ++area) {
    HWND list = GetDlgItem(page, kDateList + area);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(switchPage));
  }
  for (int k = 0; k < kSlotCount; ++k) {
    if (!record->actions[k].file[0]) continue;
    for (int area = 0; area < kAreaCount; ++area)
      SendDlgItemMessageW(page, kDateList + area, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->actions[k].name));
    assignmentValues[count++] = kFirstSlotAction + k;
  }
  for (DWORD i = count; i <= kLastSlotAction; ++i) assignmentValues[i] = kNoAction;
  for (int area = 0; area < kAreaCount; ++area) {
    int entry = 0;
    for (int i = 0; i < count; ++i)
      if (assignmentValues[i] == static_cast<DWORD>(record->areaActions[area])) {
        entry = i;
        break;
      }
    SendDlgItemMessageW(page, kDateList + area, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  }
}

void StoreAssignments(HWND page) {
  for (int area = 0; area < kAreaCount; ++area) {
    LRESULT entry = SendDlgItemMessageW(page, kDateList + area, CB_GETCURSEL, 0, 0);
    if (entry < 0 || entry > static_cast<LRESULT>(kLastSlotAction)) continue;
    SetAreaAction(assignmentRecord, static_cast<UINT>(area), static_cast<UINT>(assignmentValues[entry]));
  }
}

}  // namespace

INT_PTR CALLBACK ActionAssignmentPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      assignmentRecord = StartPage(page, lParam);
      return TRUE;
    case WM_NOTIFY:
      if (!assignmentRecord) return FALSE;
      return ShowAndStore(page, lParam, ShowAssignments, StoreAssignments);
  }
  return FALSE;
}

// ---- Location ---------------------------------------------------------------------

namespace {

// The angle the page shows for the record's: a stored angle off the page's
// range (only bad configuration makes one) shows brought into it.
double ShownAngle(AngleKind kind, double degrees) {
  return kind == kLatitude ? ClampLatitude(degrees, 85.0) : WrapLongitude(degrees);
}

// Reads the angle in `control`. An angle that shows as the record's
// current one keeps the record's value, so that leaving the page without
// typing neither rounds the stored location to the six decimals shown nor
// rewrites one stored off the page's range.
bool ReadAngle(HWND page, int control, AngleKind kind, double current, double* angle) {
  WCHAR text[256];
  GetDlgItemTextW(page, control, text, 256);
  if (!ParseDegrees(text, kind, angle)) return false;
  WCHAR shown[kDegreesTextChars], typed[kDegreesTextChars];
  FormatDegrees(shown, ShownAngle(kind, current));
  FormatDegrees(typed, *angle);
  if (lstrcmpW(shown, typed) == 0) *angle = current;
  return true;
}

INT_PTR LeaveLocation(HWND page) {
  ConfigSettings* record = locationRecord;
  double latitude = 0, longitude = 0;
  int failed = 0;
  if (!ReadAngle(page, kLatitudeEdit, kLatitude, record->latitude, &latitude))
    failed = kLatitudeEdit;
  else if (!ReadAngle(page, kLongitudeEdit, kLongitude, record->longitude, &longitude))
    failed = kLongitudeEdit;
  if (!failed) {
    record->latitude = latitude;
    record->longitude = longitude;
    const LRESULT orientation = SendDlgItemMessageW(page, kOrientationList, CB_GETCURSEL, 0, 0);
    if (orientation >= 0) SetMoonOrientation(record, static_cast<UINT>(orientation));
    return Answer(page, 0);
  }
  WCHAR message[256];
  LoadStringW(ConfigModule(), kInvalidAngleString, message, 256);
  MessageBoxW(page, message, TEXT("Selenodia"), MB_ICONWARNING | MB_OK);
  SetFocus(GetDlgItem(page, failed));
  return Answer(page, 1);
}

}  // namespace

INT_PTR CALLBACK LocationPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      locationRecord = StartPage(page, lParam);
      LimitText(page, kLatitudeEdit, 18);
      LimitText(page, kLongitudeEdit, 18);
      for (UINT k = kMoonNorthUp; k <= kMoonAsSeen; ++k) {
        WCHAR entry[64];
        LoadStringW(ConfigModule(), kFirstOrientationString + k, entry, 64);
        SendDlgItemMessageW(page, kOrientationList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      }
      return TRUE;
    case WM_NOTIFY: {
      if (!locationRecord) return FALSE;
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      switch (header->code) {
        case PSN_SETACTIVE: {
          WCHAR text[kDegreesTextChars];
          FormatDegrees(text, ShownAngle(kLatitude, locationRecord->latitude));
          SetDlgItemTextW(page, kLatitudeEdit, text);
          FormatDegrees(text, ShownAngle(kLongitude, locationRecord->longitude));
          SetDlgItemTextW(page, kLongitudeEdit, text);
          SendDlgItemMessageW(page, kOrientationList, CB_SETCURSEL, locationRecord->moonOrientation, 0);
          return Answer(page, 0);
        }
        case PSN_KILLACTIVE:
          return LeaveLocation(page);
        case PSN_APPLY:
          return Answer(page, 0);
      }
      return FALSE;
    }
  }
  return FALSE;
}

// ---- Version ------------------------------------------------------------------------

namespace {

// The underlined copy of the link's font, made once and given to the link.
void UnderlineLink(HWND page) {
  if (linkFont) return;
  HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(page, kLink, WM_GETFONT, 0, 0));
  LOGFONTW description = {};
  // WM_GETFONT answers NULL when the control uses the system font; the link then stays without
  // underline.
  if (!font || GetObjectW(font, sizeof description, &description) == 0) return;
  description.lfUnderline = TRUE;
  linkFont = CreateFontIndirectW(&description);
  // The control does not take ownership of the font, so the page deletes it at WM_DESTROY.
  if (linkFont) SendDlgItemMessageW(page, kLink, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont), FALSE);
}

// The item library's product name, version and legal notice, read from
// "Selenodia.dll" beside this library.
void ShowItemVersion(HWND page) {
  WCHAR path[kPathChars];
  DWORD length = GetModuleFileNameW(ConfigModule(), path, kPathChars);
  // A length equal to the buffer size means that the path was cut, and its folder could not be
  // relied on.
  if (length == 0 || length >= static_cast<DWORD>(kPathChars)) return;
  int folder = static_cast<int>(length);
  while (folder > 0 && path[folder - 1] != TEXT('\\')) --folder;
  const WCHAR kItemFile[] = TEXT("Selenodia.dll");
  // The index just after the last backslash plus the 13 characters of the name has to stay below
  // 261, which leaves room for the terminator.
  if (folder + lstrlenW(kItemFile) >= kPathChars) return;
  lstrcpyW(path + folder, kItemFile);

  VersionInfoReader reader;
  // The result is not needed: after a failed Open each Query answers false, so the version reads
  // "Unknown" and the other two controls keep their text.
  reader.Open(path);
  WCHAR value[128];
  if (reader.Query(TEXT("ProductName"), value, sizeof value)) SetDlgItemTextW(page, kProductName, value);
  if (reader.Query(TEXT("FileVersion"), value, sizeof value)) {
    WCHAR format[128];
    WCHAR text[1024];
    // The control's initial text is the format with its three string fields, and the result
    // replaces it. This therefore works once per created page, which WM_INITDIALOG ensures.
    GetDlgItemTextW(page, kVersionText, format, 128);
    // Only the first three parts are used: a file version "1, 2, 0, 5" fills the fields with 1, 2
    // and 0.
    FormatVersionText(text, format, value);
    SetDlgItemTextW(page, kVersionText, text);
  } else {
    SetDlgItemTextW(page, kVersionText, TEXT("Unknown"));
  }
  if (reader.Query(TEXT("LegalCopyright"), value, sizeof value)) SetDlgItemTextW(page, kCopyright, value);
}

void OpenWebPage(HWND page) {
  WCHAR address[kPathChars];
  // A missing or empty string answers 0, and nothing is opened.
  if (LoadStringW(ConfigModule(), kWebAddressString, address, kPathChars) <= 0) return;
  SHELLEXECUTEINFO info = {};
  info.cbSize = sizeof info;
  info.hwnd = page;
  info.lpVerb = TEXT("open");
  info.lpFile = address;
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteEx(&info);
}

}  // namespace

INT_PTR CALLBACK VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The returned record is not used, as this page edits no settings; the call is made for the
      // input panel child.
      StartPage(page, lParam);
      UnderlineLink(page);
      ShowItemVersion(page);
      return TRUE;
    case WM_COMMAND:
      if (CommandId(wParam) != kLink) return FALSE;
      OpenWebPage(page);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      // The message comes for each static control of the page; FALSE leaves the others with their
      // default colours.
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(page, kLink)) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 255));
      SetBkMode(dc, TRANSPARENT);
      // For this message the dialog procedure returns the background brush directly, not through
      // DWL_MSGRESULT. The brush already selected in `dc` is handed back, so nothing is created
      // that would need deleting.
      return reinterpret_cast<INT_PTR>(GetCurrentObject(dc, OBJ_BRUSH));
    }
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == PSN_SETACTIVE || header->code == PSN_KILLACTIVE || header->code == PSN_APPLY)
        return Answer(page, 0);
      return FALSE;
    }
    case WM_DESTROY:
      if (linkFont) {
        // The child controls still exist while their parent handles WM_DESTROY, so the link is
        // taken off the font before the font is deleted.
        SendDlgItemMessageW(page, kLink, WM_SETFONT, 0, FALSE);
        DeleteObject(linkFont);
        // Lets UnderlineLink create a new font when the page is opened again while the library
        // stays loaded.
        linkFont = NULL;
      }
      return FALSE;
  }
  return FALSE;
}
