/*
 * skin.cpp: the skin format as one table, and the three-layer load.
 *
 * Every key of the format is one row of kKeys: its section and key, its
 * type, the field that holds it, its built-in default and its range. The
 * load runs two passes over the table (the plug-in's "Default.skn" over the
 * built-in defaults, then the user's skin over the result) and one clamp
 * pass; the rules per type live in one place each.
 */
#include "skin.h"

#include <cstdint>

namespace {

using S = SkinSettings;
using M = SkinMetrics;

// A null metric makes Resolve return v itself, so the number is the same at every dpi.
constexpr SkinQuantity Plain(LONG v) { return SkinQuantity{v, nullptr, 1}; }
// Holds a pointer to a metric instead of a number, so the table can be constant while the pixels
// come from the metrics given at load time. With sign -1, x2 at 192 dpi resolves to -4.
constexpr SkinQuantity Scaled(LONG M::*metric, int sign = 1) { return SkinQuantity{0, metric, sign}; }

// Each of these builders fills only the member pointer that Read and SetBuiltin use for its type
// and leaves the others null, so a row's type and pointer must stay paired. The colour passes
// through a LONG here and is cast back to DWORD in SetBuiltin, which keeps its bits.
constexpr SkinKeyInfo Colour24(const char* s, const char* k, DWORD S::*f, DWORD d) {
  return {s, k, SkinKeyType::Colour24, f, nullptr, nullptr, nullptr, Plain(static_cast<LONG>(d)), {}, {}, nullptr};
}
constexpr SkinKeyInfo Colour32(const char* s, const char* k, DWORD S::*f, DWORD d) {
  return {s, k, SkinKeyType::Colour32, f, nullptr, nullptr, nullptr, Plain(static_cast<LONG>(d)), {}, {}, nullptr};
}
constexpr SkinKeyInfo Int(const char* s, const char* k, LONG S::*f, SkinQuantity d, SkinQuantity lo,
                          SkinQuantity hi) {
  return {s, k, SkinKeyType::Int, nullptr, f, nullptr, nullptr, d, lo, hi, nullptr};
}
constexpr SkinKeyInfo Bool(const char* s, const char* k, bool S::*f, bool d) {
  return {s, k, SkinKeyType::Bool, nullptr, nullptr, f, nullptr, Plain(d ? 1 : 0), {}, {}, nullptr};
}
// The built-in size is 0, which Clamp leaves alone. Clamp takes only the upper limit from the row
// and has the floor of 4 written in its own code.
constexpr SkinKeyInfo FontSize(const char* s, const char* k, LONG S::*f, LONG limit) {
  return {s, k, SkinKeyType::FontSize, nullptr, f, nullptr, nullptr, Plain(0), Plain(4), Plain(limit), nullptr};
}
// `last` is the highest accepted number, counted from 0. Read refuses a larger one, so Clamp has
// no work to do for this type.
constexpr SkinKeyInfo Enum(const char* s, const char* k, DWORD S::*f, DWORD d, DWORD last) {
  return {s, k, SkinKeyType::Enum, f, nullptr, nullptr, nullptr, Plain(static_cast<LONG>(d)), Plain(0),
          Plain(static_cast<LONG>(last)), nullptr};
}
constexpr SkinKeyInfo Text(const char* s, const char* k, WideString S::*f) {
  return {s, k, SkinKeyType::Text, nullptr, nullptr, nullptr, f, {}, {}, {}, nullptr};
}
constexpr SkinKeyInfo File(const char* s, const char* k, WideString S::*f, const WCHAR* name) {
  return {s, k, SkinKeyType::File, nullptr, nullptr, nullptr, f, {}, {}, {}, name};
}

const SkinKeyInfo kKeys[] = {
    Colour24("Panel", "Color", &S::panelColor, 0x000000),
    Int("Panel", "Opacity", &S::panelOpacity, Plain(33), Plain(0), Plain(100)),
    Int("Panel", "LeftMargin", &S::panelLeftMargin, Scaled(&M::x2), Plain(0), Scaled(&M::x16)),
    Int("Panel", "TopMargin", &S::panelTopMargin, Scaled(&M::y2), Plain(0), Scaled(&M::y16)),
    Int("Panel", "RightMargin", &S::panelRightMargin, Scaled(&M::x2), Plain(0), Scaled(&M::x16)),
    Int("Panel", "BottomMargin", &S::panelBottomMargin, Scaled(&M::y2), Plain(0), Scaled(&M::y16)),
    Int("Panel", "LeftPadding", &S::panelLeftPadding, Scaled(&M::x4), Plain(0), Scaled(&M::x16)),
    Int("Panel", "TopPadding", &S::panelTopPadding, Scaled(&M::y4), Plain(0), Scaled(&M::y16)),
    Int("Panel", "RightPadding", &S::panelRightPadding, Scaled(&M::x4), Plain(0), Scaled(&M::x16)),
    Int("Panel", "BottomPadding", &S::panelBottomPadding, Scaled(&M::y4), Plain(0), Scaled(&M::y16)),

    Bool("Date", "Visible", &S::dateVisible, true),
    Bool("Date", "UseThemeColor", &S::dateUseThemeColor, true),
    Colour24("Date", "NormalColor", &S::dateNormalColor, 0xFFFFFF),
    Colour24("Date", "HighlightColor", &S::dateHighlightColor, 0xFFFFFF),
    FontSize("Date", "FontSize", &S::dateFontSize, 36),
    Enum("Date", "HAlignP", &S::dateHAlignP, 0, 2),
    Enum("Date", "HAlignL", &S::dateHAlignL, 0, 2),
    Int("Date", "LeftMarginP", &S::dateLeftMarginP, Plain(0), Plain(0), Plain(1024)),
    Int("Date", "LeftMarginL", &S::dateLeftMarginL, Plain(0), Plain(0), Plain(1024)),
    Int("Date", "RightMarginP", &S::dateRightMarginP, Plain(0), Plain(0), Plain(1024)),
    Int("Date", "RightMarginL", &S::dateRightMarginL, Plain(0), Plain(0), Plain(1024)),
    Enum("Date", "Type", &S::dateType, 0, 3),
    Text("Date", "Format", &S::dateFormat),

    File("Moon", "ImageFile", &S::moonImageFile, TEXT("DefMoon.bmp")),
    File("Moon", "MaskFile", &S::moonMaskFile, TEXT("DefMoon.mask")),
    Bool("Moon", "ShowAge", &S::moonShowAge, true),
    Bool("Moon", "ShowLit", &S::moonShowLit, true),
    Bool("Moon", "UseThemeColor", &S::moonUseThemeColor, true),
    Colour24("Moon", "NormalColor", &S::moonNormalColor, 0xFFFFFF),
    Colour24("Moon", "HighlightColor", &S::moonHighlightColor, 0xFFFFFF),
    FontSize("Moon", "FontSize", &S::moonFontSize, 14),
    Enum("Moon", "VAlign", &S::moonVAlign, 1, 2),

    File("Time", "DigitFile", &S::timeDigitFile, TEXT("DefDigit.bmp")),
    File("Time", "MarkerFile", &S::timeMarkerFile, TEXT("DefMarker.bmp")),
    Enum("Time", "LeadingZero", &S::timeLeadingZero, 2, 2),
    Int("Time", "DigitSpacing", &S::timeDigitSpacing, Scaled(&M::x2, -1), Scaled(&M::x16, -1), Scaled(&M::x16)),
    Int("Time", "MarkerSpacing", &S::timeMarkerSpacing, Scaled(&M::x1), Scaled(&M::x8, -1), Scaled(&M::x8)),
    Enum("Time", "HAlignP", &S::timeHAlignP, 1, 2),
    Enum("Time", "HAlignL", &S::timeHAlignL, 1, 2),
    Int("Time", "LeftMarginP", &S::timeLeftMarginP, Scaled(&M::x2), Plain(0), Plain(1024)),
    Int("Time", "LeftMarginL", &S::timeLeftMarginL, Scaled(&M::x2), Plain(0), Plain(1024)),
    Int("Time", "RightMarginP", &S::timeRightMarginP, Plain(0), Plain(0), Plain(1024)),
    Int("Time", "RightMarginL", &S::timeRightMarginL, Plain(0), Plain(0), Plain(1024)),
    Enum("Time", "VAlign", &S::timeVAlign, 1, 2),

    File("RiseSet", "IconFile", &S::riseSetIconFile, TEXT("DefAstroIcon.bmp")),
    Colour32("RiseSet", "SunBarFrameColor", &S::sunBarFrameColor, 0xC0C0C0),
    Colour32("RiseSet", "SunBarDarkColor", &S::sunBarDarkColor, 0xCE6D31),
    Colour32("RiseSet", "SunBarLightColor", &S::sunBarLightColor, 0x10AEFF),
    Colour32("RiseSet", "MoonBarFrameColor", &S::moonBarFrameColor, 0xC0C0C0),
    Colour32("RiseSet", "MoonBarDarkColor", &S::moonBarDarkColor, 0xCE6D31),
    Colour32("RiseSet", "MoonBarLightColor", &S::moonBarLightColor, 0xFFF79C),
    FontSize("RiseSet", "FontSize", &S::riseSetFontSize, 12),
    Bool("RiseSet", "UseThemeTextColor", &S::riseSetUseThemeTextColor, true),
    Colour32("RiseSet", "SunTextNormalColor", &S::sunTextNormalColor, 0xFFFFFF),
    Colour32("RiseSet", "SunTextHighlightColor", &S::sunTextHighlightColor, 0xFFFFFF),
    Colour32("RiseSet", "MoonTextNormalColor", &S::moonTextNormalColor, 0xFFFFFF),
    Colour32("RiseSet", "MoonTextHighlightColor", &S::moonTextHighlightColor, 0xFFFFFF),
};

// Both skin paths go through this before they are compared, so a user setting that differs from
// the Default.skn path only in letter case still counts as the same file.
WideString Upper(const WideString& text) {
  WideString out(text);
  for (WCHAR& c : out) c = towupper(c);
  return out;
}

/* |v|, with the one value that has no positive counterpart saturated. */
LONG Magnitude(LONG v) { return v == INT32_MIN ? INT32_MAX : (v < 0 ? -v : v); }

// Borrows the document and the directory, so both must outlive the Apply call that receives it.
struct Layer {
  const IniDocument* document;
  SkinLayer layer;
  const WideString* directory;  // prefix of this layer's file names
  bool first;                   // the first pass: a missing value takes the built-in default
};

// Writes straight into the caller's SkinSettings. The order of calls matters: Apply with the first
// layer gives every field a value, a later Apply overwrites only what its file supplies, and Clamp
// runs last, on the final values. An Opacity of 150 in Default.skn that the user's skin replaces
// with 40 is therefore never reported as clamped.
class Loader {
 public:
  Loader(SkinSettings* skin, const SkinMetrics& metrics, const SkinObserver* observer)
      : skin_(*skin), metrics_(metrics), observer_(observer) {}

