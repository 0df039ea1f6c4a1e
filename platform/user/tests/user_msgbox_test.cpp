// Message boxes: buttons and default answers, scripted answers, keys and
// taps, the record, and the modal loop keeping other windows going.
#include "user_test_support.h"

#include "gdi/gdi.h"

namespace {

using namespace usertest;
namespace automation = selenodia::automation;

// Message boxes are run without a user: the answer comes from the default button, from an answer
// queued beforehand, or from input that an OnModalShown callback sends while the box is up.
// MessageBoxW does not return until the box is closed, so the callback is where a test can act on
// or look at an open box. Outcomes are read from the return value and from the automation records,
// which pile up until ClearRecords. The fixture's teardown drops leftover answers, records and the
// callback, so none reach the next test.
class MessageBoxTest : public WindowTest {};

TEST_F(MessageBoxTest, HeadlessTheDefaultButtonAnswers) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  struct Case {
    UINT type;
    // In the box's order, which the default flag counts along: MB_DEFBUTTON2 with {IDYES, IDNO}
    // means IDNO.
    std::vector<int> buttons;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},  // no third button: the first
      {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Without this the records of earlier cases would still be there, and the check for exactly
    // one would fail from the second case on.
    automation::ClearRecords();
    EXPECT_EQ(MessageBoxW(owner, u"Text", u"Selenodia", c.type), c.answer);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    automation::MessageBoxRecord r = automation::MessageBoxes()[0];
    EXPECT_EQ(r.buttons, c.buttons);
    EXPECT_EQ(r.answer, c.answer);
    EXPECT_EQ(r.defaultButton, c.answer);
    EXPECT_FALSE(r.scripted);
  }
  EXPECT_EQ(MessageBoxW(owner, u"x", u"y", 7), 0);  // no such button set
}

TEST_F(MessageBoxTest, RecordsWhatWasShown) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  MessageBoxW(owner, u"月齢を実行しますか?", u"Selenodia", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  // A null text is recorded as an empty one, and a null caption is replaced by the word for an
  // error.
  MessageBoxW(nullptr, nullptr, nullptr, MB_ICONERROR);
  // Changed between two boxes: the caption is settled when a box is shown, so the record before
  // this keeps its Japanese word and the next one has the English.
  selenodia::device::SetSetting("locale", "en-US");
  MessageBoxW(nullptr, u"", nullptr, MB_OK);
  std::vector<automation::MessageBoxRecord> r = automation::MessageBoxes();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].owner, owner);
  EXPECT_EQ(r[0].caption, u"Selenodia");
  EXPECT_EQ(r[0].text, u"月齢を実行しますか?");
  EXPECT_EQ(r[0].type, static_cast<unsigned>(MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
  EXPECT_EQ(r[1].caption, u"エラー");  // the device is Japanese unless told otherwise
  EXPECT_EQ(r[2].caption, u"Error");
  EXPECT_EQ(r[1].text, u"");
  EXPECT_EQ(r[1].answer, IDOK);
}

TEST_F(MessageBoxTest, ItsOwnTextsFollowTheUiLanguage) {
  const struct {
    const char* locale;
    const char* uiLanguage;  // "" for unset: the locale's language
    const char16_t* caption;
  } cases[] = {{"ja-JP", "", u"エラー"}, {"en-US", "", u"Error"}, {"ja-JP", "en-US", u"Error"},
               {"de-DE", "ja-JP", u"エラー"}, {"ja-JP", "0x0407", u"Error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " / " + c.uiLanguage);
    selenodia::device::SetSetting("locale", c.locale);
    // Both settings are written for each case, as the previous ones would otherwise stay in force.
    // A UI language that is set wins over the locale: de-DE with ja-JP gives the Japanese caption.
    // The last case, a value written as a number, gives the English one despite its Japanese
    // locale.
    selenodia::device::SetSetting("ui-language", c.uiLanguage);
    automation::ClearRecords();
    MessageBoxW(nullptr, u"", nullptr, MB_OK);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].caption, c.caption);
  }
}

TEST_F(MessageBoxTest, ABoxWhoseRecordWasClearedLeavesTheNextRecordAlone) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  bool inner = false;
  automation::OnModalShown([&](HWND) {
    // The inner box calls this callback again; without the flag it would open boxes without end.
    if (inner) return;
    inner = true;
    // The outer box is still open while its record is removed. When it closes later, its IDOK must
    // not be written into the inner box's record, now the only one.
    automation::ClearRecords();
    // Queued only now, because an answer waiting earlier would have gone to the outer box.
    automation::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(MessageBoxW(owner, u"Inner", u"Selenodia", MB_YESNO), IDNO);
  });
  EXPECT_EQ(MessageBoxW(owner, u"Outer", u"Selenodia", MB_OKCANCEL), IDOK);
  automation::OnModalShown(nullptr);
  std::vector<automation::MessageBoxRecord> r = automation::MessageBoxes();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, u"Inner");
  EXPECT_EQ(r[0].answer, IDNO);
  EXPECT_TRUE(r[0].scripted);
}

