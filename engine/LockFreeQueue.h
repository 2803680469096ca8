#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Single-producer, single-consumer queue of floats: the audio thread appends level rows, the editor's
// timer takes them. Neither side locks, waits or allocates once setTotalSize has run.
class LockFreeQueue
{
public:
    LockFreeQueue();

    // Called from prepareToPlay only, while no block is processed: capacity 2048, empty, zero-filled.
    // The fill value is written into every slot so a consumer that reads stale slots sees it.
    void setTotalSize (int newCapacity = preparedCapacity, float fillValue = 0.0f);

    // Producer: appends all of values or, when there is not room for all of them, nothing, so the
    // consumer always sees whole rows. Returns whether the values were appended.
    bool push (const float* values, int count) noexcept;

    // Consumer: moves up to count ready values into dest; returns how many were moved.
    int readFrom (float* dest, int count) noexcept;

    // Consumer: moves every ready value into target, a ring starting at index, dropping the oldest values
    // when more are ready than target holds. Returns how many were moved.
    int writeToArray (juce::Array<float>* target, int index) noexcept;

    // Consumer: drops every ready value.
    void discardReady() noexcept { fifo->finishedRead (fifo->getNumReady()); }

    int getNumReady() const noexcept { return fifo->getNumReady(); }
    int getFreeSpace() const noexcept { return fifo->getFreeSpace(); }
    int getCapacity() const noexcept { return fifo->getTotalSize(); }

    static constexpr int initialCapacity = 512;
    static constexpr int preparedCapacity = 2048;

private:
    std::unique_ptr<juce::AbstractFifo> fifo;
    juce::Array<float> data;
};
