// The moon view: the mask frame chosen and mirrored for the lit
// percentage, the age and lit texts with the user's decimal separator,
// both texts off, the cap on the system font size, and the picture turned
// as MoonOrientation asks.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics.h"
#include "mask_writer.h"
#include "settings.h"
#include "view_fixture.h"

namespace {

/* A 4 x 2 mask of 101 frames whose frame i is the row 127, i, 0, 0 (both
 * rows): which frame was applied, and whether mirrored, shows in the
 * alpha of a white picture drawn over black. */
std::string TellTaleMask() {
  std::vector<MaskFrame> frames;
  for (int i = 0; i <= 100; ++i) {
    const std::vector<BYTE> levels = {127, BYTE(i), 0, 0, 127, BYTE(i), 0, 0};
    frames.push_back({kMaskPlain, EncodeMaskFrame(MaskHalfOf(levels, 4, 2), kMaskPlain)});
  }
  const std::vector<BYTE> file = BuildMaskFile(4, 2, frames);
  return std::string(file.begin(), file.end());
}

/* The tell-tale mask with every frame but those listed malformed (a plain
 * level above 127). */
std::string MaskWithGoodFrames(const std::vector<int>& good) {
  std::vector<MaskFrame> frames;
  for (int i = 0; i <= 100; ++i) {
    const std::vector<BYTE> levels = {127, BYTE(i), 0, 0, 127, BYTE(i), 0, 0};
    bool sound = false;
    for (int g : good) sound = sound || g == i;
    frames.push_back({kMaskPlain, sound ? EncodeMaskFrame(MaskHalfOf(levels, 4, 2), kMaskPlain)
                                        : std::vector<BYTE>{200, 200, 200, 200}});
  }
  const std::vector<BYTE> file = BuildMaskFile(4, 2, frames);
  return std::string(file.begin(), file.end());
}

class MoonViewTest : public viewtest::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    device.WriteText("Windows/DefMoon.bmp", itemtest::Bmp24(4, 2, [](int, int) { return RGB(255, 255, 255); }));
    device.WriteText("Windows/DefMoon.mask", TellTaleMask());
  }

  MoonView& View() { return *item.moonView; }

  /* The grey of the four picture pixels of the top row. */
  std::vector<int> PictureRow() {
    std::vector<int> row;
    for (int i = 0; i < 4; ++i)
      row.push_back(itemtest::Grey(itemtest::ImagePixel(item.composeBuffer, View().pictureX + i, View().pictureY)));
    return row;
  }

  void ExpectText(const TextBox& box, const std::u16string& text) {
    HFONT font = CreateFontWithHeight(item.memoryDc, View().textHeight, 0);
    const RECT r = {box.x, box.y, box.x + box.width, box.y + box.height};
    ExpectBoxShows(r, font, today.textColour, TA_LEFT, box.x, box.y, text);
    DeleteObject(font);
  }
};

