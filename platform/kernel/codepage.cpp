/*
 * Code pages: MultiByteToWideChar and WideCharToMultiByte between the
 * device's code pages and UTF-16, through ICU converters.
 *
 * Each call opens its own converter (ICU caches the tables, so this is
 * cheap) and converts the whole source at once; error handling is done by
 * our own callbacks so that the platform's default characters and the
 * MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS failures come out exactly.
 */
#include <windows.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>
#include <string>

#include "kernel/kernel.h"
#include "selenodia/device.h"

namespace {

struct CodePage {
  UINT number;
  const char* icuName;
  UChar defaultUnicode;  // what an invalid byte sequence becomes
};

const CodePage kCodePages[] = {
    {932, "windows-31j", 0x30FB},
    {1252, "ibm-5348_P100-1997", 0xFFFD},
    {CP_UTF8, "UTF-8", 0xFFFD},
};

const CodePage* Find(UINT number) {
  if (number == CP_ACP || number == CP_OEMCP) number = GetACP();
  for (const CodePage& cp : kCodePages)
    if (cp.number == number) return &cp;
  return nullptr;
}

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter Open(const CodePage& cp) {
  UErrorCode err = U_ZERO_ERROR;
  Converter c(ucnv_open(cp.icuName, &err));
  if (U_FAILURE(err)) c.reset();
  return c;
}

// What the callbacks substitute, and whether they had to.
struct Substitution {
  UChar unit = 0;
  std::string bytes;
  bool used = false;
};

bool IsErrorReason(UConverterCallbackReason reason) {
  return reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR;
}

void ToUnicodeSubstitute(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                         UConverterCallbackReason reason, UErrorCode* err) {
  if (!IsErrorReason(reason)) return;
  auto* sub = static_cast<Substitution*>(const_cast<void*>(context));
  sub->used = true;
  *err = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &sub->unit, 1, 0, err);
}

void FromUnicodeSubstitute(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                           UChar32, UConverterCallbackReason reason, UErrorCode* err) {
  if (!IsErrorReason(reason)) return;
  auto* sub = static_cast<Substitution*>(const_cast<void*>(context));
  sub->used = true;
  *err = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, sub->bytes.data(), static_cast<int32_t>(sub->bytes.size()), 0, err);
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Answers the converted text's size, or copies it when `capacity` > 0.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& text, Unit* out, int capacity) {
  if (text.size() > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
  int n = static_cast<int>(text.size());
  if (capacity == 0) return n;
  if (n > capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  text.copy(out, text.size());
  return n;
}

}  // namespace

UINT GetACP(void) {
  std::string setting = selenodia::device::Setting("codepage", "932");
  for (const CodePage& cp : kCodePages)
    if (setting == std::to_string(cp.number)) return cp.number;
  return 932;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst, int dstCapacity) {
  const CodePage* cp = Find(codePage);
  if (!cp || !src || srcLength == 0 || srcLength < -1 || dstCapacity < 0 || (dstCapacity > 0 && !dst))
    return Fail(ERROR_INVALID_PARAMETER);
  if (flags & ~static_cast<DWORD>(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
  size_t length = srcLength == -1 ? std::char_traits<char>::length(src) + 1 : static_cast<size_t>(srcLength);

  Converter conv = Open(*cp);
  if (!conv) return Fail(ERROR_INVALID_PARAMETER);
  Substitution sub;
  sub.unit = cp->defaultUnicode;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), ToUnicodeSubstitute, &sub, nullptr, nullptr, &err);
  // Every byte gives at most one UTF-16 unit (a four-byte UTF-8 sequence two).
  std::u16string text(length + 1, u'\0');
  int32_t n = ucnv_toUChars(conv.get(), text.data(), static_cast<int32_t>(text.size()), src,
                            static_cast<int32_t>(length), &err);
  if (U_FAILURE(err)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (sub.used && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  text.resize(static_cast<size_t>(n));
  return Deliver(text, dst, dstCapacity);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst, int dstCapacity,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  const CodePage* cp = Find(codePage);
  if (!cp || !src || srcLength == 0 || srcLength < -1 || dstCapacity < 0 || (dstCapacity > 0 && !dst))
    return Fail(ERROR_INVALID_PARAMETER);
  bool utf8 = cp->number == CP_UTF8;
  DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  if (utf8 && (defaultChar || usedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
  size_t length = srcLength == -1 ? std::char_traits<char16_t>::length(src) + 1 : static_cast<size_t>(srcLength);

  Converter conv = Open(*cp);
  if (!conv) return Fail(ERROR_INVALID_PARAMETER);
  Substitution sub;
  sub.bytes = utf8 ? std::string("\xEF\xBF\xBD") : std::string(1, defaultChar ? defaultChar[0] : '?');
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setFallback(conv.get(), false);
  ucnv_setFromUCallBack(conv.get(), FromUnicodeSubstitute, &sub, nullptr, nullptr, &err);
  std::string text(length * 4 + 4, '\0');
  int32_t n = ucnv_fromUChars(conv.get(), text.data(), static_cast<int32_t>(text.size()), src,
                              static_cast<int32_t>(length), &err);
  if (U_FAILURE(err)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (sub.used && (flags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (usedDefaultChar) *usedDefaultChar = sub.used ? TRUE : FALSE;
  text.resize(static_cast<size_t>(n));
  return Deliver(text, dst, dstCapacity);
}
