#pragma once
// Envelopes written by the tests use the smallest iteration count the readers
// accept (100,000 instead of 600,000): each derivation of the real count
// takes seconds under the sanitizers on a busy machine, and most tests write
// and read envelopes without being about the count. A test of the real count
// sets it itself and puts the small one back (TRealEnvelopeCost).
//
// Including this header in any source of a test executable is enough: the
// count is set once before the first test runs.

#include "core/uFileEncryption.h"

#include <gtest/gtest.h>

namespace TestCosts {

class TSmallEnvelopeCost : public ::testing::Environment {
public:
    void SetUp() override { TFileEncryption::SetIterations(TFileEncryption::MinIterations); }
};

inline ::testing::Environment* const SmallEnvelopeCost =
    ::testing::AddGlobalTestEnvironment(new TSmallEnvelopeCost);

// The program's own count for the lifetime of the object.
class TRealEnvelopeCost {
public:
    TRealEnvelopeCost() : FSaved(TFileEncryption::Iterations())
    {
        TFileEncryption::SetIterations(TFileEncryption::DefaultIterations);
    }
    ~TRealEnvelopeCost() { TFileEncryption::SetIterations(FSaved); }
    TRealEnvelopeCost(const TRealEnvelopeCost&) = delete;
    TRealEnvelopeCost& operator=(const TRealEnvelopeCost&) = delete;

private:
    quint32 FSaved;
};

}  // namespace TestCosts