TEST_F(MoonViewTest, PhaseRowsPickTheirFrameMirroredWhileWaningAndPrintRoundedTexts) {
  Build();
  struct Case {
    const char* instant;
    LONG ageTenths, litPercent, shadowIndex;
    std::u16string age, lit;
  } cases[] = {
      {"2009-12-31T15:00:00Z", 151, 100, 100, TEXT("15.1"), TEXT("100%")},
      {"2010-01-01T12:00:00Z", 160, 99, -99, TEXT("16.0"), TEXT("99%")},
      {"2010-01-15T12:00:00Z", 2, 0, 0, TEXT("0.2"), TEXT("0%")},
      {"2000-01-01T12:00:00Z", 246, 23, -23, TEXT("24.6"), TEXT("23%")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    At(c.instant);
    EXPECT_EQ(View().ageTenths, c.ageTenths);
    EXPECT_EQ(View().litPercent, c.litPercent);
    EXPECT_EQ(View().shadowIndex, c.shadowIndex);
    ASSERT_TRUE(View().Paint(true));
    const int level = Expand7[c.shadowIndex < 0 ? -c.shadowIndex : c.shadowIndex];
    if (c.shadowIndex < 0) {
      EXPECT_EQ(PictureRow(), (std::vector<int>{0, 0, level, 255}));
    } else {
      EXPECT_EQ(PictureRow(), (std::vector<int>{255, level, 0, 0}));
    }
    ExpectText(View().ageBox, c.age);
    ExpectText(View().litBox, c.lit);
  }
}

TEST_F(MoonViewTest, TicksMarkOnlyWhatTheRoundedValuesChange) {
  Build();
  At("2010-01-01T12:00:00Z");
  View().Paint(true);
  // A minute later the age (16.0) and the percentage (99) are the same.
  device.SetClock("2010-01-01T12:01:00Z");
  item.TickItem(false);
  EXPECT_FALSE(View().ageDirty || View().litDirty || View().pictureDirty);
  EXPECT_FALSE(View().Paint(false));
  // An hour on, the age moves to 16.1 but 99 percent stays: only the age.
  device.SetClock("2010-01-01T14:24:00Z");
  item.TickItem(false);
  EXPECT_EQ(View().ageTenths, 161);
  EXPECT_TRUE(View().ageDirty);
  EXPECT_FALSE(View().litDirty);
  EXPECT_FALSE(View().pictureDirty);
}

TEST_F(MoonViewTest, CommaSeparatorReadsInTheAgeButTheBoxKeepsTheSampleWidth) {
  Build();
  const LONG pointWidth = View().ageBox.width;
  device.Set("locale", "de-DE");
  item.RebuildItem();
  itemtest::Pump();
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(View().decimalSeparator)), TEXT(","));
  EXPECT_EQ(View().ageBox.width, pointWidth);
  At("2009-12-31T15:00:00Z");
  View().Paint(true);
  ExpectText(View().ageBox, TEXT("15,1"));
}

TEST_F(MoonViewTest, BothTextsOffLeaveThePictureAloneInACellOfAtLeast32) {
  Skin("[Moon]\nShowAge=0\nShowLit=0\n");
  Build();
  EXPECT_EQ(View().height, 32);
  EXPECT_EQ(View().width, 4 + ScreenItemPixels().y3);
  EXPECT_EQ(View().ageBox.width, 0);
  EXPECT_EQ(View().litBox.height, 0);
  // Paint touches nothing beside the picture: mark the rest of the cell.
  const RECT rest = {View().x + 4, View().y, View().x + View().width, View().y + View().height};
  HBRUSH mark = CreateSolidBrush(RGB(1, 2, 3));
  FillRect(item.memoryDc, &rest, mark);
  DeleteObject(mark);
  At("2010-01-15T12:00:00Z");
  EXPECT_FALSE(View().ageDirty || View().litDirty);
  View().Paint(true);
  for (COLORREF c : viewtest::Pixels(item, rest)) ASSERT_EQ(c, RGB(1, 2, 3));
}

TEST_F(MoonViewTest, SystemFontSizeIsCappedAt18Pixels) {
  device.Set("fontsize", "16");  // 21 pixels at 96 dpi
  Build();
  EXPECT_EQ(View().textHeight, 18);
  EXPECT_EQ(View().ageBox.height, 18);
  // A size of the skin's own is not capped.
  Skin("[Moon]\nFontSize=14\n");
  item.RebuildItem();
  EXPECT_GT(View().textHeight, 18);
}

TEST_F(MoonViewTest, WithoutPictureTheTextsStillDrawAndWithoutMaskThePictureIsWhole) {
  device.WriteText("Windows/DefMoon.mask", "not a mask");
  Build();
  At("2010-01-15T12:00:00Z");  // 0 percent: a mask would hide it all
  View().Paint(true);
  EXPECT_EQ(PictureRow(), (std::vector<int>{255, 255, 255, 255}));

  device.WriteText("Windows/DefMoon.bmp", "BM");
  item.RebuildItem();
  itemtest::Pump();
  EXPECT_EQ(View().pictureWidth, 0);
  EXPECT_GE(View().height, 32);
  EXPECT_EQ(View().phaseMask.Width(), 0);  // no mask without a picture
  At("2009-12-31T15:00:00Z");
  View().Paint(true);
  ExpectText(View().ageBox, TEXT("15.1"));
}