  void File(SkinLayer layer, const WideString& path, bool loaded) const {
    if (observer_ && observer_->file) observer_->file(observer_->context, layer, path, loaded);
  }

  /* Reads every key from one layer, with the rules of its type. */
  void Apply(const Layer& layer) {
    for (const SkinKeyInfo& key : kKeys) {
      // A key that is missing or unusable in a later layer falls through both branches, so the
      // field keeps what the earlier layer gave it.
      if (Read(key, layer)) {
        Report(key, layer.layer);
      } else if (layer.first) {
        SetBuiltin(key, *layer.directory);
        Report(key, SkinLayer::Builtin);
      }
    }
  }

  /* Brings every ranged field into its range. */
  void Clamp() {
    // Only the numeric types need this pass. Opacity=150 becomes 100 and the observer is told 150.
    // The limits may be scaled, so the same margin can pass at a high dpi and be cut at a low one.
    for (const SkinKeyInfo& key : kKeys) {
      if (key.type == SkinKeyType::Int) {
        LONG& field = skin_.*key.signedField;
        const LONG lo = key.low.Resolve(metrics_);
        const LONG hi = key.high.Resolve(metrics_);
        const LONG original = field;
        if (field < lo) field = lo;
        if (field > hi) field = hi;
        if (field != original) ReportClamp(key, original);
      } else if (key.type == SkinKeyType::FontSize) {
        LONG& field = skin_.*key.signedField;
        const LONG original = field;
        const LONG limit = key.high.Resolve(metrics_);
        // Zero is a value of its own and must not be raised to 4. Read has already dropped the
        // sign, so FontSize=-2 arrives as 2, becomes 4 here, and is reported with the original 2.
        if (field != 0 && field < 4) field = 4;
        if (field > limit) field = limit;
        if (field != original) ReportClamp(key, original);
      }
    }
  }

