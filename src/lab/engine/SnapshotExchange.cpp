/*
 * Ownership of a holder moves from pending to playing to replaced to the retired queue, one place
 * at a time.
 */
#include "SnapshotExchange.h"

namespace tonekiln::lab
{
SnapshotExchange::~SnapshotExchange()
{
    // Both threads must have stopped using the exchange by now, as playing and replaced are read
    // without synchronisation.
    retired.freeAll();
    const std::unique_ptr<SnapshotHolder> untaken{pending.exchange (nullptr)}, outgoingHolder{replaced},
        currentHolder{playing};
}

void SnapshotExchange::publish (std::shared_ptr<const MixSnapshot> snapshot)
{
    auto holder = std::make_unique<SnapshotHolder> (SnapshotHolder{std::move (snapshot)});
    const std::unique_ptr<SnapshotHolder> untaken{pending.exchange (holder.release())};
}

int SnapshotExchange::collectRetired()
{
    return retired.freeAll();
}

bool SnapshotExchange::acquire() noexcept
{
    // Refusing while a replaced snapshot is unretired keeps its pointer from being overwritten and
    // lost.
    if (pending.load() == nullptr || !retired.hasSpace() || replaced != nullptr)
        return false;

    auto* next = pending.exchange (nullptr);
    if (next == nullptr)
        return false;

    replaced = playing;
    playing = next;
    return true;
}

void SnapshotExchange::retire() noexcept
{
    // The push finds room: acquire() checked for it, and only this thread adds to the queue.
    if (replaced != nullptr)
        retired.push (replaced);
    replaced = nullptr;
}
} // namespace tonekiln::lab
