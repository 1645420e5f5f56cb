// The capture's frame queue: a writer thread takes frames while the next is rendered. Frames
// reach the writer whole and in order, finish() returns only when all are written, and a
// writer's error comes back to the renderer's side. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tools/showtool/render/frame_queue.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

TEST(ShowtoolFrameQueue, EveryFrameIsWrittenWholeAndInOrderBeforeFinishReturns) {
  std::vector<long long> written;  // only the writer touches it until finish() returns
  std::size_t bytes = 0;
  showtool::FrameQueue queue(
      [&](long long n, const Pixels& rgb) {
        written.push_back(n);
        for (std::uint8_t value : rgb) EXPECT_EQ(value, static_cast<std::uint8_t>(n));
        bytes += rgb.size();
      },
      2);
  for (long long n = 0; n < 50; ++n) queue.push(n, Pixels(3 * 64, static_cast<std::uint8_t>(n)));
  queue.finish();
  ASSERT_EQ(written.size(), 50u);
  for (long long n = 0; n < 50; ++n) EXPECT_EQ(written[static_cast<std::size_t>(n)], n);
  EXPECT_EQ(bytes, 50u * 3 * 64);
}

TEST(ShowtoolFrameQueue, AWritersErrorComesBackAndStopsTheWriting) {
  int calls = 0;
  showtool::FrameQueue queue([&](long long n, const Pixels&) {
    ++calls;
    if (n == 3) throw std::runtime_error("disk full");
  });
  EXPECT_THROW(
      {
        for (long long n = 0; n < 100; ++n) queue.push(n, Pixels(3));
        queue.finish();
      },
      std::runtime_error);
  EXPECT_THROW(queue.finish(), std::runtime_error);  // and stays
  EXPECT_EQ(calls, 4);
}

TEST(ShowtoolFrameQueue, DroppedWithFramesPendingItStopsItsThread) {
  int calls = 0;
  {
    showtool::FrameQueue queue([&](long long, const Pixels&) { ++calls; }, 8);
    for (long long n = 0; n < 8; ++n) queue.push(n, Pixels(3));
  }
  EXPECT_LE(calls, 8);
}

}  // namespace
