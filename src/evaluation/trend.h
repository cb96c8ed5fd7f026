// The seed average and the trend value: a whole number following the ticks
// with a weight of 0.182 on each new one.
#pragma once

#include <cstdint>

#include "ticklog/tick_record.h"

constexpr int kTickSlotCount = 10;
using TickSlots = char[kTickSlotCount][kTickTextSize];

// Sets seedValue to the mean of the ten slots' tick values: the 16-bit sum
// divided by 10, rounded half up when positive, truncated when negative.
void seedAverage(const TickSlots& tickSlots);

// One trend step: previousTrend = trendValue, then trendValue moves 0.182 of
// the way toward the tick.
void updateTrend(int16_t tick);

// The step itself: previous + diff × c truncated toward zero, to its low 16
// bits, where diff is the 16-bit difference tick - previous and c is the
// double nearest 0.182 taken at its exact binary value.
int16_t trendStep(int16_t previous, int16_t tick);