 private:
  /* Stores the layer's value of `key` when it has a usable one. */
  bool Read(const SkinKeyInfo& key, const Layer& layer) {
    const IniDocument& doc = *layer.document;
    switch (key.type) {
      case SkinKeyType::Colour24:
      case SkinKeyType::Colour32: {
        DWORD v;
        if (!doc.TryGetUInt(key.section, key.key, &v)) return false;
        // A 24-bit colour loses its top byte: 0xFF123456 is stored as 0x123456.
        skin_.*key.unsignedField = key.type == SkinKeyType::Colour24 ? (v & 0xFFFFFFu) : v;
        return true;
      }
      case SkinKeyType::Enum: {
        DWORD v;
        if (!doc.TryGetUInt(key.section, key.key, &v)) return false;
        // An out-of-range choice is refused, not cut to the nearest one: HAlignP=3 leaves the
        // earlier layer's value, or the built-in one in the first pass. A negative number such as
        // -1 reads as 4294967295 and is refused by the same test.
        if (v > static_cast<DWORD>(key.high.Resolve(metrics_))) return false;
        skin_.*key.unsignedField = v;
        return true;
      }
      case SkinKeyType::Int:
      case SkinKeyType::FontSize: {
        LONG v;
        if (!doc.TryGetInt(key.section, key.key, &v)) return false;
        skin_.*key.signedField = key.type == SkinKeyType::FontSize ? Magnitude(v) : v;
        return true;
      }
      case SkinKeyType::Bool: {
        bool v;
        if (!doc.TryGetBool(key.section, key.key, &v)) return false;
        skin_.*key.boolField = v;
        return true;
      }
      case SkinKeyType::Text: {
        WideString v;
        // Unlike a file name, an empty text counts as a value here, so a user's skin can clear the
        // format set by Default.skn.
        if (!doc.TryGetString(key.section, key.key, &v)) return false;
        skin_.*key.stringField = std::move(v);
        return true;
      }
      case SkinKeyType::File: {
        WideString v;
        if (!doc.TryGetString(key.section, key.key, &v)) return false;
        // The user's skin cannot blank a file: an empty name keeps the path.
        if (!layer.first && v.empty()) return false;
        // Names are relative to the skin that states them: those in Default.skn get the plug-in's
        // directory, those in the user's skin get that skin's own directory.
        skin_.*key.stringField = *layer.directory + v;
        return true;
      }
    }
    return false;
  }

