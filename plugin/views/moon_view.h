/*
 * moon_view.h: the Moon picture with its phase, age and lit fraction.
 *
 * The skin's moon picture is copied into a 32-bit image whose alpha is
 * rewritten, before every draw, from the frame of the skin's phase mask
 * for the lit percentage (mirrored left to right while the Moon wanes), so
 * the unlit part of the disc lets the item's background through. To its
 * right stand the age in days with one decimal (the user's decimal
 * separator) at the top of the cell and the lit percentage at the bottom.
 * The picture is redrawn only when the percentage changes, each text only
 * when its rounded value does.
 *
 * The item's MoonOrientation may turn the picture with its shadow: north
 * up (no turn), turned over at a southern latitude, or laid as the Moon is
 * seen now, its bright limb at its angle from the observer's zenith. The
 * turn is taken at every tick in whole degrees; a turned picture is
 * resampled (RotateImage) only when the turn, the frame or the mirroring
 * changes, and no turn draws exactly as the unturned picture always has.
 */
#ifndef SELENODIA_MOON_VIEW_H
#define SELENODIA_MOON_VIEW_H

#include "views.h"

/* A text box of the moon view, item coordinates. */
struct TextBox {
  LONG x;
  LONG y;
  LONG width;
  LONG height;
};

/* The turn of the picture for `orientation` (settings.h kMoonNorthUp,
 * kMoonByHemisphere, kMoonAsSeen) at the state's instant, in whole degrees
 * counterclockwise as seen on the screen, [0, 360). North up: 0. By
 * hemisphere: 180 at a latitude below 0, else 0. As seen: the picture's
 * bright limb, drawn at 270 degrees from its top counterclockwise (the
 * right) for a waxing Moon and mirrored to 90 for a waning one
 * (elongation above 180; at 0 and 100 percent, whose frames look alike
 * either way, the mirroring may still be the other one), is brought to
 * BrightLimbFromZenith; rounded half up. The phase must be current
 * (EnsurePhase). */
LONG PictureTurn(DWORD orientation, const AstroState& astro);

class MoonView : public SkinView {
 public:
  explicit MoonView(ItemContext* owner);
  ~MoonView() override;

  /* Reads the separator, loads the picture (and, only then, the mask),
   * measures the text font and the sample texts, and sets the cell's
   * natural width and height. */
  void Load(int heightHint) override;
  /* Places the cell; the picture is centred vertically in it, the age box
   * at its top and the lit box at its bottom, right of the picture. */
  void Layout(const RECT& rect, int hAlign, int vAlign) override;
  /* Takes the phase of the item's astronomy, rounded as shown, and the
   * picture's turn (PictureTurn); a new turn marks the picture. */
  bool Tick(bool force) override;
  bool Paint(bool force) override;

  LONG pictureX;
  LONG pictureY;
  LONG pictureWidth;
  LONG pictureHeight;
  LONG textHeight;
  TextBox ageBox;
  TextBox litBox;
  LONG shadowIndex;  /* signed lit percentage applied: 0..100, negative while waning */
  LONG ageTenths;
  LONG litPercent;
  bool pictureDirty;
  bool ageDirty;
  bool litDirty;
  LONG pictureTurn;    /* degrees counterclockwise on screen, [0, 360): PictureTurn last taken */
  double turnInstant;  /* the astronomy's instant it was taken for; NaN before the first */
  DibImage moonPicture;
  DibImage phaseMask;
  DibImage turnedPicture;  /* moonPicture with its shadow, turned; made at the first turn */
  LONG turnedBy;           /* what turnedPicture holds: the turn ... */
  LONG turnedShadow;       /* ... and the shadowIndex; turnedBy 0: nothing */
  WCHAR decimalSeparator[8];

 private:
  /* The mask's frame for shadowIndex into moonPicture's alpha. */
  void ApplyShadow();
  void DrawPicture();
  void DrawBoxText(const TextBox& box, const WCHAR* text, int length);
};

#endif /* SELENODIA_MOON_VIEW_H */
