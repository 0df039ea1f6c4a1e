/*
 * dib_image.cpp: DibImage itself: creating and releasing images, the BMP
 * reader, the mask reader and the frame decoders.
 *
 * The readers check one layer at a time (file header, info header, palette,
 * pixel extent; mask head, frame records) and refuse with a reason before
 * they touch memory they have not checked. Every size and offset taken from
 * a file is compared in 64-bit arithmetic, so no wrap-around can make a
 * check pass. Readers take their bytes from a FileSource (a device file) or
 * a MemorySource (a whole file already in memory) through the same code.
 */
#include <cstdint>
#include <new>

#include "dib_internal.h"

using graphics_internal::Get16;
using graphics_internal::Get32;
using graphics_internal::Put16;
using graphics_internal::Put32;

namespace {

constexpr int kInfoSize = 40;
constexpr int kMaskHead = 8;
constexpr int kRecordHead = 8;

// Answers false in every case, so a caller can store the reason and leave with one return
// statement; a null reason is skipped.
bool Refuse(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
  return false;
}

std::string Num(long long v) { return std::to_string(v); }

/* Checks the info header of a BMP file whose bytes after the 14-byte file
 * header are in `block` (at least `offBits` - 14 of them), then makes it
 * the image's memory. On success the image owns `block` (or its rebuilt
 * copy); on failure `block` is freed. */
bool AdoptBitmap(DibImage& img, BYTE* block, DWORD offBits, DWORD bfSize, std::string* reason) {
  // Header bytes are counted from the info header, so file offset 14 is h + 0 and the first pixel
  // lies at h + headerSize.
  const DWORD headerSize = offBits - 14;  // >= 40, checked by the caller
  BYTE* h = block;
  auto fail = [&](const std::string& text) {
    delete[] block;
    return Refuse(reason, text);
  };
  const DWORD biSize = Get32(h);
  if (biSize < DWORD(kInfoSize)) return fail("info header size " + Num(biSize) + " below 40");
  const WORD planes = Get16(h + 12);
  if (planes != 1) return fail("planes " + Num(planes) + " not 1");
  const int depth = Get16(h + 14);
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
    return fail("unsupported depth " + Num(depth));
  const DWORD compression = Get32(h + 16);
  const DWORD wanted = depth == 16 ? 3 : 0;
  if (compression != wanted)
    return fail("compression " + Num(compression) + " not accepted for depth " + Num(depth) +
                " (only " + Num(wanted) + ")");
  // Both fields are signed and are widened before the sign is dropped, so a stored height of
  // -2147483648 becomes 2147483648 and is refused by the range check instead of overflowing on
  // negation.
  const long long width = int32_t(Get32(h + 4));
  const long long rawHeight = int32_t(Get32(h + 8));
  const long long height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (width < 1 || width > kDibMaxSize) return fail("width " + Num(width) + " outside 1..8192");
  if (height < 1 || height > kDibMaxSize)
    return fail("height " + Num(rawHeight) + " outside 1..8192");
  // Computed only after width and height are known to be within 1..8192, which keeps the int
  // arithmetic in DibStride in range. A 24-bit row of 10 pixels takes 30 bytes, padded to 32.
  const unsigned long long stride = (unsigned long long)DibStride(int(width), depth);
  const unsigned long long imageSize = stride * (unsigned long long)height;
  // LoadBitmap has already held bfSize to the real file size, so passing this test also proves
  // that the pixels lie inside block.
  if ((unsigned long long)offBits + imageSize > bfSize)
    return fail("pixel data past end of file (" + Num((long long)offBits) + " + " +
                Num((long long)imageSize) + " > bfSize " + Num(bfSize) + ")");
  if (depth == 16) {
    // The three masks occupy header bytes 40 to 51, so they can be read only when the pixels start
    // at byte 52 or later.
    if (headerSize < 52) return fail("bit masks missing");
    if (Get32(h + 40) != 0xF800 || Get32(h + 44) != 0x07E0 || Get32(h + 48) != 0x001F)
      return fail("bit masks are not RGB565");
  }
  // Has to be read before the writes below set the field to zero. The image size is replaced by
  // the computed one, whatever the file stored there.
  DWORD clrUsed = Get32(h + 32);
  Put32(h + 20, DWORD(imageSize));
  Put32(h + 24, 0);
  Put32(h + 28, 0);
  Put32(h + 32, 0);
  Put32(h + 36, 0);

  DWORD finalHeader = headerSize;
  if (depth == 8) {
    // The blends read 256 entries at offset 40: a palette stored elsewhere
    // (longer info headers) or shorter than that is moved into a new block.
    // An info header reaching past bfOffBits leaves no room for a palette.
    DWORD entries = (clrUsed >= 1 && clrUsed <= 256) ? clrUsed : 256;
    // Counts the palette entries that fit between the info header and the pixels. With bfOffBits
    // 118 and an info header of 40, headerSize is 104 and (104 - 40) / 4 leaves 16 entries.
    const DWORD available = headerSize > biSize ? (headerSize - biSize) / 4 : 0;
    if (entries > available) entries = available;
    if (biSize != DWORD(kInfoSize) || entries < 256) {
      finalHeader = kInfoSize + 1024;
      BYTE* rebuilt = new (std::nothrow) BYTE[finalHeader + imageSize];
      if (!rebuilt) return fail("out of memory");
      // The copy takes the fields already normalised above; only the header size still has to
      // change, since a longer info header is cut to its first 40 bytes.
      std::memcpy(rebuilt, h, kInfoSize);
      Put32(rebuilt, kInfoSize);
      // Clearing the palette area first is what makes entries the file lacks come out black.
      std::memset(rebuilt + kInfoSize, 0, 1024);
      std::memcpy(rebuilt + kInfoSize, h + biSize, entries * 4);
      std::memcpy(rebuilt + finalHeader, h + headerSize, size_t(imageSize));
      // The old block can go only now: h still points into it and supplied the palette and the
      // pixels.
      delete[] block;
      block = rebuilt;
    }
  }
  img.block = block;
  img.header = block;
  // The header is the start of block here, so Release must free it through block alone.
  img.ownsHeader = false;
  img.headerSize = finalHeader;
  img.paletteSize = depth == 8 ? 1024 : 0;
  img.pixels = block + finalHeader;
  if (rawHeight > 0) {
    // The negative height marks the rows as top-down. It must be stored before the flip, because
    // FlipRows gets its row count from Height, which negates this field.
    Put32(img.header + 8, DWORD(int32_t(-rawHeight)));
    img.FlipRows();
  }
  img.frameCount = 1;
  img.currentFrame = 0;
  return true;
}

// Releases the old image first, so any refusal leaves the image empty. The file header checks
// establish offBits >= 54 and offBits < bfSize <= fileSize, and AdoptBitmap relies on all three
// for its own arithmetic.
template <class Source>
bool LoadBitmap(DibImage& img, Source& src, std::string* reason) {
  img.Release();
  if (!src.Ok()) return Refuse(reason, "cannot open the file");
  DWORD fileSize = 0;
  if (!src.Size(&fileSize)) return Refuse(reason, "cannot get the file size");
  BYTE fh[14];
  if (src.Read(fh, 14) != 14) return Refuse(reason, "file shorter than its 14-byte header");
  if (fh[0] != 0x42 || fh[1] != 0x4D) return Refuse(reason, "not a BMP file (no \"BM\")");
  const DWORD bfSize = Get32(fh + 2);
  const DWORD offBits = Get32(fh + 10);
  if (bfSize > fileSize)
    return Refuse(reason, "bfSize " + Num(bfSize) + " past end of file (" + Num(fileSize) +
                              " bytes)");
  if (offBits >= bfSize)
    return Refuse(reason, "bfOffBits " + Num(offBits) + " not below bfSize " + Num(bfSize));
  if (offBits < 14 + kInfoSize)
    return Refuse(reason, "bfOffBits " + Num(offBits) + " inside the info header");
  // Cannot wrap, since 14 bytes have been read. The block also holds any bytes that follow bfSize,
  // which are never used as pixels.
  const DWORD rest = fileSize - 14;
  BYTE* block = new (std::nothrow) BYTE[rest];
  if (!block) return Refuse(reason, "out of memory");
  if (src.Read(block, rest) != rest) {
    delete[] block;
    return Refuse(reason, "short read");
  }
  // FileSource opens without sharing, so closing here frees the file before the checking and
  // flipping begin. From here on AdoptBitmap is responsible for block, on failure too.
  src.Close();
  return AdoptBitmap(img, block, offBits, bfSize, reason);
}

// Builds an 8-bit image with Create, keeps the compressed records in frameData and walks them once
// to fill frameTable. Each failure after Create releases the image, so no partly filled table
// survives.
template <class Source>
bool LoadMask(DibImage& img, Source& src, std::string* reason) {
  img.Release();
  if (!src.Ok()) return Refuse(reason, "cannot open the file");
  DWORD fileSize = 0;
  if (!src.Size(&fileSize)) return Refuse(reason, "cannot get the file size");
  BYTE head[kMaskHead];
  if (src.Read(head, kMaskHead) != DWORD(kMaskHead))
    return Refuse(reason, "file shorter than its 8-byte head");
  if (head[0] != 0x41 || head[1] != 0x4D) return Refuse(reason, "not a mask file (no \"AM\")");
  const int count = head[2];
  if (count < 1) return Refuse(reason, "frame count 0");
  // The negated height asks for top-down rows. A width or height byte of 0 is refused by Create,
  // so it needs no check here.
  if (!img.Create(head[3], -int(head[4]), 8, 0, nullptr, nullptr))
    return Refuse(reason, "size " + Num(head[3]) + "x" + Num(head[4]) + " not accepted");
  // Sets entry i to the grey (i, i, i), so a decoded coverage level is also its own brightness
  // when the image is read through its palette.
  for (int i = 0; i < 256; ++i) {
    BYTE* e = img.header + kInfoSize + 4 * i;
    e[0] = e[1] = e[2] = BYTE(i);
    e[3] = 0;
  }
  const DWORD dataSize = fileSize - kMaskHead;
  img.frameTable = new (std::nothrow) BYTE*[count];
  // A file that ends after its head gives dataSize 0; one byte is allocated then, and the loop
  // refuses frame 0 for its missing record head.
  img.frameData = new (std::nothrow) BYTE[dataSize ? dataSize : 1];
  if (!img.frameTable || !img.frameData) {
    img.Release();
    return Refuse(reason, "out of memory");
  }
  img.frameDataSize = dataSize;
  if (src.Read(img.frameData, dataSize) != dataSize) {
    img.Release();
    return Refuse(reason, "short read");
  }
  src.Close();
  unsigned long long cursor = 0;
  for (int i = 0; i < count; ++i) {
    // The first comparison guards the subtraction in the second, as the previous record's length
    // may have moved cursor past the end.
    if (cursor > dataSize || dataSize - cursor < DWORD(kRecordHead)) {
      img.Release();
      return Refuse(reason, "frame " + Num(i) + " record head past end of file");
    }
    BYTE* rec = img.frameData + cursor;
    img.frameTable[i] = rec;
    if (rec[0] != 0x49 || rec[1] != 0x42) {
      img.Release();
      return Refuse(reason, "frame " + Num(i) + " has no \"IB\" magic");
    }
    if (rec[2] > 2) {
      // The text is built before Release because rec points into frameData, which Release frees.
      const std::string text = "frame " + Num(i) + " coding " + Num(rec[2]) + " not 0, 1 or 2";
      img.Release();
      return Refuse(reason, text);
    }
    // Records start at multiples of 4, so the coded length is rounded up: a length of 5 moves
    // cursor by 8 + 8 = 16. A last record whose length passes the end is not refused here;
    // SelectFrame tests it before decoding.
    cursor += kRecordHead + ((unsigned long long)Get32(rec + 4) + 3) / 4 * 4;
  }
  // Create left currentFrame at 0, and SelectFrame(0) would then return at once without decoding.
  // The frame count must also be set first, as SelectFrame checks the index against it.
  img.currentFrame = -1;
  img.frameCount = count;
  img.SelectFrame(0);
  return true;
}

/* The three frame decoders. Each writes at most `room` bytes to `out`,
 * reads at most `length` bytes of `data`, and answers false for a frame
 * that would break either bound; `written` receives the bytes produced. */
bool DecodePlain(BYTE* out, DWORD room, const BYTE* data, DWORD length, DWORD* written) {
  const DWORD n = length < room ? length : room;
  for (DWORD i = 0; i < n; ++i) {
    if (data[i] > 127) return false;
    out[i] = Expand7[data[i]];
  }
  *written = n;
  return true;
}

// A byte with the top bit set writes one pixel and becomes the fill level; other bytes repeat that
// level. The bytes 0xFF 0x43 write 255 once and then 3 + 2 = 5 times more. A run before any level
// writes zeros.
bool DecodeRuns(BYTE* out, DWORD room, const BYTE* data, DWORD length, DWORD* written) {
  DWORD pos = 0, i = 0;
  BYTE fill = 0;
  while (i < length) {
    const BYTE c = data[i++];
    DWORD n;
    if (c & 0x80) {
      if (pos >= room) return false;
      fill = Expand7[c & 0x7F];
      out[pos++] = fill;
      continue;
    }
    if (c & 0x40) {
      // Short runs cover 2 to 65 pixels; the two-byte form below continues at 66 and reaches
      // 16449. For example, 0x01 0x02 gives 258 + 66 = 324.
      n = (c & 0x3F) + 2;
    } else {
      if (i >= length) return false;
      n = ((DWORD(c & 0x3F) << 8) | data[i++]) + 66;
    }
    // pos never exceeds room, so the subtraction cannot wrap, whereas pos + n is not needed at
    // all.
    if (n > room - pos) return false;
    std::memset(out + pos, fill, n);
    pos += n;
  }
  *written = pos;
  return true;
}

// A byte with the top bit set is one literal pixel; any other starts a copy of n bytes from
// distance bytes back in the output. The bytes 0x41 0x81 mean n = 4 and distance = 2, so output
// ending in A B grows by A B A B.
bool DecodeBackReferences(BYTE* out, DWORD room, const BYTE* data, DWORD length,
                          DWORD* written) {
  DWORD pos = 0, i = 0;
  while (i < length) {
    const BYTE c = data[i++];
    if (c & 0x80) {
      if (pos >= room) return false;
      out[pos++] = Expand7[c & 0x7F];
      continue;
    }
    DWORD n;
    // The highest set bit picks the length class, and each class starts where the previous one
    // ends: 3 to 66, 67 to 98, 99 to 114, then 115 to 4210 with a second byte.
    if (c & 0x40) {
      n = (c & 0x3F) + 3;
    } else if (c & 0x20) {
      n = (c & 0x1F) + 67;
    } else if (c & 0x10) {
      n = (c & 0x0F) + 99;
    } else {
      if (i >= length) return false;
      n = ((DWORD(c & 0x0F) << 8) | data[i++]) + 115;
    }
    if (i >= length) return false;
    const BYTE d = data[i++];
    DWORD distance;
    // Distances are classed the same way: 1 to 128, 129 to 192, 193 to 224, then 225 to 8416 with
    // a second byte.
    if (d & 0x80) {
      distance = (d & 0x7F) + 1;
    } else if (d & 0x40) {
      distance = (d & 0x3F) + 129;
    } else if (d & 0x20) {
      distance = (d & 0x1F) + 193;
    } else {
      if (i >= length) return false;
      distance = ((DWORD(d) << 8) | data[i++]) + 225;
    }
    // Without the first test a copy could read memory in front of out, which is the image's header
    // when SelectFrame passes pixels.
    if (distance > pos || n > room - pos) return false;
    BYTE* to = out + pos;
    const BYTE* from = to - distance;
    if (distance >= n) {
      std::memcpy(to, from, n);
    } else if (distance == 1) {
      std::memset(to, *from, n);
    } else {
      // Source and target overlap here, and the copy must run forward byte by byte so that bytes
      // just written are read again and repeat the pattern. memcpy does not allow overlap, and
      // memmove would not repeat it.
      for (DWORD k = 0; k < n; ++k) to[k] = from[k];
    }
    pos += n;
  }
  *written = pos;
  return true;
}

}  // namespace