TEST_F(MessageBoxTest, ScriptedAnswersPressTheButton) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  struct Case {
    const char* what;
    UINT type;
    int scripted;
    int answer;
    // Set when the scripted button is not on the box. The default then answers, and the box still
    // counts as scripted: IDYES for OK and Cancel with the second as default gives IDCANCEL.
    bool mismatch;
  };
  const Case cases[] = {
      {"ok over default cancel", MB_OKCANCEL | MB_DEFBUTTON2, IDOK, IDOK, false},
      {"cancel", MB_OKCANCEL, IDCANCEL, IDCANCEL, false},
      {"yes over default no", MB_YESNO | MB_DEFBUTTON2, IDYES, IDYES, false},
      {"a button it lacks", MB_OKCANCEL | MB_DEFBUTTON2, IDYES, IDCANCEL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    automation::ClearRecords();
    automation::AnswerNextMessageBox(c.scripted);
    EXPECT_EQ(MessageBoxW(owner, u"Question", u"Selenodia", c.type), c.answer);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_TRUE(automation::MessageBoxes()[0].scripted);
    EXPECT_EQ(automation::MessageBoxes()[0].mismatch, c.mismatch);
  }
  // Answers are used in order, one per box.
  automation::AnswerNextMessageBox(IDNO);
  automation::AnswerNextMessageBox(IDYES);
  // Each scripted answer differs from its box's default, so an answer that was skipped, swapped or
  // used twice would show.
  EXPECT_EQ(MessageBoxW(owner, u"1", u"c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(owner, u"2", u"c", MB_YESNO | MB_DEFBUTTON2), IDYES);
  EXPECT_EQ(automation::PendingAnswers(), 0u);
}

TEST_F(MessageBoxTest, KeysAndTaps) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  struct Case {
    const char* what;
    UINT type;
    // Called with the box's window while the box is up.
    std::function<void(HWND)> act;
    int answer;
  };
  const Case cases[] = {
      {"escape is cancel", MB_OKCANCEL, [](HWND) { automation::KeyDown(VK_ESCAPE); }, IDCANCEL},
      {"escape alone with ok is ok", MB_OK, [](HWND) { automation::KeyDown(VK_ESCAPE); }, IDOK},
      {"tab then return", MB_YESNO, [](HWND) { automation::KeyDown(VK_TAB); automation::KeyDown(VK_RETURN); }, IDNO},
      // A tap outside the box is ignored; the default answers afterwards.
      {"tap outside", MB_YESNO, [](HWND) { automation::Press(2, 2); automation::Release(2, 2); }, IDYES},
      // Pressing one button and lifting over the other answers nothing.
      {"slide off",
       MB_YESNO | MB_DEFBUTTON2,
       [](HWND box) {
         RECT r;
         GetWindowRect(box, &r);
         // 10 pixels above the lower edge is within the row of buttons, and 20 to either side of
         // the middle falls on different buttons.
         int y = r.bottom - 10, mid = (r.left + r.right) / 2;
         automation::Press(mid - 20, y);
         automation::Release(mid + 20, y);
       },
       IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    automation::OnModalShown(c.act);
    EXPECT_EQ(MessageBoxW(owner, u"Text", u"Caption", c.type), c.answer);
    // The log is not cleared between cases, so this covers the input of the earlier ones as well:
    // none of it may reach the owner.
    EXPECT_TRUE(Of(owner, WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Of(owner, WM_KEYDOWN).empty());
  }
}

TEST_F(MessageBoxTest, IsDrawnAndKeepsTheLoopGoing) {
  selenodia::device::SetSetting("depth", "24");  // colours exactly as drawn
  // Comes before the windows are made, so everything is drawn at the new depth.
  selenodia::screen::Reload();
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  HWND other = Make(nullptr, 0, 0, 20, 20);
  Drain();
  uint32_t caption = 0;
  RECT box{};
  // The place and colour of the box must be read here, since its window is gone once MessageBoxW
  // returns.
  automation::OnModalShown([&](HWND hwnd) {
    GetWindowRect(hwnd, &box);
    caption = selenodia::screen::PixelAt(box.left + 2, box.top + 2);
    // Nothing pumps messages after the box closes, so the WM_USER and WM_PAINT counted below can
    // only have been delivered by the modal loop.
    PostMessageW(other, WM_USER, 0, 0);
    InvalidateRect(other, nullptr, FALSE);
  });
  MessageBoxW(owner, u"A longer text that does not fit on one line of the box and wraps", u"Selenodia",
              MB_OK | MB_ICONWARNING);
  EXPECT_EQ(caption, static_cast<uint32_t>(RGB(0, 0, 128)));
  EXPECT_GT(box.right - box.left, 100);
  EXPECT_EQ(Of(other, WM_USER).size(), 1u);
  EXPECT_EQ(Of(other, WM_PAINT).size(), 1u);
  RECT u;
  // Closing the box uncovers part of the owner, which must now be waiting to be repainted.
  ASSERT_TRUE(GetUpdateRect(owner, &u, FALSE));  // where the box was
}

}  // namespace

namespace {

// Drawing menus and message boxes leaves no GDI object behind.
TEST_F(MessageBoxTest, MenusAndBoxesLeakNoGdiObjects) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  // Counted after the owner has been painted, so that objects belonging to its creation are part
  // of the baseline.
  selenodia::gdi::ObjectCounts before = selenodia::gdi::LiveObjectCounts();
  // Only the first box takes this answer; the second falls back to its default button.
  automation::AnswerNextMessageBox(IDCANCEL);
  MessageBoxW(owner, u"Text", u"Selenodia", MB_OKCANCEL | MB_ICONQUESTION);
  MessageBoxW(owner, u"Error", u"Selenodia", MB_ICONERROR);
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING | MF_CHECKED, 1, u"One");
  AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(m, MF_STRING | MF_GRAYED, 2, u"Two");
  automation::ChooseNextMenuCommand(1);
  EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 10, 10, owner, nullptr), 1);
  DestroyMenu(m);
  // Lets the repainting of uncovered areas finish before the second count, so that no work is left
  // half done in it.
  automation::PumpUntilIdle();
  selenodia::gdi::ObjectCounts after = selenodia::gdi::LiveObjectCounts();
  EXPECT_EQ(after.dcs, before.dcs);
  EXPECT_EQ(after.pens, before.pens);
  EXPECT_EQ(after.brushes, before.brushes);
  EXPECT_EQ(after.fonts, before.fonts);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
}

}  // namespace