// A malformed frame does not make the Moon vanish: the last good levels
// stay, and with no good frame at all the picture is drawn whole.
TEST_F(MoonViewTest, MalformedFramesKeepTheLastGoodLevelsOrTheWholePicture) {
  device.WriteText("Windows/DefMoon.mask", MaskWithGoodFrames({0}));
  Build();
  At("2010-01-15T12:00:00Z");  // just after new Moon: frame 0, waxing
  View().Paint(true);
  EXPECT_EQ(PictureRow(), (std::vector<int>{255, 0, 0, 0}));
  At("2010-01-17T12:00:00Z");  // a few percent lit: that frame is malformed
  View().Tick(false);
  ASSERT_NE(View().shadowIndex, 0);
  View().Paint(true);
  EXPECT_EQ(PictureRow(), (std::vector<int>{255, 0, 0, 0}));

  device.WriteText("Windows/DefMoon.mask", MaskWithGoodFrames({}));
  item.RebuildItem();
  itemtest::Pump();
  EXPECT_EQ(View().phaseMask.currentFrame, -1);
  View().Paint(true);
  EXPECT_EQ(PictureRow(), (std::vector<int>{255, 255, 255, 255}));
}

/* The turn a person sees, worked out apart from the astronomy's angle
 * functions: the Sun's direction and the observer's zenith as unit vectors,
 * each taken as a position angle in the plane of the sky at the Moon
 * (north and east unit vectors there). The picture's bright limb lies at
 * 270 degrees from its top, 90 when mirrored for a waning Moon. */