DibImage::DibImage()
    : block(nullptr),
      header(nullptr),
      ownsHeader(false),
      pixels(nullptr),
      bitmap(nullptr),
      headerSize(0),
      paletteSize(0),
      frameTable(nullptr),
      frameData(nullptr),
      frameCount(0),
      currentFrame(0),
      frameDataSize(0) {}

DibImage::~DibImage() { Release(); }

DWORD DibImage::HeaderDword(const BYTE* h, int offset) { return Get32(h + offset); }
WORD DibImage::HeaderWord(const BYTE* h, int offset) { return Get16(h + offset); }

int DibImage::Width() const { return header ? int(int32_t(Get32(header + 4))) : 0; }
// The header keeps the height negative for top-down rows; callers get the positive row count.
int DibImage::Height() const { return header ? -int(int32_t(Get32(header + 8))) : 0; }
int DibImage::Depth() const { return header ? Get16(header + 14) : 0; }
int DibImage::Stride() const { return header ? DibStride(Width(), Depth()) : 0; }

// Safe to repeat, since each pointer is nulled after it is freed. pixels is never freed itself: it
// points into block or into the DIB section's memory.
void DibImage::Release() {
  if (bitmap) graphics_internal::DeleteSurfaceBitmap(bitmap);
  bitmap = nullptr;
  delete[] block;
  block = nullptr;
  // In a memory image header is the same pointer as block, so deleting it without this test would
  // free that memory twice.
  if (ownsHeader) delete[] header;
  header = nullptr;
  ownsHeader = false;
  pixels = nullptr;
  headerSize = 0;
  paletteSize = 0;
  delete[] frameTable;
  frameTable = nullptr;
  delete[] frameData;
  frameData = nullptr;
  frameDataSize = 0;
  frameCount = 0;
  currentFrame = -1;
}

