#include "LumivarSenderKit/capture/kernels/BlockCoder.h"

namespace lumivar::sender {

// Each is BlockCoderLanes.cpp, compiled with other flags.
extern const BlockCoder baselineBlockCoder, avx2BlockCoder, avx512BlockCoder;

#ifdef __x86_64__
namespace {

// GCC knows the levels by name; Clang, before version 19, only the features that make them up.
#ifdef __clang__
bool hasLevel3() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("fma");
}
bool hasLevel4() {
    return hasLevel3() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
}
#else
bool hasLevel3() {
    return __builtin_cpu_supports("x86-64-v3");
}
bool hasLevel4() {
    return __builtin_cpu_supports("x86-64-v4");
}
#endif

} // namespace
#endif

std::vector<BlockCoder> BlockCoder::supported() {
    std::vector<BlockCoder> coders;
#ifdef __x86_64__
    if (hasLevel4()) coders.push_back(avx512BlockCoder);
    if (hasLevel3()) coders.push_back(avx2BlockCoder);
#endif
    coders.push_back(baselineBlockCoder);
    return coders;
}

} // namespace lumivar::sender
