#pragma once

// The LAB device callback's cost at 256 frames and 48 kHz, as a share of the buffer period: 16 playing
// tracks without and with channel processing, and 24 with a RAMPART on every track and on MASTER.

/** Prints lab_callback_p50 / lab_callback_p99 (plain mix), lab_callback_fx_p50 / _p99 (a channel EQ
    and two inserts per track) and lab_callback_rampart24_p50 / _p99 as ratios of the 256-frame period. */
void reportCallbackTiming();
