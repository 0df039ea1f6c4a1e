/*
 * moon_view.cpp: the Moon view. The phase shadow is not drawn: the mask
 * file holds one coverage frame per lit percentage, and the frame for the
 * current percentage becomes the picture's alpha, mirrored while the Moon
 * wanes; the picture, turned as the item's MoonOrientation asks, is then
 * blended over the restored background.
 */
#include "moon_view.h"

#include <cmath>

#include "settings.h"

namespace {

/* The cell's smallest height. */
constexpr LONG kMinimumHeight = 32;

/* Samples whose widths size the text boxes. */
const WCHAR kAgeSample[] = TEXT("88.8");
const WCHAR kLitSample[] = TEXT("100%%");  // the first four characters: one hundred and a percent sign

LONG Larger(LONG a, LONG b) { return a > b ? a : b; }

LONG SampleWidth(HDC dc, const WCHAR* text, int length) {
  SIZE extent = {0, 0};
  // With no fit pointer the maximum extent of 0 is ignored and the whole string is measured.
  GetTextExtentExPointW(dc, text, length, 0, NULL, NULL, &extent);
  return extent.cx;
}

}  // namespace

LONG PictureTurn(DWORD orientation, const AstroState& astro) {
  switch (orientation) {
    case kMoonByHemisphere:
      return astro.latitude < 0 ? 180 : 0;
    case kMoonAsSeen: {
      // Both angles count counterclockwise as a person looks at the Moon,
      // which on the screen (y downward) is the sense of RotateImage.
      const double drawn = astro.elongation > 180 ? 90 : 270;
      const double limb = BrightLimbFromZenith(astro);
      const LONG turn = static_cast<LONG>(Normalize360(limb - drawn) + 0.5);
      return turn == 360 ? 0 : turn;
    }
    default:
      return 0;
  }
}

MoonView::MoonView(ItemContext* owner)
    : SkinView(owner),
      pictureX(0),
      pictureY(0),
      pictureWidth(0),
      pictureHeight(0),
      textHeight(1),
      ageBox{0, 0, 0, 0},
      litBox{0, 0, 0, 0},
      shadowIndex(0),
      ageTenths(0),
      litPercent(0),
      pictureDirty(false),
      ageDirty(false),
      litDirty(false),
      pictureTurn(0),
      turnInstant(std::nan("")),
      turnedBy(0),
      turnedShadow(0),
      decimalSeparator{TEXT('.'), 0, 0, 0, 0, 0, 0, 0} {}

MoonView::~MoonView() {
  moonPicture.Release();
  phaseMask.Release();
  turnedPicture.Release();
}

void MoonView::Load(int /*heightHint*/) {
  const SkinSettings& skin = owner->skin;
  const ItemPixels& px = ScreenItemPixels();
  HDC dc = owner->memoryDc;

  for (WCHAR& c : decimalSeparator) c = 0;
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimalSeparator, 8) <= 0) {
    decimalSeparator[0] = TEXT('.');
    decimalSeparator[1] = 0;
  }
  decimalSeparator[7] = 0;

  {
    DibImage file;
    if (file.LoadBitmapFile(skin.moonImageFile.c_str())) phaseMask.LoadMaskFile(skin.moonMaskFile.c_str());
    // An empty file image makes no picture: Create refuses a zero size.
    if (moonPicture.Create(file.Width(), file.Height(), 32, 0, NULL, NULL)) CopyAll(moonPicture, file);
    file.Release();
  }
  pictureWidth = moonPicture.Width();
  pictureHeight = moonPicture.Height();

  HFONT font = CreateViewFont(dc, -skin.moonFontSize, 0);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  textHeight = metrics.tmHeight;
  if (skin.moonFontSize == 0 && px.y18 < textHeight) {
    // The system size is capped: a cell of 18 pixels at 96 dpi.
    textHeight = px.y18;
    SelectObject(dc, previous);
    DeleteObject(font);
    font = CreateFontWithHeight(dc, textHeight, 0);
    previous = SelectObject(dc, font);
    GetTextMetricsW(dc, &metrics);
    textHeight = metrics.tmHeight;
  }

  ageBox.width = ageBox.height = litBox.width = litBox.height = 0;
  if (skin.moonShowAge) {
    ageBox.width = SampleWidth(dc, kAgeSample, 4);
    ageBox.height = textHeight;
  }
  if (skin.moonShowLit) {
    litBox.width = SampleWidth(dc, kLitSample, 4);
    litBox.height = textHeight;
  }
  height = Larger(kMinimumHeight, Larger(pictureHeight, litBox.height + ageBox.height + metrics.tmExternalLeading));
  width = pictureWidth + Larger(ageBox.width, litBox.width) + px.y3;

  SelectObject(dc, previous);
  DeleteObject(font);
}

void MoonView::Layout(const RECT& rect, int hAlign, int vAlign) {
  x = PlaceHorizontally(rect, hAlign);
  y = PlaceVertically(rect, vAlign);
  pictureX = x;
  // Uses the sizes Load measured: a picture 40 high in a cell of 48 starts 4 pixels down.
  pictureY = y + (height - pictureHeight) / 2;
  ageBox.x = litBox.x = x + pictureWidth + ScreenItemPixels().y3;
  ageBox.y = y;
  litBox.y = y + height - litBox.height;
}