double SeenTurn(double mjd, double latitude, double longitude) {
  constexpr double kRad = 0.017453292519943295;
  struct Vec {
    double x, y, z;
  };
  const auto unit = [](double ra, double dec) {
    return Vec{std::cos(dec * kRad) * std::cos(ra * kRad), std::cos(dec * kRad) * std::sin(ra * kRad),
               std::sin(dec * kRad)};
  };
  const auto dot = [](Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  const double t = JulianYears(mjd);
  double sunRa, sunDec, moonRa, moonDec;
  SunEquatorial(SunLongitude(t), Obliquity(t), &sunRa, &sunDec);
  MoonEquatorial(MoonLongitude(t), MoonLatitude(t), Obliquity(t), &moonRa, &moonDec);
  const Vec east = {-std::sin(moonRa * kRad), std::cos(moonRa * kRad), 0};
  const Vec north = {-std::sin(moonDec * kRad) * std::cos(moonRa * kRad),
                     -std::sin(moonDec * kRad) * std::sin(moonRa * kRad), std::cos(moonDec * kRad)};
  const auto angle = [&](Vec v) { return std::atan2(dot(v, east), dot(v, north)) / kRad; };
  const double limb = angle(unit(sunRa, sunDec));
  const double zenith = angle(unit(LocalSiderealTime(t, longitude), latitude));
  const bool waning = std::fmod(MoonLongitude(t) - SunLongitude(t) + 720, 360) > 180;
  return std::fmod(limb - zenith - (waning ? 90 : 270) + 720, 360);
}

/* a - b on the circle, (-180, 180]. */
double Apart(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

class MoonTurnTest : public MoonViewTest {
 protected:
  /* The item rebuilt for an observer at `latitude`, `longitude` with
   * MoonOrientation `stored`. */
  void Observe(double latitude, double longitude, DWORD stored) {
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    WriteDword(key, TEXT("Latitude"), static_cast<DWORD>(EncodeLocation(latitude)));
    WriteDword(key, TEXT("Longitude"), static_cast<DWORD>(EncodeLocation(longitude)));
    WriteDword(key, kMoonOrientationValue, stored);
    CloseKey(key);
    if (!window) {
      Build();
      return;
    }
    item.LoadLocation(window);
    itemtest::Pump();
  }
};

TEST_F(MoonTurnTest, EachOrientationTurnsThePictureAsThePlaceSeesIt) {
  struct Place {
    const char* name;
    double latitude, longitude;
  } places[] = {{"Tokyo", 35.658099, 139.741354}, {"Singapore", 1.3521, 103.8198}, {"Sydney", -33.8688, 151.2093}};
  // A waxing crescent in the evening and at midday (UT 09:00 and 03:00
  // are evening and midday in Sydney), a first quarter and a waning
  // crescent before dawn.
  const char* instants[] = {"2010-01-18T09:00:00Z", "2010-01-18T03:00:00Z", "2010-01-23T10:00:00Z",
                            "2010-01-11T21:00:00Z"};
  for (const Place& p : places)
    for (const char* instant : instants) {
      SCOPED_TRACE(std::string(p.name) + " at " + instant);
      Observe(p.latitude, p.longitude, 0);
      At(instant);
      EXPECT_EQ(View().pictureTurn, 0);
      Observe(p.latitude, p.longitude, 7);  // not an orientation: north up
      At(instant);
      EXPECT_EQ(View().pictureTurn, 0);
      Observe(p.latitude, p.longitude, 1);
      At(instant);
      EXPECT_EQ(View().pictureTurn, p.latitude < 0 ? 180 : 0);
      Observe(p.latitude, p.longitude, 2);
      At(instant);
      const LONG turn = View().pictureTurn;
      EXPECT_GE(turn, 0);
      EXPECT_LT(turn, 360);
      EXPECT_LE(std::fabs(Apart(turn, SeenTurn(item.astro.instant, p.latitude, p.longitude))), 0.5 + 1e-9);
    }
}

TEST_F(MoonTurnTest, TheTurnedPictureAndItsShadowAreTheUnturnedOnesTurned) {
  // Sydney, by hemisphere: a half turn, which on the 4 x 2 picture is an
  // exact permutation: the mirrored row of the other half.
  Observe(-33.8688, 151.2093, 1);
  for (const char* instant : {"2000-01-01T12:00:00Z", "2010-01-18T09:00:00Z"}) {
    SCOPED_TRACE(instant);
    At(instant);
    ASSERT_EQ(View().pictureTurn, 180);
    View().Paint(true);
    const int shadow = View().shadowIndex;
    const int level = Expand7[shadow < 0 ? -shadow : shadow];
    if (shadow < 0) {
      EXPECT_EQ(PictureRow(), (std::vector<int>{255, level, 0, 0}));
    } else {
      EXPECT_EQ(PictureRow(), (std::vector<int>{0, 0, level, 255}));
    }
  }
}

TEST_F(MoonTurnTest, AsSeenATickMarksThePictureOnlyWhenTheRoundedTurnChanges) {
  // Singapore on the evening of a waxing crescent, minute by minute for
  // two hours: the turn moves by whole degrees every few minutes.
  Observe(1.3521, 103.8198, 2);
  At("2010-01-18T11:00:00Z");
  View().Paint(true);
  int turns = 0;
  for (int minute = 1; minute <= 120; ++minute) {
    char instant[32];
    std::snprintf(instant, sizeof instant, "2010-01-18T%02d:%02d:00Z", 11 + minute / 60, minute % 60);
    const LONG turn = View().pictureTurn, shadow = View().shadowIndex;
    device.SetClock(instant);
    item.TickItem(false);
    const bool moved = View().pictureTurn != turn;
    turns += moved;
    EXPECT_EQ(View().pictureDirty, moved || View().shadowIndex != shadow) << instant;
    View().Paint(false);
  }
  EXPECT_GT(turns, 3);
  EXPECT_LT(turns, 120);
}

}  // namespace
