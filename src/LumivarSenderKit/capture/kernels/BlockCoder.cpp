#include "LumivarSenderKit/capture/kernels/BlockCoder.h"

namespace lumivar::sender {

// Each is BlockCoderLanes.cpp, compiled with other flags.
extern const BlockCoder baselineBlockCoder, avx2BlockCoder, avx512BlockCoder;

std::vector<BlockCoder> BlockCoder::supported() {
    std::vector<BlockCoder> coders;
#ifdef __x86_64__
    if (__builtin_cpu_supports("x86-64-v4")) coders.push_back(avx512BlockCoder);
    if (__builtin_cpu_supports("x86-64-v3")) coders.push_back(avx2BlockCoder);
#endif
    coders.push_back(baselineBlockCoder);
    return coders;
}

} // namespace lumivar::sender
