#pragma once

namespace lumivar {

/// A deleter for `std::unique_ptr` that hands the object to a C library's function.
template <auto release>
struct Releasing {
    void operator()(auto* object) const { release(object); }
};

} // namespace lumivar