  void SetBuiltin(const SkinKeyInfo& key, const WideString& moduleDirectory) {
    // Resolved for every type, though Text and File rows do not use it; their quantity is empty
    // and gives 0.
    const LONG d = key.defaultValue.Resolve(metrics_);
    switch (key.type) {
      case SkinKeyType::Colour24:
      case SkinKeyType::Colour32:
      case SkinKeyType::Enum:
        skin_.*key.unsignedField = static_cast<DWORD>(d);
        break;
      case SkinKeyType::Int:
      case SkinKeyType::FontSize:
        skin_.*key.signedField = d;
        break;
      case SkinKeyType::Bool:
        skin_.*key.boolField = d != 0;
        break;
      case SkinKeyType::Text:
        (skin_.*key.stringField).clear();
        break;
      case SkinKeyType::File:
        skin_.*key.stringField = moduleDirectory + key.defaultName;
        break;
    }
  }

  void Report(const SkinKeyInfo& key, SkinLayer layer) const {
    if (observer_ && observer_->value) observer_->value(observer_->context, key.section, key.key, layer);
  }
  void ReportClamp(const SkinKeyInfo& key, LONG original) const {
    if (observer_ && observer_->clamp) observer_->clamp(observer_->context, key.section, key.key, original);
  }

  SkinSettings& skin_;
  const SkinMetrics& metrics_;
  const SkinObserver* observer_;
};

}  // namespace

