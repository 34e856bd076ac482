#pragma once

#include <cstdint>

/** The reader's abstract input stream over bytes of the resource archive (CPTFileInput is the one
    implementation). Message thread only, like everything that reads the archive. */
namespace vantik::vkl
{
    enum ENDIANNESS
    {
        LITTLE_ENDIAN_ORDER = 0,
        BIG_ENDIAN_ORDER = 1
    };

    class Input
    {
    public:
        /** Seek origins: from the start, from the current position, from the end. */
        enum POS
        {
            START = 0,
            CURRENT = 1,
            END = 2
        };

        virtual ~Input() = default;

        /** Copies up to count bytes; returns how many were copied (0 at the end). */
        virtual unsigned int Read (unsigned char* buffer, unsigned int count) = 0;
        /** Copies one line (up to and including a line feed, at most count - 1 bytes) and terminates it. */
        virtual void ReadLine (unsigned char* buffer, unsigned int count) = 0;

        /** 2, 4 or 1 bytes read through Read; multi-byte values are taken big-endian whatever the
            argument. Bytes missing at the end read as 0. */
        virtual std::int16_t ReadShort (ENDIANNESS order);
        virtual std::int32_t ReadLong (ENDIANNESS order);
        virtual std::int8_t ReadByte();

        virtual float ReadFloat (ENDIANNESS order) = 0;
        virtual void Seek (unsigned int offset, POS origin) = 0;
        virtual unsigned int CurPos() = 0;
        virtual bool Eof() = 0;
        virtual void Close() = 0;
        virtual unsigned int GetSize() = 0;
    };
}
