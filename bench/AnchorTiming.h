#pragma once

#include <benchmark/benchmark.h>

#include <functional>

// CPU time of the calling thread in microseconds: page faults count, time the thread waits for the
// processor while other programs run does not.
double ThreadCpuMicroseconds();

// Times an operation and its anchor alternately, once each per benchmark iteration and on the same
// data, so that both see the same load of the machine; one untimed round goes first. Counters: "ours_us" and
// "anchor_us" per call (thread CPU time), "x_anchor" ours / anchor (lower is better). beforeEach, where
// given, runs untimed before every call of either: for what the previous call left behind in shared state,
// which would otherwise be paid by the other one.
void TimeAgainstAnchor(benchmark::State &state, const std::function<void()> &ours,
                       const std::function<void()> &anchor, const std::function<void()> &beforeEach = {});
