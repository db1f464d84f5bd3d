#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian field access for the packed records of the box protocol. Each record decodes and
// encodes itself field by field through these two cursors; the caller guarantees the room (the
// record sizes are fixed and checked where the bytes come from).

class TWireReader
{
public:
    explicit TWireReader(const uint8_t *data) : m_p(data) {}

    uint8_t U8() { return *m_p++; }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    bool Bool() { return U8() != 0; }
    uint16_t U16()
    {
        const uint16_t v = static_cast<uint16_t>(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return v;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32()
    {
        const uint32_t v = static_cast<uint32_t>(m_p[0]) | (static_cast<uint32_t>(m_p[1]) << 8) |
                           (static_cast<uint32_t>(m_p[2]) << 16) | (static_cast<uint32_t>(m_p[3]) << 24);
        m_p += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    template <class R>
    R Record()
    {
        R r = R::Decode(m_p);
        m_p += R::Size;
        return r;
    }
    void Skip(std::size_t n) { m_p += n; }

private:
    const uint8_t *m_p;
};

class TWireWriter
{
public:
    explicit TWireWriter(uint8_t *data) : m_p(data) {}

    void U8(uint8_t v) { *m_p++ = v; }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U16(uint16_t v)
    {
        m_p[0] = static_cast<uint8_t>(v);
        m_p[1] = static_cast<uint8_t>(v >> 8);
        m_p += 2;
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_p[i] = static_cast<uint8_t>(v >> (8 * i));
        m_p += 4;
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    template <class R>
    void Record(const R &r)
    {
        r.Encode(m_p);
        m_p += R::Size;
    }

private:
    uint8_t *m_p;
};
