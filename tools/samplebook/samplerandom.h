#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <random>
#include <span>
#include <utility>

// The one source of randomness of a sample book. std::mt19937_64 is fully
// specified by the standard, and every draw below is integer arithmetic on its
// output, so a seed gives the same book on every platform and library version
// (the std:: distributions give no such promise).
class SampleRandom
{
public:
    explicit SampleRandom(std::uint64_t seed);

    // A whole number in [low, high], both inclusive; low <= high.
    qint64 uniform(qint64 low, qint64 high);
    // True with probability percent/100.
    bool percent(int percent);
    // A whole number in [low, high] leaning towards low: the smaller of two draws.
    qint64 low(qint64 low, qint64 high);
    // An index into `weights` drawn in proportion to them (their sum > 0).
    int weighted(std::span<const int> weights);
    // A key in the book's braced upper-case form, version 4.
    QByteArray guid();

    template<typename T> const T &pick(std::span<const T> items)
    {
        return items[std::size_t(uniform(0, qint64(items.size()) - 1))];
    }
    template<typename Container> const auto &pick(const Container &items)
    {
        return items[uniform(0, qint64(items.size()) - 1)];
    }

    // Puts `items` in a random order (Fisher-Yates).
    template<typename Container> void shuffle(Container &items)
    {
        for (qint64 i = qint64(items.size()); i > 1; --i)
            std::swap(items[i - 1], items[uniform(0, i - 1)]);
    }

private:
    std::mt19937_64 m_engine;
};
