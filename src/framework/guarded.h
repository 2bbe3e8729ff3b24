#pragma once

#include "zavoraapplication.h"

#include <concepts>
#include <exception>
#include <utility>

// Slots that may throw are connected through guarded(): the error is shown by
// the application-wide handler right there, so it never unwinds through Qt's
// own event and signal code (which would skip Qt's cleanup on the way).
//
//   connect(button, &QPushButton::clicked, this, guarded([this] { save(); }));
template <class Slot>
auto guarded(Slot slot)
{
    // Constrained, so that Qt finds how many of a signal's arguments the slot takes.
    return [slot = std::move(slot)]<class... Args>(Args &&...args)
               requires std::invocable<const Slot &, Args...>
    {
        try {
            slot(std::forward<Args>(args)...);
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
        }
    };
}
