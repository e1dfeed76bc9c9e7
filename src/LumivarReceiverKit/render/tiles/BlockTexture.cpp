/*
 * Keeps the picture as a BC7 image, which the deband pass or the renderer then samples. Each
 * frame's block stream is bound where it lies or else unpacked into staging memory. Its BC7 runs
 * are copied straight into the image, while BC1 runs go through a compute shader into a buffer
 * first. An upload only marks its tiles for debanding, so `deband` has to follow before a debanded
 * image shows them.
 */
#include "LumivarReceiverKit/render/tiles/BlockTexture.h"

#include "LumivarCore/wire/FramingError.h"
#include "shaders/bc1ToBC7.h"

namespace lumivar::receiver {
namespace {

using Binding = gpu::Pipeline::Binding;

constexpr VkFormat format = VK_FORMAT_BC7_UNORM_BLOCK;
constexpr std::uint32_t transcoderGroup = 64;

// Both fields count blocks, not bytes.
struct TranscoderSpan {
    std::uint32_t first;
    std::uint32_t count;
};

/// The runs of one format, as BC7 blocks that lie end to end.
std::vector<gpu::Region> regionsOf(const TileFrame& frame, TileFormat runFormat) {
    std::vector<gpu::Region> regions;
    // Grows only with runs of the wanted format, so each format counts from zero. With BC7 runs of
    // 4 and 3 blocks and a BC1 run of 2, the BC7 offsets are 0 and 64 and the BC1 offset is 0.
    std::size_t offset = 0;
    for (const TileRun& run : frame.runs()) {
        if (run.format != runFormat) continue;
        regions.push_back({rectOf(run, frame.geometry()), offset});
        offset += run.blockCount(frame.geometry()) * BC7::blockBytes;
    }
    return regions;
}

} // namespace

bool BlockTexture::isSupported(const gpu::Device& device) {
    return device.supports(format, VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT);
}

BlockTexture::Kernels BlockTexture::makeKernels(const gpu::DeviceRef& device) {
    Kernels kernels{.deband = DebandCache::makeKernel(device),
                    .payloads = std::make_shared<PayloadBuffers>(device, BufferPool::shared())};
    try {
        kernels.transcoder = gpu::Pipeline::compute(device, shaders::bc1ToBC7, {{Binding::buffer, Binding::buffer}});
    } catch (const gpu::Error&) {
        // A stream of BC7 alone still shows.
    }
    return kernels;
}

BlockTexture::BlockTexture(const TileGeometry& geometry, const Kernels& kernels, gpu::CommandQueue& commands)
    : TileTexture(geometry), kernels_(kernels),
      texture_(commands.makeImage(format, sizeOf(geometry), VK_IMAGE_USAGE_SAMPLED_BIT)),
      debandCache_(kernels.deband, geometry) {}

Duration BlockTexture::upload(const TileFrame& frame, gpu::CommandQueue& commands) {
    if (frame.rawBytes() == 0) return {};
    // The GPU takes the frame in one piece.
    frame.awaitAll();
    const auto inPlace = kernels_.payloads->blocksOf(frame);
    const gpu::Slice stream = inPlace ? *inPlace : commands.stage(frame.rawBytes());
    const Duration unpacking = inPlace ? Duration::zero() : unpack(frame, {stream.data(), stream.size});

    if (const auto span = frame.bc1Span(); span.blocks > 0) {
        transcode(stream, span, commands);
        // Reads the shader's output from its start, not from the span's place in the stream.
        commands.copy(transcoded_, texture_, regionsOf(frame, TileFormat::bc1));
    }
    // These offsets start at the head of the stream, so the BC7 runs have to lie there without
    // gaps.
    commands.copy(stream, texture_, regionsOf(frame, TileFormat::bc7));
    debandCache_.mark(frame.runs());
    return unpacking;
}

void BlockTexture::transcode(const gpu::Slice& stream, TileFrame::BC1Span span, gpu::CommandQueue& commands) {
    if (!kernels_.transcoder) throw FramingError::invalid("tile transcode");
    // Made for the first frame with BC1 and then kept, with room for every block of the picture.
    if (!transcoded_) {
        const std::size_t blocks = pixelCount({geometry().blocksX(), geometry().blocksY()});
        transcoded_ = gpu::Buffer::make(commands.device(), blocks * BC7::blockBytes, gpu::Buffer::Access::gpuOnly);
    }
    // The whole buffer is bound, so the first block is counted from its start and not from the
    // slice's. A slice at byte 64 with a span at 160 starts at block 28, and both offsets together
    // must be a multiple of 8.
    const TranscoderSpan blocks{static_cast<std::uint32_t>((stream.offset + span.offset) / blockBytes(TileFormat::bc1)),
                                static_cast<std::uint32_t>(span.blocks)};
    // Rounded up, so that 65 blocks take two groups.
    commands.dispatch({kernels_.transcoder, {stream.buffer, transcoded_}, blocks},
                      (blocks.count + transcoderGroup - 1) / transcoderGroup);
}

void BlockTexture::deband(Debanding debanding, gpu::CommandQueue& commands, TileSet& changed) {
    debandCache_.encode(texture_, debanding, commands, changed);
}

gpu::ImageRef BlockTexture::image(gpu::CommandQueue&) {
    return debandCache_.image() ? debandCache_.image() : texture_;
}

} // namespace lumivar::receiver
