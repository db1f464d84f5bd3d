#pragma once

#include <cstdint>

// Result codes of the interfaces that keep the automation conventions (D-Bus services, SAX handlers,
// the template processor's class factory): 0 is success, negative values are failures.
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
