#include "EngineHarness.h"
#include "engine/TriggerDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <pthread.h>

// The audio thread must never allocate, free or lock. This binary replaces the global allocation
// functions (and, outside AddressSanitizer builds, malloc and friends, which JUCE's containers use
// directly, and pthread_mutex_lock, which every JUCE CriticalSection and std::mutex ends in) with versions
// that count calls made on a thread while it is armed. Only processBlock runs armed.
namespace
{
// Per thread, so what other threads allocate meanwhile is not counted. The constant initialiser
// matters too: reading the flag inside malloc runs no set-up code.
thread_local bool armed = false;
// Atomic, because a counter guarded by a mutex would call back into the replaced lock function.
std::atomic<int> allocations{0}, deallocations{0}, locks{0};

void noteAllocation() noexcept
{
    if (armed)
        allocations.fetch_add (1);
}

void noteDeallocation (void* pointer) noexcept
{
    // Deleting or freeing null releases nothing, so it is not counted.
    if (armed && pointer != nullptr)
        deallocations.fetch_add (1);
}

void* allocate (std::size_t size)
{
    noteAllocation();
    // operator new must return a non-null pointer even for size 0, while malloc (0) may return
    // null and would be mistaken for exhaustion here; hence one byte.
    if (auto* pointer = std::malloc (size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // posix_memalign is not replaced, so this is the only count for an aligned request. A plain
    // new counts twice where malloc is replaced as well, which is why the totals are compared only
    // with zero or with at least one.
    noteAllocation();
    void* pointer = nullptr;
    // posix_memalign refuses alignments below the size of a pointer, so a request for 4 is raised
    // to 8 on a 64-bit system.
    const auto align = juce::jmax (sizeof (void*), (std::size_t)alignment);
    if (posix_memalign (&pointer, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return pointer;
}

// Takes memory from both allocate and allocateAligned, since free accepts blocks from malloc and
// posix_memalign alike.
void release (void* pointer) noexcept
{
    noteDeallocation (pointer);
    std::free (pointer);
}

// Arms only the thread that constructs it. The destructor clears the flag instead of restoring it,
// so scopes must not be nested: the end of an inner one would disarm the rest of the outer one.
struct ArmedScope
{
    ArmedScope() { armed = true; }
    ~ArmedScope() { armed = false; }
};
} // namespace

// The plain, array, nothrow and aligned forms are replaced together, so each is counted and its
// memory comes back through release.
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The function is noexcept, so a bad_alloc leaving it would end the program; a nothrow caller
    // expects null instead.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}

void operator delete (void* pointer) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer) noexcept
{
    release (pointer);
}
// Size and alignment are ignored in the forms below, since free needs only the address.
void operator delete (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (pointer);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Tells the test whether malloc and the locks are counted. Where it is 0, locks can never rise, so
// the probe and its assertion are compiled out.
#define TOVRIN_WATCHES_MALLOC_AND_LOCKS 1

// glibc's own entry points, which the replacements below forward to.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);
extern "C" int tovrinRealMutexLock (pthread_mutex_t*);
extern "C" int tovrinRealMutexTryLock (pthread_mutex_t*);
// Binds the private names to glibc's versioned symbols. Calling pthread_mutex_lock by its own name
// from the replacement would call the replacement again without end.
__asm__(".symver tovrinRealMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver tovrinRealMutexTryLock,__pthread_mutex_trylock@GLIBC_2.2.5");

extern "C"
{
    // Whatever these functions do before forwarding must neither allocate nor lock, or they would
    // re-enter themselves; testing a flag and adding to an atomic does neither.
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        // Counted once as an allocation, even when the block could be resized in place.
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        noteDeallocation (pointer);
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // Counted before the lock is taken and whether or not it is contended, since even a free
        // mutex breaks the rule.
        if (armed)
            locks.fetch_add (1);
        return tovrinRealMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // An attempt counts even if it fails to get the mutex.
        if (armed)
            locks.fetch_add (1);
        return tovrinRealMutexTryLock (mutex);
    }
}
#else
#define TOVRIN_WATCHES_MALLOC_AND_LOCKS 0
#endif

namespace
{
using namespace EngineHarness;

// One processBlock with the counters armed; parameter writes and buffer set-up stay outside.
void processArmed (Host& host, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ArmedScope scope;
    host.processor.processBlock (buffer, midi);
}

// Fills all 100 slots with points 0.01 apart, each with both controls inside its own segment.
// Point 9, for example, sits at x 0.09 with height 2/6 and controls at 0.092 and 0.098.
void useWorstCaseGraph (Host& host)
{
    std::vector<PointEditing::Point> points;
    for (int i = 0; i < 100; ++i)
    {
        const auto x = (float)i / 100.0f;
        points.push_back ({1.0f, x, (float)(i % 7) / 6.0f, x + 0.002f, 0.9f, x + 0.008f, 0.1f, 2});
    }
    PointEditing::setPoints (host.processor, points);
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeverAllocatesFreesOrLocksInAnyMode)
{
    // The checks must see the calls they are meant to catch, or a pass would prove nothing.
    {
        ArmedScope scope;
        int* volatile probe = new int (1);
        delete probe;
#if TOVRIN_WATCHES_MALLOC_AND_LOCKS
        void* volatile block = std::malloc (16);
        std::free (block);
        pthread_mutex_t mutex;
        pthread_mutex_init (&mutex, nullptr);
        pthread_mutex_lock (&mutex);
        pthread_mutex_unlock (&mutex);
        pthread_mutex_destroy (&mutex);
#endif
    }
    ASSERT_GE (allocations.load(), 1);
    ASSERT_GE (deallocations.load(), 1);
#if TOVRIN_WATCHES_MALLOC_AND_LOCKS
    ASSERT_GE (locks.load(), 1);
#endif
    allocations = deallocations = locks = 0;

    struct Layout
    {
        const char* name;
        EngineHarness::Layout buses;
    };
    const Layout layouts[] = {
        {"stereo with sidechain", {Set::stereo(), Set::stereo(), Set::stereo()}},
        {"mono to stereo with mono sidechain", {Set::mono(), Set::stereo(), Set::mono()}},
        {"mono to mono, no sidechain", {Set::mono(), Set::mono(), Set::disabled()}},
    };

    int blocks = 0;
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        Host host (48000.0, 256, layout.buses);
        host.playHead.playing = true;
        useWorstCaseGraph (host);
        host.set ({{"cutMod", 100}, {"resMod", 100}, {"mixMod", -50}, {"ampMod", 40}, {"smooth", 5}});

        juce::Random random (3);
        for (int mode = 0; mode < 4; ++mode)
            for (int midiMode = 0; midiMode < 3; ++midiMode)
                for (int flags = 0; flags < 4; ++flags)
                {
                    host.set ({{"mode", (float)mode},
                               {"midi", (float)midiMode},
                               {"chain", (float)(flags & 1)},
                               {"mE", (float)((flags >> 1) & 1)},
                               {"syncEn", (float)(mode % 2)},
                               {"time", 3.0f + 40.0f * (float)flags},
                               {"cutMod", mode == 2 ? -100.0f : 100.0f},
                               {"trig", (float)((flags + mode) % 3)},
                               {"trigIn", (float)(mode & 1)},
                               {"trigBand", (float)(midiMode)},
                               {"look", (float)((flags + midiMode) % 3 * 5)}});
                    // The message thread's report: the audio thread fades to the new delay on its own.
                    host.processor.reportLookahead();

                    // Prepared-size blocks, a short one, an empty one and one three times too long.
                    for (const auto numSamples : {256, 100, 0, 768, 256})
                    {
                        auto buffer = host.dcBlock (numSamples, {});
                        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                            for (int i = 0; i < numSamples; ++i)
                                buffer.setSample (channel, i, random.nextFloat() - 0.5f);
                        // A hit for the trigger detector, on the main input and the sidechain alike.
                        for (int channel = 0; channel < buffer.getNumChannels() && blocks % 3 == 0; ++channel)
                            for (int i = 0; i < juce::jmin (64, numSamples); ++i)
                                buffer.setSample (channel, i, 0.95f);

                        // As hosts do, the MIDI buffer has its room before the audio thread sees it.
                        juce::MidiBuffer midi;
                        midi.ensureSize (32768);
                        for (int note = 0; note * 50 < numSamples; ++note)
                            midi.addEvent (
                                juce::MidiMessage::noteOn (1 + note % 16, 60, (juce::uint8) (note % 3 * 60)),
                                note * 50);

                        processArmed (host, buffer, midi);
                        host.playHead.timeInSamples += numSamples + (blocks % 5 == 0 ? 1000 : 0);
                        ++blocks;
                    }
                }

        // The hits fired triggers, so the detector and the restarts they schedule ran armed.
        EXPECT_GT (host.processor.audioTriggersFired.load(), 0u);
        // Nobody read the level queues: they are full and the rows are being dropped.
        EXPECT_LT (host.processor.outputLevelQueue.getFreeSpace(), 256);
    }

    EXPECT_GT (blocks, 100);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (deallocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);
}

TEST (RealtimeSafety, TriggerDetectorNeverAllocatesFreesOrLocks)
{
    allocations = deallocations = locks = 0;

    // Clicks, a bass and bad values, in every band, in blocks from one sample to past the prepared size.
    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.3f * std::sin ((float)i * 0.008f) + (i % 700 == 0 ? 0.9f : 0.0f);
        right[i] = i % 997 == 5 ? std::numeric_limits<float>::quiet_NaN() : left[i];
    }

    TriggerDetector detector;
    detector.prepare (48000.0, 512);
    int onsets[8], found = 0;
    for (int band = 0; band < 3; ++band)
        for (const auto blockSize : {1, 37, 512, 1024})
        {
            TriggerDetector::Settings settings;
            settings.band = band;
            settings.holdMs = 5.0f;
            ArmedScope scope;
            detector.reset();
            for (int start = 0; start + blockSize <= (int)left.size(); start += blockSize)
            {
                const float* channels[] = {left.data() + start, right.data() + start};
                found += detector.process (channels, 2, blockSize, settings, onsets, 8);
            }
        }

    EXPECT_GE (found, 12); // the run did find hits: the search after a rise was armed too
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (deallocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);
}
