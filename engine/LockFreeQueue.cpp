/*
 * Passes floats from one writing thread to one reading thread through a ring: the JUCE FIFO hands
 * out slot ranges and the array holds the values. Those ranges index the array directly, so both
 * must have the same size. Each transfer copies first and reports the moved count to the FIFO
 * afterwards, because that report opens the slots to the other side.
 */
#include "engine/LockFreeQueue.h"

LockFreeQueue::LockFreeQueue() : fifo (std::make_unique<juce::AbstractFifo> (initialCapacity))
{
    data.insertMultiple (0, 0.0f, initialCapacity);
}

void LockFreeQueue::setTotalSize (int newCapacity, float fillValue)
{
    data.clearQuick();
    data.insertMultiple (0, fillValue, newCapacity);
    fifo->setTotalSize (newCapacity);
    fifo->reset();
}

bool LockFreeQueue::push (const float* values, int count) noexcept
{
    // The FIFO keeps one slot free, so 2048 slots hold at most 2047 values.
    if (count <= 0 || fifo->getFreeSpace() < count)
        return false;

    // With 2048 slots, 12 values written from slot 2040 go to 2040..2047 and then 0..3.
    int start1, size1, start2, size2;
    fifo->prepareToWrite (count, start1, size1, start2, size2);
    std::copy (values, values + size1, data.getRawDataPointer() + start1);
    std::copy (values + size1, values + size1 + size2, data.getRawDataPointer() + start2);
    fifo->finishedWrite (size1 + size2);
    return true;
}

int LockFreeQueue::readFrom (float* dest, int count) noexcept
{
    const auto n = juce::jmin (count, fifo->getNumReady());
    if (n <= 0)
        return 0;

    int start1, size1, start2, size2;
    fifo->prepareToRead (n, start1, size1, start2, size2);
    std::copy (data.getRawDataPointer() + start1, data.getRawDataPointer() + start1 + size1, dest);
    std::copy (data.getRawDataPointer() + start2, data.getRawDataPointer() + start2 + size2, dest + size1);
    fifo->finishedRead (size1 + size2);
    return size1 + size2;
}

int LockFreeQueue::writeToArray (juce::Array<float>* target, int index) noexcept
{
    const auto size = target->size();
    if (size <= 0)
        return 0;

    // Only the newest values that fit are worth showing.
    while (fifo->getNumReady() > size)
        fifo->finishedRead (fifo->getNumReady() - size);

    const auto n = fifo->getNumReady();
    index = juce::jlimit (0, size - 1, index);

    if (index + n < size)
        return readFrom (target->getRawDataPointer() + index, n);

    // With 100 slots, index 95 and 12 values, 5 go to slots 95..99 and 7 to 0..6.
    const auto first = size - index;
    const auto moved = readFrom (target->getRawDataPointer() + index, first);
    return moved + readFrom (target->getRawDataPointer(), n - first);
}
