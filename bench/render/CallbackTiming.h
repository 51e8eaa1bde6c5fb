#pragma once

// The LAB device callback's cost: 16 playing tracks at 256 frames and 48 kHz, as a share of the
// buffer period, without and with channel processing.

/** Prints lab_callback_p50 / lab_callback_p99 (plain mix) and lab_callback_fx_p50 / _p99 (a channel
    EQ and two inserts per track) as ratios of the 256-frame period. */
void reportCallbackTiming();
