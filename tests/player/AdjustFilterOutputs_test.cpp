#include "player/engine/AdjustFilterOutputs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Line {
    const char* type;
    std::uintptr_t id;
    const char* text;
};

constexpr std::uintptr_t kFrontOutput = 0x7efd94004a40;
constexpr std::uintptr_t kRearOutput = 0x7efd9c004690;

// What the engine writes when an output builds its chain and the adjustment has to be wrapped in a
// chain of its own (the wrapper names its inner filter in the same words), and when the chain is
// taken down: the wrapper and the inner filter each say they are removed.
std::vector<Line> wrappedIn(std::uintptr_t output, std::uintptr_t wrapper, std::uintptr_t inner,
                            const char* wrapperText, const char* innerText)
{
    return {
        {"video output", output, "Adding 'adjust' as interactive"},
        {"filter", inner, "using video filter module \"adjust\""},
        {"filter", wrapper, innerText},
        {"filter", wrapper, "using video filter module \"chain\""},
        {"video output", output, wrapperText},
    };
}

void feed(AdjustFilterOutputs& outputs, const std::vector<Line>& lines)
{
    for (const Line& l : lines)
        outputs.take(l.type, l.id, l.text);
}

}  // namespace

// One output's lines never count for two: the wrapper's line about its inner filter is not an
// output's, and the other output, which wrote nothing, holds no filter.
TEST(AdjustFilterOutputs, EachOutputCountsOnceByTheLinesItWrote)
{
    AdjustFilterOutputs outputs;
    feed(outputs, wrappedIn(kFrontOutput, 0x7efd98004ec0, 0x7efd9800b7f0,
                            "Filter 'adjust' (0x7efd98004ec0) appended to chain",
                            "Filter 'adjust' (0x7efd9800b7f0) appended to chain"));
    EXPECT_EQ(outputs.outputs(), 1);
    EXPECT_TRUE(outputs.holds(kFrontOutput));
    EXPECT_FALSE(outputs.holds(kRearOutput));
    // The same output building its chain again (its format changed) is still one output.
    outputs.take("filter", 0x7efd98004ec0, "removing module \"chain\"");
    outputs.take("filter", 0x7efd9800b7f0, "removing module \"adjust\"");
    EXPECT_EQ(outputs.outputs(), 0);
    feed(outputs, wrappedIn(kFrontOutput, 0x7efd9800b7f0, 0x7efd9800cd60,
                            "Filter 'adjust' (0x7efd9800b7f0) appended to chain",
                            "Filter 'adjust' (0x7efd9800cd60) appended to chain"));
    EXPECT_EQ(outputs.outputs(), 1);
    // The rear output takes the filter in directly, without a wrapper.
    EXPECT_TRUE(
        outputs.take("video output", kRearOutput, "Filter 'adjust' (0x7efd8c00af90) appended to chain"));
    EXPECT_EQ(outputs.outputs(), 2);
    EXPECT_TRUE(outputs.holds(kRearOutput));
}

// A filter is out when its own object says so, whichever module it held; other filters, other
// outputs' lines and lines of no interest change nothing.
TEST(AdjustFilterOutputs, AFilterLeavesByItsOwnRemoval)
{
    AdjustFilterOutputs outputs;
    outputs.take("video output", kFrontOutput, "Filter 'adjust' (0x1000) appended to chain");
    outputs.take("video output", kRearOutput, "Filter 'adjust' (0x2000) appended to chain");
    const struct {
        Line line;
        int outputs;
    } cases[] = {
        // Another filter of the chain, and a filter not at the chain's head, come and go.
        {{"video output", kFrontOutput, "Filter 'transform' (0x3000) appended to chain"}, 2},
        {{"filter", 0x1000, "Filter 'adjust' (0x4000) appended to chain"}, 2},
        {{"filter", 0x4000, "removing module \"adjust\""}, 2},
        {{"filter", 0x3000, "removing module \"transform\""}, 2},
        {{"video output", kFrontOutput, "Filter 'adjust' ((nil)) appended to chain"}, 2},
        {{"video output", kFrontOutput, "removing module \"vdummy\""}, 2},
        // The front output's filter leaves; an address the engine gives again is a new filter.
        {{"filter", 0x1000, "removing module \"chain\""}, 1},
        {{"filter", 0x1000, "removing module \"chain\""}, 1},
        {{"video output", kFrontOutput, "Filter 'adjust' (0x1000) appended to chain"}, 2},
        {{"filter", 0x2000, "removing module \"adjust\""}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.text);
        outputs.take(c.line.type, c.line.id, c.line.text);
        EXPECT_EQ(outputs.outputs(), c.outputs);
    }
    EXPECT_TRUE(outputs.holds(kFrontOutput));
    outputs.clear();
    EXPECT_EQ(outputs.outputs(), 0);
}
