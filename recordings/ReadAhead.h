#pragma once
// The read-ahead both walks of the recording scan run on (RecordingScanFlat.cpp,
// RecordingScanTypeFolders.cpp). In a folder of hundreds of thousands of files each look-up of a name
// waits on memory; done in stages some items apart, the waits of several items overlap. Each walk is
// its listing and three stages: read (an item's look-ups asked for), prepare (what they found brought
// in) and hand-over (the item's row made), run here in one fixed pattern, which is what the scan's
// speed was tuned against.

#include <array>
#include <cstddef>

// Runs count items through stages in order, each item's Stages::Slot kept from its read to its
// hand-over. Step k (0 to count + Ahead - 1) calls stages.step(), then stages.handOver(slot) of item
// k - Ahead, stages.prepare(slot) of item k - Ahead / 2 and stages.read(k, slot) of item k, each where
// that item exists: an item is handed over Ahead steps after its read, and its slot read into again
// in the same step.
template <std::size_t Ahead, typename Stages>
void readAhead(std::size_t count, Stages& stages)
{
    static_assert(Ahead >= 2 && Ahead % 2 == 0, "the prepare stage lies halfway between the others");
    std::array<typename Stages::Slot, Ahead> ring;
    for (std::size_t k = 0; k < count + Ahead; ++k) {
        stages.step();
        if (k >= Ahead)
            stages.handOver(ring[(k - Ahead) % Ahead]);
        if (k >= Ahead / 2 && k - Ahead / 2 < count)
            stages.prepare(ring[(k - Ahead / 2) % Ahead]);
        if (k < count)
            stages.read(k, ring[k % Ahead]);
    }
}
