/*
 * Test double for platform::NetCounterSource. Each read() counts itself in a shared
 * FakeCounterState and returns the interfaces the test put there, or no value while available is
 * false. Because the test holds the same shared_ptr, it can change the counters between reads.
 */
#pragma once

#include "netcounters.h"

#include <QList>

#include <memory>
#include <optional>

// Counters set by the test; `available` false makes reads fail (a missing /proc/net/dev).
struct FakeCounterState {
    QList<platform::InterfaceCounters> interfaces;
    bool available = true;
    int reads = 0;
};

class FakeNetCounterSource : public platform::NetCounterSource {
public:
    explicit FakeNetCounterSource(std::shared_ptr<FakeCounterState> state)
        : state(std::move(state)) {}

    std::optional<QList<platform::InterfaceCounters>> read() override {
        ++state->reads;
        if (!state->available)
            return std::nullopt;
        return state->interfaces;
    }

private:
    std::shared_ptr<FakeCounterState> state;
};
