#pragma once

#include <bitset>

// Which characters the Chinese multi-byte code page (GBK) can represent,
// asked of the C library's iconv and remembered per character. Not thread-safe.
class GbkCharset
{
public:
    GbkCharset();
    ~GbkCharset();
    GbkCharset(const GbkCharset &) = delete;
    GbkCharset &operator=(const GbkCharset &) = delete;

    // False when the C library has no GBK converter; canEncode() then
    // answers true for every character of the Basic Multilingual Plane.
    bool isAvailable() const;

    // True when GBK has the character. Nothing beyond U+FFFF is in GBK, nor
    // are the surrogates.
    bool canEncode(char32_t character);

private:
    void *m_converter;
    std::bitset<0x10000> m_known;
    std::bitset<0x10000> m_encodable;
};
