#pragma once

#include <cstdint>

namespace lumivar::sender {

/// Tells a link that holds the video down for good from one that stumbles: five bad samples in a row say that the
/// quality is lowered, and it takes thirty good ones in a row to take that back.
class QualityNotice {
public:
    bool lowered() const { return lowered_; }

    /// Takes one sample of the video's bit rate, and answers whether it is the one that lowers the quality.
    bool note(std::int64_t bitrate, std::int64_t startBitrate) {
        if (startBitrate < 1) return false;
        const double ratio = static_cast<double>(bitrate) / static_cast<double>(startBitrate);
        severe_ = ratio <= 0.5 ? severe_ + 1 : 0;
        recovered_ = ratio >= 0.9 ? recovered_ + 1 : 0;

        const bool lowers = !lowered_ && severe_ >= 5;
        if (lowers) lowered_ = true;
        if (recovered_ >= 30) lowered_ = false;
        return lowers;
    }

private:
    bool lowered_ = false;
    int severe_ = 0;
    int recovered_ = 0;
};

} // namespace lumivar::sender
