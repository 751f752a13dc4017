#include "core/Sha256.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orvane {
namespace {

// The eight words of the running hash, a, b, c, d, e, f, g, h.
using State = std::array<std::uint32_t, 8>;

// Compresses `blockCount` consecutive 64-byte blocks at `data` into `state`.
using CompressFunction = void (*)(State& state, const std::uint8_t* data, std::size_t blockCount);

constexpr State initialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
alignas(16) constexpr std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

std::uint32_t loadBigEndian(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

void compressPortable(State& state, const std::uint8_t* data, std::size_t blockCount) {
    for (; blockCount > 0; --blockCount, data += 64) {
        // The message schedule, kept as a ring of 16 words: W[t] only needs W[t-2], W[t-7],
        // W[t-15] and W[t-16].
        std::uint32_t w[16];
        for (int t = 0; t < 16; ++t)
            w[t] = loadBigEndian(data + 4 * t);
        auto [a, b, c, d, e, f, g, h] = state;
        for (int t = 0; t < 64; ++t) {
            if (t >= 16) {
                const std::uint32_t w15 = w[(t - 15) & 15];
                const std::uint32_t w2 = w[(t - 2) & 15];
                const std::uint32_t s0 = std::rotr(w15, 7) ^ std::rotr(w15, 18) ^ (w15 >> 3);
                const std::uint32_t s1 = std::rotr(w2, 17) ^ std::rotr(w2, 19) ^ (w2 >> 10);
                w[t & 15] += s0 + w[(t - 7) & 15] + s1;
            }
            const std::uint32_t bigSigma1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
            const std::uint32_t choose = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + bigSigma1 + choose + roundConstants[t] + w[t & 15];
            const std::uint32_t bigSigma0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = bigSigma0 + majority;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef ORVANE_SHA256_X86

// The SHA instructions keep the state as two vectors, (a, b, e, f) and (c, d, g, h), highest
// lane first; each sha256rnds2 runs two rounds, so four rounds take one vector of four
// message-plus-constant words and its upper half moved down.
#define ORVANE_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

ORVANE_SHA_TARGET inline void fourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int group) {
    const __m128i input = _mm_add_epi32(
        words, _mm_load_si128(reinterpret_cast<const __m128i*>(roundConstants + 4 * group)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(input, 0x0E));
}

// Finishes the schedule words of the group after `current`: `next` already holds the sigma0
// part from sha256msg1; this adds W[t-7] (straddling `previous` and `current`) and the sigma1
// part.
ORVANE_SHA_TARGET inline void finishNext(__m128i& next, __m128i previous, __m128i current) {
    next =
        _mm_sha256msg2_epu32(_mm_add_epi32(next, _mm_alignr_epi8(current, previous, 4)), current);
}

ORVANE_SHA_TARGET void compressShaExtensions(State& state, const std::uint8_t* data,
                                             std::size_t blockCount) {
    // Byte order within each 32-bit word: the message is big-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; blockCount > 0; --blockCount, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        const auto* block = reinterpret_cast<const __m128i*>(data);
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(block), byteSwap);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(block + 1), byteSwap);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(block + 2), byteSwap);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(block + 3), byteSwap);

        // Group g (rounds 4g..4g+3) uses words m[g % 4]; while it runs, the words of group g+1
        // are finished and the sigma0 part of group g+3 is started, as far as 64 rounds need.
        fourRounds(abef, cdgh, m0, 0);
        fourRounds(abef, cdgh, m1, 1);
        m0 = _mm_sha256msg1_epu32(m0, m1);
        fourRounds(abef, cdgh, m2, 2);
        m1 = _mm_sha256msg1_epu32(m1, m2);
        // Unrolled so that the constants and the conditions fold away.
#pragma GCC unroll 3
        for (int group = 3; group < 15; group += 4) {
            fourRounds(abef, cdgh, m3, group);
            finishNext(m0, m2, m3);
            if (group + 3 < 16) m2 = _mm_sha256msg1_epu32(m2, m3);
            fourRounds(abef, cdgh, m0, group + 1);
            finishNext(m1, m3, m0);
            if (group + 4 < 16) m3 = _mm_sha256msg1_epu32(m3, m0);
            fourRounds(abef, cdgh, m1, group + 2);
            finishNext(m2, m0, m1);
            if (group + 5 < 16) m0 = _mm_sha256msg1_epu32(m0, m1);
            fourRounds(abef, cdgh, m2, group + 3);
            finishNext(m3, m1, m2);
            if (group + 6 < 16) m1 = _mm_sha256msg1_epu32(m1, m2);
        }
        fourRounds(abef, cdgh, m3, 15);

        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#undef ORVANE_SHA_TARGET

bool processorHasShaExtensions() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    const bool ssse3 = (ecx & (1u << 9)) != 0;
    const bool sse41 = (ecx & (1u << 19)) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
    const bool sha = (ebx & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

#endif

bool shaExtensionsAvailable() {
#ifdef ORVANE_SHA256_X86
    static const bool available = processorHasShaExtensions();
    return available;
#else
    return false;
#endif
}

// The compression function of `engine`, or nullptr when this processor cannot run it.
CompressFunction compressFunction(Sha256Engine engine) {
    switch (engine) {
        case Sha256Engine::Portable: return compressPortable;
        case Sha256Engine::ShaExtensions:
#ifdef ORVANE_SHA256_X86
            if (shaExtensionsAvailable()) return compressShaExtensions;
#endif
            return nullptr;
    }
    return nullptr;
}

Sha256Digest digestWith(CompressFunction compress, std::string_view bytes) {
    State state = initialState;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t wholeBlocks = bytes.size() / 64;
    if (wholeBlocks > 0) compress(state, data, wholeBlocks);

    // The tail: the remaining bytes, a single 1 bit, zeros, and the length in bits as a
    // big-endian 64-bit number, filling one block or, when fewer than 9 bytes are left for the
    // marker and the length, two.
    const std::size_t rest = bytes.size() - wholeBlocks * 64;
    std::uint8_t tail[128] = {};
    if (rest > 0) std::memcpy(tail, data + wholeBlocks * 64, rest);
    tail[rest] = 0x80;
    const std::size_t tailSize = rest + 9 <= 64 ? 64 : 128;
    const std::uint64_t bitLength = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(bitLength >> (8 * i));
    compress(state, tail, tailSize / 64);

    Sha256Digest digest;
    for (std::size_t i = 0; i < state.size(); ++i) {
        digest[4 * i] = static_cast<std::uint8_t>(state[i] >> 24);
        digest[4 * i + 1] = static_cast<std::uint8_t>(state[i] >> 16);
        digest[4 * i + 2] = static_cast<std::uint8_t>(state[i] >> 8);
        digest[4 * i + 3] = static_cast<std::uint8_t>(state[i]);
    }
    return digest;
}

}  // namespace

Sha256Digest sha256(std::string_view bytes) {
    static const CompressFunction fastest = [] {
        const CompressFunction withExtensions = compressFunction(Sha256Engine::ShaExtensions);
        return withExtensions != nullptr ? withExtensions : compressPortable;
    }();
    return digestWith(fastest, bytes);
}

Sha256Digest sha256(std::string_view bytes, Sha256Engine engine) {
    const CompressFunction compress = compressFunction(engine);
    if (compress == nullptr) std::abort();
    return digestWith(compress, bytes);
}

bool sha256EngineAvailable(Sha256Engine engine) {
    return compressFunction(engine) != nullptr;
}

std::string toLowerHex(const Sha256Digest& digest, std::size_t byteCount) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(byteCount * 2);
    for (std::size_t i = 0; i < byteCount && i < digest.size(); ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

}  // namespace orvane
