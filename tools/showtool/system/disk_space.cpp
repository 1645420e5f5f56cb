/*
 * Recognises a failed write as lack of room by the system's ENOSPC or EDQUOT text in the tool's
 * message, or else by the free space statvfs reports for the path's folder.
 */
#include "tools/showtool/system/disk_space.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace showtool {
namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ranOutOfSpace(const std::string& path, const std::string& toolMessage) {
  for (int error : {ENOSPC, EDQUOT}) {
    if (toolMessage.find(std::strerror(error)) != std::string::npos) return true;
  }
  struct statvfs disk {};
  if (statvfs(folderOf(path).c_str(), &disk) != 0) return false;
  const unsigned long long left = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
  // 200 available blocks of 4096 bytes make 819200 bytes, under 1 MiB, so the disk counts as full.
  return left < (1u << 20);
}

std::string noSpaceMessage(const std::string& name) {
  return "cannot write " + name + ": " + std::strerror(ENOSPC);
}

}  // namespace showtool