// Adding 48, half of 96, rounds to the nearest pixel: 1 at 144 dpi is 192 / 96 = 2. Negative
// counts are scaled as positive and negated, so -1 gives -2; dividing directly would truncate
// toward zero and give -1. The product is formed in 64 bits to keep it from overflowing an int.
int ScaleForDpi(int n, int dpi) {
  if (n < 0) return -ScaleForDpi(-n, dpi);
  return static_cast<int>((static_cast<long long>(n) * dpi + 48) / 96);
}

// With the dpi of -1 that ReadScreenDpi gives when there is no screen DC, every metric comes to 0:
// for 16 it is (-16 + 48) / 96, truncated. Limits built on these metrics then shrink to 0 as well.
SkinMetrics SkinMetrics::ForDpi(int dpiX, int dpiY) {
  SkinMetrics m;
  m.dpiX = dpiX;
  m.dpiY = dpiY;
  m.x1 = ScaleForDpi(1, dpiX);
  m.x2 = ScaleForDpi(2, dpiX);
  m.x4 = ScaleForDpi(4, dpiX);
  m.x8 = ScaleForDpi(8, dpiX);
  m.x16 = ScaleForDpi(16, dpiX);
  m.y2 = ScaleForDpi(2, dpiY);
  m.y4 = ScaleForDpi(4, dpiY);
  m.y16 = ScaleForDpi(16, dpiY);
  return m;
}

// Each size is scaled from its own 96-dpi count, because rounding makes multiples differ: at 120
// dpi y1 is 1 but y6 is 8, not 6.
ItemPixels ItemPixels::ForDpi(int dpiX, int dpiY) {
  ItemPixels p;
  p.x2 = ScaleForDpi(2, dpiX);
  p.x3 = ScaleForDpi(3, dpiX);
  p.y1 = ScaleForDpi(1, dpiY);
  p.y2 = ScaleForDpi(2, dpiY);
  p.y3 = ScaleForDpi(3, dpiY);
  p.y5 = ScaleForDpi(5, dpiY);
  p.y6 = ScaleForDpi(6, dpiY);
  p.y16 = ScaleForDpi(16, dpiY);
  p.y18 = ScaleForDpi(18, dpiY);
  return p;
}

// The span views the static table without copying it, so it stays valid for as long as the library
// is loaded.
std::span<const SkinKeyInfo> SkinKeys() { return kKeys; }

void SkinSettings::LoadSkinFiles(const WideString& moduleDirectory, const WideString& skinFile,
                                 const SkinMetrics& metrics, const SkinObserver* observer) {
  Loader loader(this, metrics, observer);

  const WideString defaultPath = Upper(moduleDirectory + TEXT("Default.skn"));
  IniDocument defaults;
  loader.File(SkinLayer::Default, defaultPath, defaults.LoadFile(defaultPath.c_str()));
  // Applied even when the load failed: lookups in the empty document find nothing, and that is how
  // the built-in values get into the fields.
  loader.Apply({&defaults, SkinLayer::Default, &moduleDirectory, true});

  const WideString userPath = Upper(skinFile);
  // When the setting names Default.skn itself, a second pass would only store the same values
  // again and report them as the user's.
  if (!userPath.empty() && userPath != defaultPath) {
    const size_t slash = userPath.rfind(TEXT('\\'));
    const WideString skinDirectory =
        (slash == WideString::npos ? userPath : userPath.substr(0, slash)) + TEXT("\\");
    IniDocument user;
    const bool loaded = user.LoadFile(userPath.c_str());
    loader.File(SkinLayer::User, userPath, loaded);
    // A user's skin counts only when it was read to its end; lines gathered before a read failure
    // are not used.
    if (loaded) loader.Apply({&user, SkinLayer::User, &skinDirectory, false});
  }
  loader.Clamp();
}