bool DibImage::Create(int width, int height, int depth, DWORD flags, const void* pixelsToCopy,
                      const void* palette) {
  // Runs before the arguments are checked, so even a refused call empties the image. pixelsToCopy
  // and palette must not point into this image's own memory, which is gone after this line.
  Release();
  const bool bottomUp = height > 0;
  // Widened before negation so that the smallest int does not overflow.
  const long long rows = height < 0 ? -(long long)height : height;
  if (width < 1 || width > kDibMaxSize || rows < 1 || rows > kDibMaxSize) return false;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  if (palette && depth != 8) return false;
  const DWORD palBytes = depth == 8 ? 1024 : 0;
  const DWORD hdrBytes = kInfoSize + palBytes + (depth == 16 ? 12 : 0);
  // At the limits this is 32768 * 8192 = 268435456 bytes, so the product fits a DWORD, as does the
  // sum with the header.
  const DWORD imageSize = DWORD(DibStride(width, depth)) * DWORD(rows);
  const bool surface = (flags & kDibSurface) != 0;
  if (surface) {
    header = new (std::nothrow) BYTE[hdrBytes];
    if (!header) return false;
    ownsHeader = true;
  } else {
    block = new (std::nothrow) BYTE[hdrBytes + imageSize];
    if (!block) return false;
    header = block;
    pixels = block + hdrBytes;
  }
  headerSize = hdrBytes;
  paletteSize = palBytes;
  std::memset(header, 0, hdrBytes);
  Put32(header, depth == 16 ? 52 : kInfoSize);
  Put32(header + 4, DWORD(width));
  // Stored negative whichever sign the caller passed; a positive height only causes the copied
  // rows to be flipped below.
  Put32(header + 8, DWORD(int32_t(-rows)));
  Put16(header + 12, 1);
  Put16(header + 14, WORD(depth));
  Put32(header + 16, depth == 16 ? 3 : 0);
  Put32(header + 20, imageSize);
  if (depth == 16) {
    Put32(header + 40, 0xF800);
    Put32(header + 44, 0x07E0);
    Put32(header + 48, 0x001F);
  }
  if (palette) std::memcpy(header + kInfoSize, palette, 1024);
  // The header must be complete by now, because the DIB section is made from it. For a surface
  // image this call also supplies pixels.
  if (surface && !graphics_internal::CreateSurfaceBitmap(header, &bitmap, &pixels)) {
    Release();
    return false;
  }
  if (pixelsToCopy) {
    std::memcpy(pixels, pixelsToCopy, imageSize);
    if (bottomUp) FlipRows();
  } else {
    std::memset(pixels, 0, imageSize);
  }
  frameCount = 1;
  currentFrame = 0;
  return true;
}

