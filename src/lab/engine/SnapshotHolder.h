#pragma once

// The heap record that carries one snapshot between the message thread and the audio thread, so
// that the audio thread only ever exchanges raw pointers and never drops the last reference.

#include <memory>

#include "MixSnapshot.h"

namespace tonekiln::lab
{
struct SnapshotHolder
{
    std::shared_ptr<const MixSnapshot> snapshot;
};
} // namespace tonekiln::lab
