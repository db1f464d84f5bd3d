#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

// The error of type E that f raises; fails the test when f raises none.
template <class E, class F>
E Caught(F f)
{
    try {
        f();
    } catch (const E &error) {
        return error;
    }
    ADD_FAILURE() << "nothing raised";
    throw std::logic_error("nothing raised");
}
