#pragma once
// The error the controls raise when a setter is given a value they refuse
// (the toolkit's "invalid operation").  Setters that throw it leave the
// control as it was.

#include <QString>

#include <stdexcept>

namespace dd {

class EInvalidOperation : public std::runtime_error {
public:
    explicit EInvalidOperation(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace dd
