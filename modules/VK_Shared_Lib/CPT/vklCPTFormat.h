#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

/** The resource archive's file layout and its block cipher, shared by the reader (vklCPTFile) and our
    archive writer (tools/cpt). Framework-free so that the writer tool builds without JUCE.

    The archive is a sequence of 4096-byte blocks. Block 0 is never enciphered: byte 0 is the cipher
    flag (1 = every later block is enciphered) and bytes 1..4 the little-endian seed of the key. From
    offset 4096 on: magic, version, a spare 32-bit value, the "INFO" chunk, the "IDX!" chunk with the
    table of contents, then the entries' data. All integers are little-endian.

    Enciphering a block: its 4096 bytes are 512 groups of 8 bytes; each group is two 32-bit words read
    big-endian, put through XTEA (64-bit block, 128-bit key, 32 cycles) and written back big-endian. */
namespace vantik::vkl::cpt
{
    constexpr std::size_t blockSize = 4096;
    constexpr std::uint32_t magic = 0xF00B04FFu;
    constexpr std::uint16_t versionWhole = 5;
    constexpr std::uint16_t versionHundredths = 0;
    constexpr std::uint8_t cipherFlag = 1;

    /** Offsets of the header fields in the archive's byte stream. */
    constexpr std::size_t magicOffset = 4096;
    constexpr std::size_t infoTagOffset = 4108;

    /** Smallest size of one table-of-contents entry: kind (2), name length (4), offset, size, id,
        parent id (4 each), with an empty name. */
    constexpr std::size_t minimumEntrySize = 2 + 4 + 4 + 4 + 4 + 4;

    /** XTEA, one 64-bit block in place; v[0] is the first (big-endian) word of the group. */
    inline void xteaEncipher (std::uint32_t v[2], const std::uint32_t key[4]) noexcept
    {
        constexpr std::uint32_t delta = 0x9E3779B9u;
        std::uint32_t v0 = v[0], v1 = v[1], sum = 0;
        for (int i = 0; i < 32; ++i)
        {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
            sum += delta;
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        }
        v[0] = v0;
        v[1] = v1;
    }

    inline void xteaDecipher (std::uint32_t v[2], const std::uint32_t key[4]) noexcept
    {
        constexpr std::uint32_t delta = 0x9E3779B9u;
        std::uint32_t v0 = v[0], v1 = v[1], sum = delta * 32u;
        for (int i = 0; i < 32; ++i)
        {
            v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
            sum -= delta;
            v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        }
        v[0] = v0;
        v[1] = v1;
    }

    namespace detail
    {
        inline std::uint32_t readBigEndian (const std::uint8_t* p) noexcept
        {
            return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
        }

        inline void writeBigEndian (std::uint8_t* p, std::uint32_t v) noexcept
        {
            p[0] = std::uint8_t (v >> 24);
            p[1] = std::uint8_t (v >> 16);
            p[2] = std::uint8_t (v >> 8);
            p[3] = std::uint8_t (v);
        }

        template <typename Cipher>
        void applyToGroups (std::uint8_t* data, std::size_t numBytes, const std::uint32_t key[4], Cipher cipher) noexcept
        {
            for (std::size_t i = 0; i + 8 <= numBytes; i += 8)
            {
                std::uint32_t v[2] { readBigEndian (data + i), readBigEndian (data + i + 4) };
                cipher (v, key);
                writeBigEndian (data + i, v[0]);
                writeBigEndian (data + i + 4, v[1]);
            }
        }
    }

    /** Enciphers the whole 8-byte groups of a block in place (a full block has 512 of them). */
    inline void encipherBlock (std::uint8_t* data, std::size_t numBytes, const std::uint32_t key[4]) noexcept
    {
        detail::applyToGroups (data, numBytes, key, xteaEncipher);
    }

    /** Deciphers the whole 8-byte groups of a block in place. The same as xteaDecipher on each group,
        but with the cycles outside and the groups inside: the groups do not depend on each other, so
        the compiler works on several of them at once. */
    inline void decipherBlock (std::uint8_t* data, std::size_t numBytes, const std::uint32_t key[4]) noexcept
    {
        constexpr std::uint32_t delta = 0x9E3779B9u;
        constexpr std::size_t lanes = 64;
        std::uint32_t v0[lanes], v1[lanes];

        for (std::size_t start = 0; start + 8 <= numBytes; start += lanes * 8)
        {
            const auto n = std::min (lanes, (numBytes - start) / 8);
            for (std::size_t i = 0; i < n; ++i)
            {
                v0[i] = detail::readBigEndian (data + start + 8 * i);
                v1[i] = detail::readBigEndian (data + start + 8 * i + 4);
            }

            std::uint32_t sum = delta * 32u;
            for (int cycle = 0; cycle < 32; ++cycle)
            {
                const auto k1 = sum + key[(sum >> 11) & 3];
                for (std::size_t i = 0; i < n; ++i)
                    v1[i] -= (((v0[i] << 4) ^ (v0[i] >> 5)) + v0[i]) ^ k1;
                sum -= delta;
                const auto k0 = sum + key[sum & 3];
                for (std::size_t i = 0; i < n; ++i)
                    v0[i] -= (((v1[i] << 4) ^ (v1[i] >> 5)) + v1[i]) ^ k0;
            }

            for (std::size_t i = 0; i < n; ++i)
            {
                detail::writeBigEndian (data + start + 8 * i, v0[i]);
                detail::writeBigEndian (data + start + 8 * i + 4, v1[i]);
            }
        }
    }

    /** The key of an enciphered archive, derived from the 32-bit seed in block 0.
        Each key word is the MurmurHash3 32-bit finaliser of (seed + (i + 1) * 0x9E3779B9), i = 0..3:
            h ^= h >> 16; h *= 0x85EBCA6B; h ^= h >> 13; h *= 0xC2B2AE35; h ^= h >> 16.
        The seed only varies the key between archives; it is stored in the clear, so the cipher keeps
        the archive's images from being read as loose files, not from a determined reader. */
    inline void deriveKey (std::uint32_t seed, std::uint32_t key[4]) noexcept
    {
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            std::uint32_t h = seed + (i + 1u) * 0x9E3779B9u;
            h ^= h >> 16;
            h *= 0x85EBCA6Bu;
            h ^= h >> 13;
            h *= 0xC2B2AE35u;
            h ^= h >> 16;
            key[i] = h;
        }
    }
}
