#include "tools/showtool/render/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "show/render_targets.h"
#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

// The address space this process maps now (the first field of /proc/self/statm, in pages).
double mappedBytes() {
  long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// "size 4096x4096 needs about 2.34 GB for its render targets; <what there is>".
[[noreturn]] void refuse(Size size, double needed, const char* available, double bytes) {
  char line[240];
  std::snprintf(line, sizeof line, "size %dx%d needs about %.2f GB for its render targets; ", size.width,
                size.height, needed / 1e9);
  char rest[120];
  std::snprintf(rest, sizeof rest, available, bytes > 0 ? bytes / 1e9 : 0.0);
  throw ToolError(std::string(line) + rest);
}

double physicalMemory() {
  return static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The rest is left to the system, the driver and whatever else runs.
bool beyondPhysicalMemory(double needed, double memory) { return memory > 0 && needed > 0.75 * memory; }

}  // namespace

double renderBytesFor(Size size) {
  const double pixels = static_cast<double>(size.width) * size.height;
  double bytes = pixels * 8;  // the window's colour and depth
  bytes += pixels * 3 * 8;    // two pixel buffers and a few frames queued for writing
  for (int k = 0; k < show::kRenderTargetCount; ++k) {
    const show::TargetSize target = show::renderTargetSize(k, size.width, size.height);
    bytes +=
        static_cast<double>(target.width) * target.height * 16 * show::RenderTargetTable[k].attachmentCount;
  }
  return bytes;
}

void refuseSizesBeyondMemory(Size size, double driverBytesStillToCome) {
  const double needed = renderBytesFor(size);
  const double memory = physicalMemory();
  if (beyondPhysicalMemory(needed, memory))
    refuse(size, needed, "this machine has %.2f GB of memory", memory);
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const double left = static_cast<double>(limit.rlim_cur) - mappedBytes() - driverBytesStillToCome;
    if (needed > left) refuse(size, needed, "the address-space limit (ulimit -v) leaves %.2f GB", left);
  }
}

std::string memoryNote(Size size) {
  const double needed = renderBytesFor(size);
  const double memory = physicalMemory();
  char line[240];
  std::snprintf(
      line, sizeof line,
      "the render targets take about %.2f GB; memory and the GL driver's limits are judged where the "
      "frames are rendered",
      needed / 1e9);
  std::string note = line;
  if (beyondPhysicalMemory(needed, memory)) {
    std::snprintf(line, sizeof line, " (this machine, with %.2f GB, could not)", memory / 1e9);
    note += line;
  }
  return note;
}

}  // namespace showtool
