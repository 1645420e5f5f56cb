// Helpers for the repetitive key patterns of the show: trains of flashes that jump up and die
// away, values held and switched at given times, and joining written pieces into one run.
//
//   constexpr auto kFlash = resolve(join(specs(hold(0, 1)),
//                                        flashes<2>({{{0.5f, 12, 0.25f, 1.5f}, {1.5f, 7, 0.25f, 1}}})));
#pragma once

#include <array>
#include <cstddef>

#include "show/timeline/authoring.h"

namespace show::authoring {

template <class... Specs>
constexpr std::array<KeySpec, sizeof...(Specs)> specs(Specs... written) {
  return {written...};
}

template <std::size_t A, std::size_t B>
constexpr std::array<KeySpec, A + B> join(const std::array<KeySpec, A>& a, const std::array<KeySpec, B>& b) {
  std::array<KeySpec, A + B> out{};
  for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
  for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
  return out;
}

template <std::size_t A, std::size_t B, std::size_t C>
constexpr std::array<KeySpec, A + B + C> join(const std::array<KeySpec, A>& a,
                                              const std::array<KeySpec, B>& b,
                                              const std::array<KeySpec, C>& c) {
  return join(join(a, b), c);
}

// A flash jumps to `peak` at `time`, dies away to `rest` over `fall`, and rest is held until
// whatever key comes next (a next flash at the very end of the fall makes the jump there).
struct Flash {
  float time;
  float peak;
  float fall;
  float rest;
};

template <std::size_t N>
constexpr std::array<KeySpec, 2 * N> flashes(const std::array<Flash, N>& list) {
  std::array<KeySpec, 2 * N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    out[2 * i] = decay(list[i].time, list[i].peak);
    out[2 * i + 1] = hold(list[i].time + list[i].fall, list[i].rest);
  }
  return out;
}

struct Point {
  float time;
  float value;
};

// Values that switch at the given times and are held in between; the last one stays.
template <std::size_t N>
constexpr std::array<KeySpec, N> heldValues(const std::array<Point, N>& list) {
  std::array<KeySpec, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    out[i] = i + 1 < N ? hold(list[i].time, list[i].value) : at(list[i].time, list[i].value);
  }
  return out;
}

// The same, switching every `interval` from `start`.
template <std::size_t N>
constexpr std::array<KeySpec, N> heldEvery(float start, float interval, const std::array<float, N>& values) {
  std::array<Point, N> list{};
  for (std::size_t i = 0; i < N; ++i) list[i] = {start + interval * static_cast<float>(i), values[i]};
  return heldValues(list);
}

// A smooth run through the given points: each key's slope follows the line between its
// neighbours (the ends follow their one neighbour), so motion neither stops nor jerks at a key.
template <std::size_t N>
constexpr std::array<Key, N> through(const std::array<Point, N>& points) {
  static_assert(N >= 2);
  float rate[N] = {};  // value change per unit of time at each key
  for (std::size_t i = 0; i < N; ++i) {
    const Point& before = points[i == 0 ? 0 : i - 1];
    const Point& after = points[i + 1 == N ? N - 1 : i + 1];
    rate[i] = (after.value - before.value) / (after.time - before.time);
  }
  std::array<Key, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const float span = i + 1 < N ? points[i + 1].time - points[i].time : 0.0f;
    out[i] = {points[i].time, points[i].value, rate[i] * span, i + 1 < N ? rate[i + 1] * span : 0.0f};
  }
  return out;
}

}  // namespace show::authoring
