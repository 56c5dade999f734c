#pragma once

#include <string>
#include <utility>

// Success test of a result code: the code's first value (Ok, None...).
// A code with more than one success (done, nothing to do) declares its own
// IsSuccess overload beside the enum.
template <typename Code> constexpr bool IsSuccess(Code code) {
    return code == Code{};
}

// The outcome of a reader, writer or codec: a code tests and callers switch
// on, and a text for the user or the log. Each subsystem keeps its own codes.
template <typename Code> struct Result {
    Code code{};
    std::string message;

    bool ok() const { return IsSuccess(code); }
    static Result Fail(Code failure, std::string text) { return {failure, std::move(text)}; }
};