void DibImage::FlipRows() {
  if (!header || !pixels) return;
  const int h = Height();
  const size_t stride = size_t(Stride());
  // Swaps rows from the outside in; with 5 rows it swaps 0 with 4 and 1 with 3, and row 2 stays in
  // place.
  for (int r = 0; r < h / 2; ++r) {
    BYTE* a = pixels + size_t(r) * stride;
    BYTE* b = pixels + size_t(h - 1 - r) * stride;
    // Stride is a multiple of 4, so whole 4-byte steps cover a row exactly. The memcpy calls allow
    // pixels at any alignment, as a BMP file chooses its own pixel offset.
    for (size_t k = 0; k < stride; k += 4) {
      uint32_t x, y;
      std::memcpy(&x, a + k, 4);
      std::memcpy(&y, b + k, 4);
      std::memcpy(a + k, &y, 4);
      std::memcpy(b + k, &x, 4);
    }
  }
}

bool DibImage::DecodeFrame(int index) {
  const BYTE* rec = frameTable[index];
  const DWORD length = Get32(rec + 4);
  const DWORD available = frameDataSize - DWORD(rec - frameData) - kRecordHead;
  const DWORD stride = DWORD(Stride());
  const int h = Height();
  const DWORD half = stride * DWORD(h) / 2;
  const DWORD whole = stride * DWORD(h);
  if (length > available) return false;
  // A frame normally codes the upper half; output beyond it (up to the
  // end of the image) is kept where the mirror does not overwrite it,
  // that is in the second half of an odd height's middle row.
  const BYTE* data = rec + kRecordHead;
  DWORD written = 0;
  bool ok = false;
  switch (rec[2]) {
    case 0: ok = DecodePlain(pixels, half, data, length, &written); break;
    case 1: ok = DecodeRuns(pixels, whole, data, length, &written); break;
    case 2: ok = DecodeBackReferences(pixels, whole, data, length, &written); break;
    default: break;
  }
  if (!ok) return false;
  // A frame shorter than the image leaves the rest empty, whatever frame
  // was decoded before; rows below the middle come from the mirror.
  const DWORD kept = DWORD((h + 1) / 2) * stride;
  if (written < kept) std::memset(pixels + written, 0, kept - written);
  for (int top = 0, bottom = h - 1; bottom > top; ++top, --bottom)
    std::memcpy(pixels + size_t(bottom) * stride, pixels + size_t(top) * stride, stride);
  return true;
}

