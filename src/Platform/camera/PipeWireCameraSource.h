#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumivar::platform {

class PipeWireLoop;

/// A camera that other programs find in PipeWire: a driving `Video/Source` node in the Camera role. It streams exactly
/// while some program takes its picture.
class PipeWireCameraSource {
public:
    enum class Layout {
        /// 8-bit Y'CbCr 4:2:0, luma then interleaved chroma.
        nv12,
        /// Four bytes a pixel, blue first.
        bgrx,
    };

    struct Settings {
        /// The node's name, and the text that programs show.
        std::string name;
        std::string description;
        Layout layout = Layout::nv12;
        int width = 1280;
        int height = 720;
        int frameRate = 30;
    };

    /// Called on PipeWire's thread as a program begins or stops taking the picture.
    using OnShown = std::function<void(bool shown)>;

    /// Null, after the line that names the cause, when no PipeWire daemon answers or the node is refused.
    static std::unique_ptr<PipeWireCameraSource> publish(const Settings& settings, OnShown onShown);

    ~PipeWireCameraSource();
    PipeWireCameraSource(const PipeWireCameraSource&) = delete;
    PipeWireCameraSource& operator=(const PipeWireCameraSource&) = delete;

    std::size_t frameBytes() const;
    /// Shows one frame of `frameBytes()`, which is copied. Any thread; dropped while nobody takes the picture.
    void send(const std::uint8_t* frame);

private:
    struct Node;

    explicit PipeWireCameraSource(std::shared_ptr<PipeWireLoop> loop);

    const std::shared_ptr<PipeWireLoop> loop_;
    std::unique_ptr<Node> node_;
};

} // namespace lumivar::platform