bool MoonView::Tick(bool force) {
  const SkinSettings& skin = owner->skin;
  AstroState& astro = owner->astro;
  EnsurePhase(astro);
  bool changed = false;

  const LONG age = static_cast<LONG>(astro.moonAge * 10 + 0.5);
  if (force || age != ageTenths) {
    ageTenths = age;
    if (skin.moonShowAge) ageDirty = changed = true;
  }
  const LONG lit = static_cast<LONG>(astro.litFraction * 100 + 0.5);
  if (force || lit != litPercent) {
    litPercent = lit;
    if (skin.moonShowLit) litDirty = changed = true;
    const LONG shadow = astro.elongation > 180 ? -lit : lit;
    if (force || shadow != shadowIndex) {
      shadowIndex = shadow;
      pictureDirty = changed = true;
    }
  }
  // The turn belongs to the instant (the orientation and the place stay
  // until the view is made again): a second tick in the same minute, as
  // the Today screen's height query makes, takes nothing anew.
  if (astro.instant != turnInstant) {
    turnInstant = astro.instant;
    const LONG turn = PictureTurn(owner->moonOrientation, astro);
    if (turn != pictureTurn) {
      pictureTurn = turn;
      pictureDirty = changed = true;
    }
  }
  if (changed) {
    const RECT cell = {x, y, x + width, y + height};
    InvalidateRect(owner->window, &cell, FALSE);
  }
  return changed;
}

void MoonView::ApplyShadow() {
  // When the frame cannot be selected (missing or malformed) the levels of
  // the last good one stay; with none (an empty mask, or no frame of it
  // decodes) nothing is written and the picture keeps its own alpha.
  const bool waning = shadowIndex < 0;
  if (phaseMask.SelectFrame(waning ? -shadowIndex : shadowIndex) || phaseMask.currentFrame >= 0)
    SetAlphaFromLevels(moonPicture, 0, 0, pictureWidth, pictureHeight, phaseMask, 0, 0, waning);
}

void MoonView::DrawPicture() {
  // Unturned, the shadow is applied at every draw, as it always was. A
  // turned picture is the shadowed one resampled, once per turn, frame and
  // mirroring; without room for it the picture is drawn unturned.
  const DibImage* picture = &moonPicture;
  if (pictureTurn != 0 &&
      (turnedPicture.pixels || turnedPicture.Create(pictureWidth, -pictureHeight, 32, 0, NULL, NULL))) {
    if (turnedBy != pictureTurn || turnedShadow != shadowIndex) {
      ApplyShadow();
      RotateImage(turnedPicture, moonPicture, pictureTurn);
      turnedBy = pictureTurn;
      turnedShadow = shadowIndex;
    }
    picture = &turnedPicture;
  } else {
    ApplyShadow();
  }
  Copy(owner->composeBuffer, pictureX, pictureY, pictureWidth, pictureHeight, owner->backgroundBuffer, pictureX,
       pictureY);
  BlendCoverage(owner->composeBuffer, pictureX, pictureY, pictureWidth, pictureHeight, *picture, 0, 0);
}

void MoonView::DrawBoxText(const TextBox& box, const WCHAR* text, int length) {
  const SkinSettings& skin = owner->skin;
  HDC dc = owner->memoryDc;
  Copy(owner->composeBuffer, box.x, box.y, box.width, box.height, owner->backgroundBuffer, box.x, box.y);
  SetTextColor(dc, ViewTextColor(owner->window, owner->selected != 0, skin.moonUseThemeColor, skin.moonNormalColor,
                                 skin.moonHighlightColor));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT);
  const RECT clip = {box.x, box.y, box.x + box.width, box.y + box.height};
  ExtTextOutW(dc, box.x, box.y, ETO_CLIPPED, &clip, text, static_cast<UINT>(length), NULL);
}

bool MoonView::Paint(bool force) {
  const SkinSettings& skin = owner->skin;
  HDC dc = owner->memoryDc;
  HFONT font = NULL;
  HGDIOBJ previous = NULL;
  if (force || ageDirty || litDirty) {
    font = CreateFontWithHeight(dc, textHeight, 0);
    previous = SelectObject(dc, font);
  }
  const bool drew = force || pictureDirty || ageDirty || litDirty;
  if (force || pictureDirty) {
    DrawPicture();
    pictureDirty = false;
  }
  if (force || ageDirty) {
    if (skin.moonShowAge) {
      WCHAR text[32];
      const int length = wsprintfW(text, TEXT("%d%s%d"), ageTenths / 10, decimalSeparator, ageTenths % 10);
      DrawBoxText(ageBox, text, length);
    }
    ageDirty = false;
  }
  if (force || litDirty) {
    if (skin.moonShowLit) {
      WCHAR text[16];
      const int length = wsprintfW(text, TEXT("%d%%"), litPercent);
      DrawBoxText(litBox, text, length);
    }
    litDirty = false;
  }
  if (font) {
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  return drew;
}
