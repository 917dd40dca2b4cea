#pragma once
// Which of the engine's video outputs hold the picture adjustment filter, read from the engine's log:
// the engine takes a request for the filter even when no output builds it in, so its log is the one
// sign that a picture shows the adjustment. Each output is counted on its own. An output names the
// filter it puts into its chain ("Filter 'adjust' (0x...) appended to chain", written by the output),
// and that filter's own object says "removing module ..." when it is taken out again. A filter that
// wraps the adjustment in a chain of its own writes the same words for its inner filter; only the
// lines an output writes count, so one output is never counted twice and an output without the
// filter is never covered by another one's lines.

#include <cstdint>
#include <mutex>
#include <unordered_map>

class AdjustFilterOutputs {
public:
    // The type name the engine gives its video outputs' objects in the log.
    static constexpr char kOutputType[] = "video output";

    // Whether a message of this format can tell of the filter at all; checked before the message
    // is formatted, for every message the engine writes.
    static bool mayTell(const char* format);

    // One message of the engine's log: the type name and id of the object that wrote it and its
    // text. True when an output took the filter in.
    bool take(const char* objectType, std::uintptr_t objectId, const char* text);
    // How many outputs hold the filter now.
    int outputs() const;
    // Whether the output of this id holds the filter now.
    bool holds(std::uintptr_t output) const;
    // Forgets every output: the engine that made them is gone.
    void clear();

private:
    mutable std::mutex m_mutex;
    // The filter at the head of the adjustment in an output's chain, and that output.
    std::unordered_map<std::uintptr_t, std::uintptr_t> m_outputOfFilter;
};
