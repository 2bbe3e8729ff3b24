/*
 * Implements SampleRandom's draws as integer arithmetic on the mt19937_64 output, so a seed and a
 * call order give the same values. Every helper goes through uniform except guid, which reads the
 * engine directly.
 */
#include "samplerandom.h"

SampleRandom::SampleRandom(std::uint64_t seed)
    : m_engine(seed)
{
}

qint64 SampleRandom::uniform(qint64 low, qint64 high)
{
    // Lemire's multiply-and-reject: unbiased and defined by the engine alone.
    const std::uint64_t range = std::uint64_t(high) - std::uint64_t(low) + 1;
    // A zero range means low..high covers all 2^64 values, so the raw output is already uniform.
    if (range == 0)
        return qint64(m_engine());
    unsigned __int128 product = (unsigned __int128)m_engine() * range;
    std::uint64_t lowBits = std::uint64_t(product);
    if (lowBits < range) {
        // threshold is 2^64 mod range; for range 100 it is 16. Products whose low 64 bits fall
        // below it are redrawn, which gives each result equal weight.
        const std::uint64_t threshold = (0 - range) % range;
        while (lowBits < threshold) {
            product = (unsigned __int128)m_engine() * range;
            lowBits = std::uint64_t(product);
        }
    }
    return low + qint64(product >> 64);
}

bool SampleRandom::percent(int percent)
{
    return uniform(0, 99) < percent;
}

// For [1, 10] the result is 1 with probability 19/100.
qint64 SampleRandom::low(qint64 low, qint64 high)
{
    return std::min(uniform(low, high), uniform(low, high));
}

// With weights {3, 1} the total is 4, and draws 0, 1 and 2 give index 0 while draw 3 gives index
// 1.
int SampleRandom::weighted(std::span<const int> weights)
{
    qint64 total = 0;
    for (int weight : weights)
        total += weight;
    qint64 draw = uniform(0, total - 1);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (draw < weights[i])
            return int(i);
        draw -= weights[i];
    }
    return int(weights.size()) - 1;
}

QByteArray SampleRandom::guid()
{
    static constexpr char hex[] = "0123456789ABCDEF";
    unsigned char bytes[16];
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = m_engine();
        for (int i = 0; i < 8; ++i, bits >>= 8)
            bytes[half * 8 + i] = static_cast<unsigned char>(bits);
    }
    // Sets the version nibble and the variant bits. The other bits come from two engine draws,
    // least significant byte first.
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // RFC 4122 variant

    // 38 characters: two braces, 32 hex digits, and four hyphens placed before bytes 4, 6, 8 and
    // 10, giving the 8-4-4-4-12 grouping.
    QByteArray text(38, Qt::Uninitialized);
    char *out = text.data();
    *out++ = '{';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = hex[bytes[i] >> 4];
        *out++ = hex[bytes[i] & 0x0F];
    }
    *out = '}';
    return text;
}
