#pragma once

#include <functional>

// The fixtures of a benchmark program (a database with its connection, say): made at their first use and
// ended by EndBenchFixtures, the last made first, which the program's main calls while its application
// object still exists. A function's static would end after main returned, when Qt's SQL drivers may be
// gone already: the program then crashed on its way out, after its figures. Main thread only.
template <class T>
T &BenchFixture();
void EndBenchFixtures();

// The end of a fixture, called by EndBenchFixtures.
void AtBenchEnd(std::function<void()> end);

template <class T>
T &BenchFixture()
{
    static T *fixture = [] {
        auto *made = new T();
        AtBenchEnd([made] { delete made; });
        return made;
    }();
    return *fixture;
}
