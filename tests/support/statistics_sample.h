#pragma once

#include "services/history.h"

#include <algorithm>
#include <vector>

namespace testkit {

// Standard games of these times, numbered from 1, each with its best so far.
inline std::vector<services::PlayedGame> standardGames(const std::vector<int>& tenths) {
    std::vector<services::PlayedGame> games;
    for (const int t : tenths) {
        services::PlayedGame p;
        p.number = static_cast<int>(games.size()) + 1;
        p.tenths = t;
        p.hits = 51;
        p.keystrokes = 54;
        p.misses = 3;
        p.bestSoFar = games.empty() ? t : std::min(t, *games.back().bestSoFar);
        games.push_back(p);
    }
    return games;
}

// The figures of four games: Q is often missed and slow, A never missed, Z never wanted.
inline services::Statistics sampleStatistics() {
    services::Statistics s;
    s.games = 4;
    s.keystrokes = 216;
    s.accuracy = 204.0 / 216.0;
    s.bestTenths = 271;
    s.medianLastTenTenths = 305.5;
    s.recent = standardGames({352, 298, 318, 271});
    s.keys[static_cast<std::size_t>('q' - 'a')] = {
        .keystrokes = 10, .misses = 3, .missRate = 0.3, .medianHitMs = 812};
    s.keys[static_cast<std::size_t>('a' - 'a')] = {
        .keystrokes = 8, .misses = 0, .missRate = 0, .medianHitMs = 240};
    s.keys[static_cast<std::size_t>('t' - 'a')] = {
        .keystrokes = 12, .misses = 1, .missRate = 1.0 / 12, .medianHitMs = 12345};
    // Played lately as ever.
    for (services::KeyFigure& k : s.keys) {
        k.recentKeystrokes = static_cast<double>(k.keystrokes);
        k.recentMisses = static_cast<double>(k.misses);
        k.recentMedianHitMs = k.medianHitMs;
    }
    s.slips = {{'t', "r", 12}, {'q', "w", 3}, {'m', "N", 2}, {'e', " ", 1}, {'o', "\r", 1}};
    return s;
}

} // namespace testkit
