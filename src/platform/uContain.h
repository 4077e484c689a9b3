#pragma once
// Contain: the one place where an error is stopped and reported, at the
// edges it must not cross (Qt's event loop, an operation that reports false,
// a command line that goes on with its next entry).

#include <QString>

#include <exception>
#include <type_traits>

namespace dd {

// Runs `body` and catches whatever it raises: `report` receives the error's
// message, an empty text for an error that carries none (one that is not a
// std::exception), and the result is false.  Otherwise the result is what a
// Boolean `body` returned, or true.
template <typename Body, typename Report>
bool Contain(Body &&body, Report &&report)
{
    try {
        if constexpr (std::is_same_v<std::invoke_result_t<Body>, bool>) {
            return body();
        } else {
            body();
            return true;
        }
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QString());
    }
    return false;
}

} // namespace dd
