#pragma once

namespace lumivar::bench {

/// Reads the frame mark at a point of the X screen, as often as the server answers, and prints each new number with
/// the moment it was first seen. Main thread.
class MarkReader {
public:
    MarkReader(int x, int y) : x_(x), y_(y) {}

    void run(double seconds) const;

private:
    int x_, y_;
};

} // namespace lumivar::bench
