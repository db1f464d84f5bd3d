#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

// The error f raises, of type E; fails the test when it raises none.
template <class E, class F>
E Raised(F f)
{
    try {
        f();
    } catch (const E &error) {
        return error;
    }
    ADD_FAILURE() << "nothing raised";
    throw std::logic_error("nothing raised");
}
