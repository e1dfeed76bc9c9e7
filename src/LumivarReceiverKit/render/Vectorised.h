#pragma once

/// Compiles a function once for each vector width; the loader picks the widest that the processor has. It does so
/// before the thread sanitiser is ready for it.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define LUMIVAR_VECTORISED [[gnu::target_clones("avx2", "sse4.1", "default")]]
#else
#define LUMIVAR_VECTORISED
#endif
