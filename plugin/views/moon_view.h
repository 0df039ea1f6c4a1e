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
  /* Takes the phase of the item's astronomy, rounded as shown. */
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
  DibImage moonPicture;
  DibImage phaseMask;
  WCHAR decimalSeparator[8];

 private:
  void DrawPicture();
  void DrawBoxText(const TextBox& box, const WCHAR* text, int length);
};

#endif /* SELENODIA_MOON_VIEW_H */
