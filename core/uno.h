#pragma once
// A fixed array counted from 1, as the game counts worlds, levels, slots, counters, badges and profiles, so
// code reads like the rules (`livelliStelle[w][l]`, `badgeDati[i]`) and no index is shifted by hand. Access
// is checked in debug builds.
#include <array>
#include <cassert>
#include <cstddef>

namespace velmi {

template <typename T, std::size_t N> struct Uno {
    std::array<T, N> valori{};

    static constexpr std::size_t size() { return N; }

    constexpr T& operator[](std::size_t i) {
        assert(i >= 1 && i <= N && "index counted from 1 is out of range");
        return valori[i - 1];
    }
    constexpr const T& operator[](std::size_t i) const {
        assert(i >= 1 && i <= N && "index counted from 1 is out of range");
        return valori[i - 1];
    }

    constexpr void fill(const T& v) { valori.fill(v); }

    // Range-for walks the items 1..N in order.
    constexpr auto begin() { return valori.begin(); }
    constexpr auto end() { return valori.end(); }
    constexpr auto begin() const { return valori.begin(); }
    constexpr auto end() const { return valori.end(); }

    friend constexpr bool operator==(const Uno&, const Uno&) = default;
};

} // namespace velmi
