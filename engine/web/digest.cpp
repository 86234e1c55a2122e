// SHA-256 in the browser, where the desktop's OpenSSL is not built: the algorithm as the standard (FIPS
// 180-4) gives it, over the file read in blocks from the browser's file system.
#include "engine/detail/digest.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace engine {

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay between 1 and 31, since a shift by 32 is undefined for a 32-bit value; the callers
// pass constants from 2 to 25.
std::uint32_t rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Takes the message in pieces of any size through add(), then finish() once: the padding goes into
// the same state, so the object cannot take another message afterwards.
class Sha256 {
  public:
    void add(const unsigned char* data, std::size_t n) {
        length_ += n;
        for (std::size_t i = 0; i < n; ++i) {
            block_[fill_++] = data[i];
            // A full block is consumed at once, so fill_ is at most 63 between bytes and finish()
            // has room for its first padding byte.
            if (fill_ == 64) compress();
        }
    }

    std::array<unsigned char, 32> finish() {
        // Read before the padding, because add() counts padding bytes in length_ too.
        const std::uint64_t bits = length_ * 8;
        const unsigned char one = 0x80, zero = 0;
        add(&one, 1);
        // Leaves the last 8 bytes of a block for the length. With 60 bytes waiting, the 0x80 makes
        // 61, three zeros complete that block, and 56 more open the next.
        while (fill_ != 56)
            add(&zero, 1);
        unsigned char tail[8];
        for (int i = 0; i < 8; ++i)
            tail[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        // These 8 bytes bring fill_ to 64, so this call compresses the last block and state_ is
        // final.
        add(tail, 8);
        std::array<unsigned char, 32> out{};
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 4; ++b)
                out[4 * i + b] = static_cast<unsigned char>(state_[i] >> (24 - 8 * b));
        return out;
    }

  private:
    void compress() {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(block_[4 * i]) << 24 | std::uint32_t(block_[4 * i + 1]) << 16 |
                   std::uint32_t(block_[4 * i + 2]) << 8 | std::uint32_t(block_[4 * i + 3]);
        // Each further word mixes four earlier ones: w[16] comes from w[0], w[1], w[9] and w[14].
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4],
                      f = state_[5], g = state_[6], h = state_[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 =
                h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The order matters: each variable takes its neighbour's old value before that
            // neighbour is overwritten.
            h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        // Added to the state rather than replacing it, which chains each block to those before.
        const std::uint32_t add[8] = {a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; ++i)
            state_[i] += add[i];
        fill_ = 0;
    }

    std::uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char block_[64] = {};
    std::size_t fill_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace

std::optional<std::string> sha256OfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 sha;
    std::vector<unsigned char> buffer(256 * 1024);
    // The last read usually comes up short and fails the stream, yet its gcount() bytes still
    // count. A file of exactly 256 KiB takes a second read of 0 bytes.
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        if (in.bad()) return std::nullopt;
        sha.add(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : sha.finish()) {
        // High half first, so 0xa7 becomes "a7" and the result has 64 lowercase digits.
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

} // namespace engine
