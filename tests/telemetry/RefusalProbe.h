#pragma once
// Runs a repair and notes why each header it refused was refused, and how it was met.

#include "telemetry/DivFixppCore.h"

#include <utility>
#include <vector>

class RefusalProbe : public CDivFixppCore {
public:
    using CDivFixppCore::Met;
    using CDivFixppCore::Refusal;
    struct Seen {
        std::int64_t pos;
        Met met;
        Refusal refusal;
    };
    std::vector<Seen> seen;

    RefusalProbe()
    {
        setPumpHook([](std::int64_t, std::int64_t) {});
        m_refusalHook = [this](std::int64_t pos, Met met, Refusal refusal) {
            seen.push_back({pos, met, refusal});
        };
    }
    // What the repair said of the header at pos (Refusal::None where it said nothing).
    std::pair<Met, Refusal> at(std::int64_t pos) const
    {
        for (const Seen& s : seen)
            if (s.pos == pos)
                return {s.met, s.refusal};
        return {Met::InWalk, Refusal::None};
    }
};
