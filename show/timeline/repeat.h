// Repeats an element macro over a run of indices, to spell out the initialiser of a plain
// array from a constexpr table: a C array cannot be copied from another array, but each
// element can be. SHOW_REPEAT_n(M, b) expands to M(b), M(b + 1), ..., M(b + n - 1), each
// followed by a comma.
//
//   #define AT(i) kPacked.curves[i]
//   const CurveDesc CurveTable[298] = {SHOW_REPEAT_256(AT, 0) SHOW_REPEAT_32(AT, 256) ...};
#pragma once

#define SHOW_REPEAT_1(M, b) M(b),
#define SHOW_REPEAT_2(M, b) SHOW_REPEAT_1(M, b) SHOW_REPEAT_1(M, (b) + 1)
#define SHOW_REPEAT_4(M, b) SHOW_REPEAT_2(M, b) SHOW_REPEAT_2(M, (b) + 2)
#define SHOW_REPEAT_8(M, b) SHOW_REPEAT_4(M, b) SHOW_REPEAT_4(M, (b) + 4)
#define SHOW_REPEAT_16(M, b) SHOW_REPEAT_8(M, b) SHOW_REPEAT_8(M, (b) + 8)
#define SHOW_REPEAT_32(M, b) SHOW_REPEAT_16(M, b) SHOW_REPEAT_16(M, (b) + 16)
#define SHOW_REPEAT_64(M, b) SHOW_REPEAT_32(M, b) SHOW_REPEAT_32(M, (b) + 32)
#define SHOW_REPEAT_128(M, b) SHOW_REPEAT_64(M, b) SHOW_REPEAT_64(M, (b) + 64)
#define SHOW_REPEAT_256(M, b) SHOW_REPEAT_128(M, b) SHOW_REPEAT_128(M, (b) + 128)
#define SHOW_REPEAT_512(M, b) SHOW_REPEAT_256(M, b) SHOW_REPEAT_256(M, (b) + 256)
#define SHOW_REPEAT_1024(M, b) SHOW_REPEAT_512(M, b) SHOW_REPEAT_512(M, (b) + 512)
#define SHOW_REPEAT_2048(M, b) SHOW_REPEAT_1024(M, b) SHOW_REPEAT_1024(M, (b) + 1024)
