/*
 * Code pages: MultiByteToWideChar and WideCharToMultiByte between the
 * device's code pages and UTF-16.
 *
 * Code page 932 is the platform's own table: its two-byte codes (JIS
 * X 0208, the NEC row 13, the NEC-selected and IBM extension rows and the
 * user-defined area) are read once from ICU's converter that holds the
 * same table, ibm-943_P15A-2003, and where a character has two codes the
 * one ICU writes is the platform's (NEC row 13 before the IBM rows, the IBM
 * rows before the NEC-selected ones, JIS row 2 before both). The single
 * bytes are the platform's, not that converter's: 0x00-0x7F unchanged,
 * 0x80 U+0080, 0xA0 U+F8F0, 0xA1-0xDF the half-width katakana, 0xFD-0xFF
 * U+F8F1-U+F8F3. A lead byte always takes the next byte with it, so a
 * pair that maps to nothing is one default character, U+30FB (a NUL after
 * a lead byte is kept as the terminator it is); the other way the default
 * is "?" or the caller's.
 *
 * The other code pages go through ICU converters. Each call opens its own
 * converter (ICU caches the tables, so this is cheap) and converts the
 * whole source at once; error handling is done by our own callbacks so
 * that the platform's default characters and the MB_ERR_INVALID_CHARS /
 * WC_ERR_INVALID_CHARS failures come out exactly.
 */
#include <windows.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "selenodia/device.h"

namespace {

struct CodePage {
  UINT number;
  const char* icuName;
  UChar defaultUnicode;  // what an invalid byte sequence becomes
};

const CodePage kCodePages[] = {
    {932, "ibm-943_P15A-2003", 0x30FB},  // the two-byte table only: see Cp932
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

// Code page 932 in both directions (see the top of the file).
class Cp932 {
 public:
  static const Cp932& Get() {
    static const Cp932 table;
    return table;
  }

  static bool Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

  // Converts bytes to UTF-16; *invalid tells whether a default was used.
  std::u16string Decode(const unsigned char* src, size_t n, bool* invalid) const {
    std::u16string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      unsigned char b = src[i];
      char16_t u = 0;
      if (!Lead(b)) {
        u = Single(b);
      } else if (i + 1 < n && src[i + 1] != 0) {
        u = pairs_[Index(b, src[++i])];
      }
      if (u == 0 && b != 0) {
        u = 0x30FB;
        *invalid = true;
      }
      out += u;
    }
    return out;
  }

  // Converts UTF-16 to bytes, writing `fallback` for what has no code; a
  // surrogate pair is one character. *used tells whether it was needed.
  std::string Encode(const char16_t* src, size_t n, const std::string& fallback, bool* used) const {
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
      char16_t u = src[i];
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) ++i;
      uint16_t code = reverse_[u];
      if (u == 0) {
        out += '\0';
      } else if (code == 0) {
        out += fallback;
        *used = true;
      } else if (code > 0xFF) {
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
      } else {
        out += static_cast<char>(code);
      }
    }
    return out;
  }

 private:
  static size_t Index(unsigned char lead, unsigned char trail) {
    size_t row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
    return row * 256 + trail;
  }
  // The UTF-16 unit of a byte that is not a lead byte; 0 for none.
  static char16_t Single(unsigned char b) {
    if (b < 0x80) return b;
    if (b == 0x80) return 0x0080;
    if (b == 0xA0) return 0xF8F0;
    if (b >= 0xA1 && b <= 0xDF) return static_cast<char16_t>(0xFF61 + (b - 0xA1));
    if (b >= 0xFD) return static_cast<char16_t>(0xF8F1 + (b - 0xFD));
    return 0;
  }

  Cp932() : pairs_(60 * 256, 0), reverse_(0x10000, 0) {
    UErrorCode err = U_ZERO_ERROR;
    Converter conv(ucnv_open(Find(932)->icuName, &err));
    if (U_SUCCESS(err) && conv) {
      ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
      ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
      ucnv_setFallback(conv.get(), false);
      for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!Lead(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
          const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
          UChar u[2];
          err = U_ZERO_ERROR;
          ucnv_resetToUnicode(conv.get());
          if (ucnv_toUChars(conv.get(), u, 2, in, 2, &err) == 1 && U_SUCCESS(err))
            pairs_[Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = u[0];
        }
      }
      // The code written for each character: the one ICU writes when it
      // reads back as that character, else the first code that reads so.
      for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!Lead(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
          char16_t u = pairs_[Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))];
          if (u == 0 || reverse_[u] != 0) continue;
          UChar in = u;
          unsigned char out[4];
          err = U_ZERO_ERROR;
          ucnv_resetFromUnicode(conv.get());
          int32_t k = ucnv_fromUChars(conv.get(), reinterpret_cast<char*>(out), 4, &in, 1, &err);
          uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
          if (U_SUCCESS(err) && k == 2 && Lead(out[0]) && pairs_[Index(out[0], out[1])] == u)
            code = static_cast<uint16_t>(out[0] << 8 | out[1]);
          reverse_[u] = code;
        }
      }
    }
    for (unsigned b = 1; b <= 0xFF; ++b)
      if (char16_t u = Single(static_cast<unsigned char>(b))) reverse_[u] = static_cast<uint16_t>(b);
  }

  std::vector<char16_t> pairs_;   // by Index(lead, trail); 0 for none
  std::vector<uint16_t> reverse_;  // by unit: a byte, a lead-trail pair, or 0 for none
};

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

  if (cp->number == 932) {
    bool invalid = false;
    std::u16string text = Cp932::Get().Decode(reinterpret_cast<const unsigned char*>(src), length, &invalid);
    if (invalid && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    return Deliver(text, dst, dstCapacity);
  }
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

  if (cp->number == 932) {
    bool used = false;
    std::string text = Cp932::Get().Encode(src, length, std::string(1, defaultChar ? defaultChar[0] : '?'), &used);
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
    return Deliver(text, dst, dstCapacity);
  }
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
