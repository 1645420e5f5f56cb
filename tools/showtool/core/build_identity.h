// Which build of showtool is running: a 64-bit FNV-1a hash of its own executable, as 16 hex
// digits. Frames depend on every part of the program (tables, GLSL, curve arithmetic and the
// compiler's float code), so only the same executable guarantees the same frames; shards
// rendered on several machines carry it so that a join can refuse a mix of builds.
//
//   std::string id = showtool::buildIdentity();   // "3f9c0a1b2c3d4e5f"; throws ToolError
#pragma once

#include <string>

namespace showtool {

const std::string& buildIdentity();

}  // namespace showtool
