#pragma once
// The check that a call fails with an error of type E and exactly the given
// message: a call that does not fail is a test failure, and an error of another
// type is left to reach the test runner.

#include <QString>
#include <functional>
#include <gtest/gtest.h>

template <typename E>
void ExpectErrorMessage(const std::function<void()>& call, const QString& message)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected " << message.toStdString();
    } catch (const E& e) {
        // Compared as UTF-8 so that a mismatch prints readable Polish text.
        EXPECT_EQ(e.message().toStdString(), message.toStdString());
    }
}
