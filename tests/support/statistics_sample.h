#pragma once

#include "platform/history.h"

namespace testkit {

// The figures of four games: Q is often missed and slow, A never missed, Z never wanted.
inline platform::Statistics sampleStatistics() {
    platform::Statistics s;
    s.games = 4;
    s.keystrokes = 216;
    s.accuracy = 204.0 / 216.0;
    s.bestTenths = 271;
    s.medianLastTenTenths = 305.5;
    s.tenths = {352, 298, 318, 271};
    s.bestSoFar = {352, 298, 298, 271};
    s.keys[static_cast<std::size_t>('q' - 'a')] = {
        .keystrokes = 10, .misses = 3, .missRate = 0.3, .medianHitMs = 812};
    s.keys[static_cast<std::size_t>('a' - 'a')] = {
        .keystrokes = 8, .misses = 0, .missRate = 0, .medianHitMs = 240};
    s.keys[static_cast<std::size_t>('t' - 'a')] = {
        .keystrokes = 12, .misses = 1, .missRate = 1.0 / 12, .medianHitMs = 12345};
    s.slips = {{'t', "r", 12}, {'q', "w", 3}, {'m', "N", 2}, {'e', " ", 1}, {'o', "\r", 1}};
    return s;
}

} // namespace testkit
