#pragma once
// The one call through which every step of a write, copy or move reaches the tests' fault plan
// (AtomicFileFaults in AtomicFile.h, kept in AtomicFileFaults.cpp). The steps call it just before
// they run and do what it answers; the plan itself, its counts and its hook stay out of the files
// that hold the rules. Internal to the AtomicFile*.cpp files: callers never count or fail a step.

#include "platform/AtomicFile.h"

namespace AtomicFileFaults {
// Counts a step and tells the hook; the error number the step is to fail with, or 0.
int injected(Step step);
}  // namespace AtomicFileFaults
