// Refusing a render size the process cannot hold, before anything is allocated, rather than
// rendering for minutes and failing with a GL out-of-memory error. The render targets (about
// 6.3 screen-sized RGBA32F images, plus the 1024 x 1024 noise), the window and the read-back
// buffers are measured against the machine's physical memory and against the process's
// address-space limit (ulimit -v, prlimit --as), which they share with what the process
// already maps and with the GL driver (llvmpipe maps a few hundred MB of its own).
//
//   showtool::refuseSizesBeyondMemory(size, showtool::kDriverBytesBeforeOpening);  // then open GL
//   showtool::refuseSizesBeyondMemory(size, showtool::kDriverBytesAfterOpening);   // driver loaded
#pragma once

#include <string>

#include "tools/showtool/core/args.h"

namespace showtool {

// What the driver maps beyond the process at the two moments (measured on llvmpipe: opening
// the context maps 290 to 600 MB with its threads, the programs and warm-up about 80 MB
// more); both err low, so that only sizes that surely do not fit are refused.
inline constexpr double kDriverBytesBeforeOpening = 256e6;
inline constexpr double kDriverBytesAfterOpening = 96e6;

// Bytes a size takes in render targets, window and read-back.
double renderBytesFor(Size size);

// Throws ToolError saying what the size needs and what the machine or the limit leaves.
void refuseSizesBeyondMemory(Size size, double driverBytesStillToCome);

// What a plan made without rendering (capture --dry-run) says of memory, which it leaves to
// the machine that renders: a farm's nodes are not the machine that plans, nor is their GL
// driver. "the render targets take about 37.24 GB; memory and the GL driver's limits are
// judged where the frames are rendered", and where this machine could not hold them,
// "(this machine, with 25.28 GB, could not)".
std::string memoryNote(Size size);

}  // namespace showtool
