#pragma once

#include <exception>

// The exception pointer of error as a catch block sees it.
template <class E>
std::exception_ptr Raised(E error)
{
    try {
        throw error;
    } catch (...) {
        return std::current_exception();
    }
}
