/*
 * Moves holder pointers through a fifo that tracks only positions, while the slots array keeps the
 * pointers themselves.
 */
#include "RetiredSnapshotQueue.h"

namespace tonekiln::lab
{
bool RetiredSnapshotQueue::push (SnapshotHolder* holder) noexcept
{
    // The slot becomes visible to the reader when this scope ends, which is after the pointer is
    // stored.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = holder;
    return true;
}

int RetiredSnapshotQueue::freeAll()
{
    int freed = 0;
    for (;;)
    {
        // The slot returns to the writer only at the end of each pass, once it has been cleared.
        const auto scope = fifo.read (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return freed;
        auto*& slot = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        delete slot;
        slot = nullptr;
        ++freed;
    }
}
} // namespace tonekiln::lab
