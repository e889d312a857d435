// Vectors of doubles for the element-wise loops of the field averaging: each lane does exactly the
// scalar operations (no multiply is fused, no sum reordered). Kernels marked REMESH_VECTOR_CLONES are
// built for several instruction sets and the widest one the processor has is chosen when loading.
#pragma once

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define REMESH_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#endif
#ifndef REMESH_VECTOR_CLONES
#define REMESH_VECTOR_CLONES
#endif

// The vectors never cross a call between differently built code: the kernels load and store them
// themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace remesh_steps::lanes {

typedef double Vec8 __attribute__((vector_size(64), aligned(8), may_alias));
typedef double Vec4 __attribute__((vector_size(32), aligned(8), may_alias));

// A vector passed or returned by value would change the calling convention between the clones
// (clang refuses that, GCC warns). Loads read through a pointer (*at8(p)): clang takes a reference
// to a vector as aligned to the vector's whole size, whatever its type says, and would read the
// rows of doubles, aligned to 8 or 16 bytes, with instructions that fault there.
__attribute__((always_inline)) inline const Vec8* at8(const double* p) { return reinterpret_cast<const Vec8*>(p); }
__attribute__((always_inline)) inline void store8(double* p, const Vec8& v) { *reinterpret_cast<Vec8*>(p) = v; }
__attribute__((always_inline)) inline const Vec4* at4(const double* p) { return reinterpret_cast<const Vec4*>(p); }
__attribute__((always_inline)) inline void store4(double* p, const Vec4& v) { *reinterpret_cast<Vec4*>(p) = v; }

}  // namespace remesh_steps::lanes
