#include "engine/RestartSchedule.h"

#include <algorithm>

void RestartSchedule::prepare (int capacity)
{
    restarts.assign ((size_t)juce::jmax (1, capacity), {});
    clear();
}

void RestartSchedule::add (juce::int64 at, bool fromAudio) noexcept
{
    // Restarts mostly arrive in time order, so the search starts from the latest.
    const auto begin = restarts.begin() + first;
    auto position = begin + count;
    while (position > begin && (position - 1)->at > at)
        --position;

    if (position > begin && (position - 1)->at == at)
    {
        (position - 1)->fromAudio |= fromAudio;
        return;
    }
    if (count == (int)restarts.size())
        return;

    // The restarts taken leave room at the front; it is used once the back is full.
    if (first + count == (int)restarts.size())
    {
        const auto offset = position - begin;
        std::move (begin, begin + count, restarts.begin());
        first = 0;
        position = restarts.begin() + offset;
    }

    const auto end = restarts.begin() + first + count;
    std::move_backward (position, end, end + 1);
    *position = {at, fromAudio};
    ++count;
}

RestartSchedule::Restart RestartSchedule::takeEarliest() noexcept
{
    const auto earliest = restarts[(size_t)first];
    --count;
    first = count == 0 ? 0 : first + 1;
    return earliest;
}
