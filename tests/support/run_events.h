#pragma once

namespace fbtest {

// A stop ends a run within a second, and the program ends at once on a
// second signal. The tests that time these allow more: the sanitized tests
// run on a machine that builds and tests other things meanwhile, where a
// thread can wait its turn for a good part of a second. The bound stays
// below what a stop takes that misses its call: the 5 s an end waits for a
// run (CheckRunner::kEndWaitMs), the client's own timeouts, or the hours
// of the slow tables.
constexpr int kStopBoundMs = 3000;

// How long a test waits for something that takes milliseconds, such as a
// run reaching the point a hold waits at: only a fault takes this long.
constexpr int kEventWaitMs = 60000;

}  // namespace fbtest
