#pragma once

#include "Platform/screen/ScreenSource.h"

namespace lumivar::test {

/// Gives frames only when the test paints. Not for several threads: give the capture the test's `ManualQueue`.
class FakeScreenSource final : public platform::ScreenSource {
public:
    bool available = true;
    bool showsDisplays = true;
    /// While set, `open` throws it as a `ScreenError`.
    std::optional<std::string> refusal;
    int opens = 0;

    /// The request of the newest stream, while that is open.
    std::shared_ptr<platform::ScreenRequest> running() const { return running_.lock(); }

    /// Delivers a whole frame of one grey.
    void paint(std::uint8_t grey) {
        const auto request = running();
        const std::size_t bytesPerRow = request->size.width * PixelBuffer::bytesPerPixel;
        request->onFrame({std::vector(bytesPerRow * request->size.height, grey), request->size, bytesPerRow},
                         {Rect::of(request->size)});
    }

    void fail(const std::string& reason) { running()->onStop(reason); }
    /// As the desktop's own control ends a capture.
    void endByUser() { running()->onEndedByUser(); }

    bool isAvailable() const override { return available; }

    std::unique_ptr<platform::ScreenStream> open(platform::ScreenRequest request, QueueRef) override {
        ++opens;
        if (refusal) throw platform::ScreenError(*refusal);
        if (!showsDisplays) return nullptr;
        auto stream = std::make_unique<Stream>();
        running_ = stream->request = std::make_shared<platform::ScreenRequest>(std::move(request));
        return stream;
    }

private:
    struct Stream final : platform::ScreenStream {
        std::shared_ptr<platform::ScreenRequest> request;
    };

    std::weak_ptr<platform::ScreenRequest> running_;
};

} // namespace lumivar::test
