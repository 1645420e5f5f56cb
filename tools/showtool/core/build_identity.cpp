/*
 * Identifies the running build by hashing the bytes of its own executable with 64-bit FNV-1a. The
 * hash is computed once, on the first call, and cached.
 */
#include "tools/showtool/core/build_identity.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

std::string hashOfOwnExecutable() {
  std::ifstream file("/proc/self/exe", std::ios::binary);
  if (!file) throw ToolError("cannot read the showtool executable to identify its build");
  // The standard FNV-1a 64-bit offset basis; each byte is XORed in, then the hash is multiplied by
  // the FNV prime.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  std::vector<char> buffer(1 << 16);
  while (file) {
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read is usually short and sets failbit; gcount still gives the bytes it got, so
    // they are hashed.
    const std::streamsize got = file.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
      hash ^= static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
      hash *= 0x100000001b3ULL;
    }
  }
  // The loop also ends on a read error, which leaves eof unset; only a read that reached the end
  // is accepted.
  if (!file.eof()) throw ToolError("cannot read the showtool executable to identify its build");
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace

const std::string& buildIdentity() {
  // The static is initialized once and reused; if the hash throws, it is not initialized, and the
  // next call tries again.
  static const std::string identity = hashOfOwnExecutable();
  return identity;
}

}  // namespace showtool