bool DibImage::SelectFrame(int index) {
  if (index < 0 || index >= frameCount) return false;
  if (index == currentFrame) return true;
  if (!frameTable || !pixels) return false;
  if (DecodeFrame(index)) {
    currentFrame = index;
    return true;
  }
  // A half-decoded frame would show a mix of two phases: the last good
  // frame is decoded again (it decoded before, so it does again), or, when
  // there is none, no levels are left.
  if (currentFrame >= 0 && DecodeFrame(currentFrame)) return false;
  std::memset(pixels, 0, DWORD(Stride()) * DWORD(Height()));
  currentFrame = -1;
  return false;
}

bool DibImage::LoadBitmapFile(LPCWSTR path, std::string* reason) {
  graphics_internal::FileSource src(path);
  return LoadBitmap(*this, src, reason);
}

bool DibImage::LoadBitmapData(const BYTE* data, DWORD size, std::string* reason) {
  graphics_internal::MemorySource src(data, size);
  return LoadBitmap(*this, src, reason);
}

bool DibImage::LoadMaskFile(LPCWSTR path, std::string* reason) {
  graphics_internal::FileSource src(path);
  return LoadMask(*this, src, reason);
}

bool DibImage::LoadMaskData(const BYTE* data, DWORD size, std::string* reason) {
  graphics_internal::MemorySource src(data, size);
  return LoadMask(*this, src, reason);
}
