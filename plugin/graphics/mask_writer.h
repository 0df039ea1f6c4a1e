/*
 * mask_writer.h: making mask files, for the skin tools and the tests.
 *
 * A mask frame codes the upper half of an 8-bit image of levels (0..127,
 * stored by the reader as round(v * 255 / 127)); the reader mirrors the
 * lower half from it. These functions produce the Moon's phase frames,
 * encode a frame in any of the three codings so that DibImage::SelectFrame
 * decodes it back exactly, and assemble the file.
 */
#ifndef SELENODIA_GRAPHICS_MASK_WRITER_H
#define SELENODIA_GRAPHICS_MASK_WRITER_H

#include <windows.h>

#include <vector>

/* Codings of a frame record. */
constexpr int kMaskPlain = 0;
constexpr int kMaskRuns = 1;
constexpr int kMaskBackReferences = 2;

/* The 7-bit levels of a size x size phase frame, rows top first, `size`
 * bytes a row: a disc filling the square, lit on the right over `percent`
 * percent of its area (the terminator is the half-ellipse that gives that
 * area), each pixel's level its lit coverage measured on a 16 x 16 grid of
 * samples. The lower half mirrors the upper half exactly. `size` must be
 * even and in 2..254, `percent` in 0..100; otherwise the result is empty. */
std::vector<BYTE> MakePhaseLevels(int size, int percent);

/* The bytes a frame codes for a width x height image of levels (`width`
 * bytes a row): the first (stride x height) / 2 bytes of the 8-bit image,
 * row padding as 0. */
std::vector<BYTE> MaskHalfOf(const std::vector<BYTE>& levels, int width, int height);

/* Encodes 7-bit levels (each 0..127) in `coding` (kMaskPlain, kMaskRuns,
 * kMaskBackReferences). */
std::vector<BYTE> EncodeMaskFrame(const std::vector<BYTE>& half, int coding);

/* One frame of a mask file. */
struct MaskFrame {
  int coding;
  std::vector<BYTE> data;
};

/* The whole file: head, then one record per frame, each padded to 4
 * bytes. Empty when there are no frames, more than 255, or the size is
 * outside 1..255. */
std::vector<BYTE> BuildMaskFile(int width, int height, const std::vector<MaskFrame>& frames);

/* The Moon's phase mask: `frames` frames of size x size, frame i being
 * MakePhaseLevels(size, i), each coded in `coding`, or with coding -1 in
 * the shorter of run and back-reference coding. `recordBytes`, when given,
 * receives for each coding (plain, run, back-reference) the bytes that all
 * frame records would take in it, heads and padding included. Empty when
 * the size or the frame count (1..101) is out of range. */
std::vector<BYTE> BuildPhaseMaskFile(int size, int frames, int coding, size_t* recordBytes = nullptr);

#endif
