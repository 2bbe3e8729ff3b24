/*
 * Answers whether GBK can hold a character by asking iconv to convert it from UTF-16LE, once per
 * character; two 65536-bit sets remember which characters were asked and what the answers were.
 */
#include "book/gbkcharset.h"

#include <iconv.h>

namespace {

const auto noConverter = reinterpret_cast<void *>(iconv_t(-1));

} // namespace

GbkCharset::GbkCharset()
    : m_converter(reinterpret_cast<void *>(iconv_open("GBK", "UTF-16LE")))
{
}

GbkCharset::~GbkCharset()
{
    if (m_converter != noConverter)
        iconv_close(reinterpret_cast<iconv_t>(m_converter));
}

bool GbkCharset::isAvailable() const
{
    return m_converter != noConverter;
}

bool GbkCharset::canEncode(char32_t character)
{
    if (character > 0xFFFF || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    if (character < 0x80 || !isAvailable())
        return true;
    // A BMP character is fed in as two UTF-16LE bytes, low byte first. It counts as encodable only
    // when iconv succeeds and consumes both bytes; a failure is remembered as false, just as a
    // success is remembered as true.
    if (!m_known[character]) {
        char in[2] = { char(character & 0xFF), char(character >> 8) };
        char out[8];
        char *inPtr = in;
        char *outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        const auto converter = reinterpret_cast<iconv_t>(m_converter);
        const bool encoded
            = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
        iconv(converter, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        m_known.set(character);
        m_encodable.set(character, encoded);
    }
    return m_encodable[character];
}
