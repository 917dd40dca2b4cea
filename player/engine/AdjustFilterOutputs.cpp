/*
 * Learns from log messages which output objects carry an 'adjust' filter. mayTell screens format
 * strings cheaply. take records the filter address found in an output's "appended to chain"
 * message against that output. It drops a filter when a "removing module" message comes from it.
 * outputs and holds answer from the same map, and every access holds the mutex.
 */
#include "player/engine/AdjustFilterOutputs.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

constexpr char kAppended[] = "appended to chain";
constexpr char kRemoved[] = "removing module";
// An output's line: "Filter 'adjust' (0x7f2c58004ec0) appended to chain".
constexpr char kAdjustAppended[] = "Filter 'adjust' (";

}  // namespace

bool AdjustFilterOutputs::mayTell(const char* format)
{
    return format && (std::strstr(format, kAppended) || std::strstr(format, kRemoved));
}

bool AdjustFilterOutputs::take(const char* objectType, std::uintptr_t objectId, const char* text)
{
    if (!text)
        return false;
    // The removing object's id is the key, so a filter's removal forgets its output.
    if (std::strncmp(text, kRemoved, sizeof kRemoved - 1) == 0) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_outputOfFilter.erase(objectId);
        return false;
    }
    if (!objectType || std::strcmp(objectType, kOutputType) != 0 ||
        std::strncmp(text, kAdjustAppended, sizeof kAdjustAppended - 1) != 0 || !std::strstr(text, kAppended))
        return false;
    char* end = nullptr;
    // In "(0x7f2c58004ec0)", base 16 accepts the 0x prefix, yielding 0x7f2c58004ec0 with end on
    // ')'; a zero address or any other end is rejected.
    const std::uintptr_t filter = std::strtoull(text + sizeof kAdjustAppended - 1, &end, 16);
    if (filter == 0 || !end || *end != ')')
        return false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A filter appended again is attributed to its latest output.
    m_outputOfFilter[filter] = objectId;
    return true;
}

int AdjustFilterOutputs::outputs() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Several filters on one output count as one.
    std::unordered_set<std::uintptr_t> outputs;
    for (const auto& [filter, output] : m_outputOfFilter)
        outputs.insert(output);
    return int(outputs.size());
}

bool AdjustFilterOutputs::holds(std::uintptr_t output) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [filter, owner] : m_outputOfFilter) {
        if (owner == output)
            return true;
    }
    return false;
}

void AdjustFilterOutputs::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_outputOfFilter.clear();
}
