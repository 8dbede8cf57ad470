#pragma once

#include <cstddef>
#include <string_view>

namespace model {

// The names of windows, controls and timers, each written once beside the design that makes
// it. Handlers reach a window, a control or a timer only through these, so that a misspelt
// name fails to compile instead of ending the program when its line runs.

struct WindowName {
    std::string_view name;

    constexpr operator std::string_view() const { return name; }
    friend constexpr bool operator==(WindowName, WindowName) = default;
    friend constexpr bool operator==(WindowName a, std::string_view b) { return a.name == b; }
    template <class Stream>
    requires requires(Stream& out, std::string_view text) { out << text; }
    friend Stream& operator<<(Stream& out, WindowName w) {
        out << w.name;
        return out;
    }
};

struct ControlName {
    std::string_view name;
    int index = -1; // >= 0 for a member of a control array

    friend constexpr bool operator==(ControlName, ControlName) = default;
    template <class Stream>
    requires requires(Stream& out, std::string_view text, int number) { out << text << number; }
    friend Stream& operator<<(Stream& out, ControlName c) {
        out << c.name;
        if (c.index >= 0) out << '(' << c.index << ')';
        return out;
    }
};

struct TimerName {
    std::string_view name;

    constexpr operator std::string_view() const { return name; }
    template <class Stream>
    requires requires(Stream& out, std::string_view text) { out << text; }
    friend Stream& operator<<(Stream& out, TimerName t) {
        out << t.name;
        return out;
    }
};

// A number outside the controls a design has is a fault of the program: it ends with a
// message naming what was asked for, as a misspelt name would.
[[noreturn]] void noSuchNumber(std::string_view what, int number);

// A control array of `count` members numbered from `first`.
struct ControlArray {
    std::string_view name;
    int first = 0;
    int count = 0;

    constexpr bool has(int index) const { return index >= first && index < first + count; }
    constexpr ControlName at(int index) const {
        if (!has(index)) noSuchNumber(name, index);
        return {name, index};
    }
};

// Controls each named on its own that stand in a row (the main window's cells), picked by
// their place from 1.
template <std::size_t N>
constexpr ControlName numbered(const ControlName (&row)[N], int number, std::string_view what) {
    if (number < 1 || number > static_cast<int>(N)) noSuchNumber(what, number);
    return row[number - 1];
}

} // namespace model
