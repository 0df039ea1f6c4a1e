/*
 * item.cpp: what the item itself uses of the skin: the screen's dpi read
 * once, ScaleX/ScaleY over it, the skin metrics built when the library is
 * loaded, and LoadSkin with the plug-in's own folder and the SkinFile
 * setting.
 *
 * Tools that load a skin for another device (or after choosing the device)
 * call LoadSkinFiles with metrics of their own and never pull this file in,
 * so its static objects are not built in their processes.
 */
#include "skin.h"

namespace {

struct ScreenDpi {
  int x;
  int y;
};

const ScreenDpi& CachedScreenDpi() {
  static const ScreenDpi dpi = [] {
    ScreenDpi d;
    ReadScreenDpi(&d.x, &d.y);
    return d;
  }();
  return dpi;
}

/* Built with the library's other static objects, before any load. */
const SkinMetrics screenSkinMetrics = SkinMetrics::ForDpi(CachedScreenDpi().x, CachedScreenDpi().y);
const ItemPixels screenItemPixels = ItemPixels::ForDpi(CachedScreenDpi().x, CachedScreenDpi().y);

}  // namespace

int ScaleX(int n) { return ScaleForDpi(n, CachedScreenDpi().x); }
int ScaleY(int n) { return ScaleForDpi(n, CachedScreenDpi().y); }

const SkinMetrics& ScreenSkinMetrics() { return screenSkinMetrics; }
const ItemPixels& ScreenItemPixels() { return screenItemPixels; }

WideString ModuleDirectory(HMODULE module) {
  WCHAR path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return WideString();
  const WideString full(path, length);
  const size_t slash = full.rfind(TEXT('\\'));
  return slash == WideString::npos ? WideString() : full.substr(0, slash + 1);
}

void SkinSettings::LoadSkin(HMODULE module, const SkinObserver* observer) {
  LoadSkinFiles(ModuleDirectory(module), ReadSkinFileSetting(), screenSkinMetrics, observer);
}
